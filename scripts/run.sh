#!/usr/bin/env bash
# Builds the stand-alone application and starts it; arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# What is started here, and the offline renderer beside it; scripts/test.sh
# builds the rest.
cmake --build build --parallel "$(nproc)" --target tavori_standalone tavori_starter_library tavori_skins tavori_render

# A first start gets the synthesised starter library (instruments, presets,
# LFO shapes, samples and impulse responses); an existing library, the user's
# own included, and every file already there are left alone. Without it the
# instrument still starts, and offers to locate a library.
if ! build/tools/starter_library/tavori_starter_library; then
    echo "The starter library could not be installed; starting without it." >&2
fi

# The skins "Black", "Light" and "Skin 1", each only where its folder is
# missing, so a skin of your own (or one you changed) is left alone.
if ! build/tools/skins/tavori_skins; then
    echo "The skins could not be installed; the window draws without them." >&2
fi

exec "build/processor/Tavori 3" "$@"
