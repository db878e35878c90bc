#!/usr/bin/env bash
# Runs a test command; given --own-display anywhere among its arguments, first
# starts an X server of its own for it (Xvfb on the first free display, local
# socket only), so that tests that drive the pointer and the focus can run side
# by side, each on its own display. ctest calls this for every test of
# tavori_tests (tests/CMakeLists.txt); the tests labelled "desktop" carry the
# argument. Without Xvfb the test runs without a display and skips.
set -uo pipefail

args=()
own_display=0
for arg in "$@"; do
    if [ "$arg" = --own-display ]; then
        own_display=1
    else
        args+=("$arg")
    fi
done

# Starts Xvfb on display $1 (in this shell, whose process the test becomes);
# sets number once it accepts clients, or leaves it empty when the server
# ended (the number was taken).
start_server() {
    local number_file
    number_file=$(mktemp)
    # The server ends with this process (the test exec'd below), however it ends.
    setpriv --pdeathsig TERM Xvfb ":$1" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3> "$number_file" > /dev/null 2>&1 &
    local server=$!
    # Xvfb writes the display's number once it accepts clients.
    for _ in $(seq 1 1200); do
        if { [ -s "$number_file" ] && [ -z "$(tail -c 1 "$number_file")" ]; } || ! kill -0 "$server" 2> /dev/null; then
            break
        fi
        sleep 0.05
    done
    number=$(head -n 1 "$number_file")
    rm -f "$number_file"
}

if [ "$own_display" = 1 ] && command -v Xvfb > /dev/null; then
    # Numbers well above the usual ones: a test process run without DISPLAY
    # reaches for :0 (JUCE's fallback), and must never find a server of a
    # test beside it there, which ends under it. A number already taken makes
    # Xvfb end at once, and the next is tried.
    number=""
    for _ in $(seq 1 100); do
        start_server $((1000 + RANDOM % 30000))
        [ -n "$number" ] && break
    done
    if [ -n "$number" ]; then
        export DISPLAY=":$number"
    else
        echo "with-own-display: Xvfb did not start" >&2
        exit 1
    fi
fi

exec "${args[@]}"
