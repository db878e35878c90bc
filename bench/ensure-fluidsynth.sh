#!/usr/bin/env bash
# Installs FluidSynth and its General MIDI sound font when either is missing;
# the comparison scripts measure against them.
set -euo pipefail
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
if ! command -v fluidsynth > /dev/null || [[ ! -f $soundfont ]]; then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends fluidsynth \
        fluid-soundfont-gm > /dev/null
fi
