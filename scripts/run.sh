#!/usr/bin/env bash
# Builds the instrument and starts the stand-alone application.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"

# A first start gets the synthesised starter library (instruments, presets,
# LFO shapes and samples); an existing library, the user's own included, and
# every file already there are left alone. Without it the instrument still
# starts, and offers to locate a library.
if ! build/tools/starter_library/tavori_starter_library; then
    echo "The starter library could not be installed; starting without it." >&2
fi

app=$(find build -type f -name "Tavori 3" -perm -u+x 2>/dev/null | head -n 1)
if [ -z "$app" ]; then
    echo "Everything is built; the stand-alone application is not part of the build yet."
    exit 0
fi
exec "$app" "$@"
