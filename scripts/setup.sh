#!/usr/bin/env bash
# Installs every Debian package that building, testing, packaging and running Sonexa needs.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev qt6-qpa-plugins
  libgl-dev
  fonts-wqy-microhei python3-fonttools
  xvfb xauth
  pulseaudio pulseaudio-utils
  libbenchmark-dev libfftw3-dev libkissfft-dev
  libgsl-dev
  ladspa-sdk
  dpkg-dev librsvg2-bin
  clang libfuzzer-14-dev
  qt6-httpserver-dev qt6-websockets-dev nlohmann-json3-dev
  chromium chromium-driver python3-selenium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
