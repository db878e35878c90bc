#!/usr/bin/env bash
# Builds the stand-alone application and starts it; arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what is started here; scripts/test.sh builds the rest.
cmake --build build --parallel "$(nproc)" --target tavori_standalone tavori_starter_library

# A first start gets the synthesised starter library; an existing library
# (the user's own included) is left alone.
build/tools/starter_library/tavori_starter_library

exec "build/processor/Tavori 3" "$@"
