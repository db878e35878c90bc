#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the app need.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config ccache lld
          juce-modules-source libjack-jackd2-dev libgtest-dev libgmock-dev
          libcurl4-gnutls-dev ca-certificates xvfb xauth clang-format openssl
          clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
