#!/usr/bin/env bash
# Builds everything and runs every test: a normal build, then one with
# AddressSanitizer and UndefinedBehaviorSanitizer, then one with ThreadSanitizer,
# then each fuzz target for 20 seconds (tests/fuzz/run-fuzzers.sh).
# TAVORI_TEST_FILTER narrows every pass to the tests matching a ctest regex.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

run_pass() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" --parallel "$jobs"
    # Every test side by side: the desktop ones each on an X server of their
    # own (scripts/with-own-display.sh), the rest on this one.
    xvfb-run -a ctest --test-dir "$dir" --parallel "$jobs" --timeout 300 \
        ${TAVORI_TEST_FILTER:+-R "$TAVORI_TEST_FILTER"} ${TAVORI_TEST_EXCLUDE:+-E "$TAVORI_TEST_EXCLUDE"}
}

scripts/check-format.sh

if [ "${TAVORI_SKIP_PLAIN:-0}" != 1 ]; then
    run_pass build -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "${TAVORI_SKIP_SANITIZERS:-0}" != 1 ]; then
    # Leaks are reported; tests/lsan.supp names the few that JUCE itself leaves at exit.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_pass build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTAVORI_SANITIZE=ON -DTAVORI_BUILD_BENCH=OFF
fi
if [ "${TAVORI_SKIP_THREAD_SANITIZER:-0}" != 1 ]; then
    # JUCE's MPE synthesiser takes its voice, note-state and instrument locks in
    # different orders on different paths (rate changes and voice rebuilds
    # against note handling); we never run those at once, so lock-order reports
    # are switched off and the pass looks for data races.
    # The starter library's synthesis is single-threaded and very slow under
    # ThreadSanitizer; the other two passes cover it. tests/tsan.supp names the
    # reports made inside the software GL driver.
    TAVORI_TEST_EXCLUDE="Starter" TSAN_OPTIONS="halt_on_error=1 detect_deadlocks=0 suppressions=$PWD/tests/tsan.supp print_suppressions=0" \
        run_pass build-tsan -DCMAKE_BUILD_TYPE=Debug -DTAVORI_SANITIZE_THREAD=ON -DTAVORI_BUILD_BENCH=OFF
fi
if [ "${TAVORI_SKIP_FUZZ:-0}" != 1 ]; then
    # A fixed seed: the suite checks the inputs that seed leads to, and finds
    # the same thing on every machine; open-ended fuzzing is run on demand.
    TAVORI_FUZZ_SEED=${TAVORI_FUZZ_SEED:-1} tests/fuzz/run-fuzzers.sh 20
fi
