#!/usr/bin/env bash
# Builds the Debian package: a Release build of sonexa, sonexa-sim and sonexa-cli (no tests, no
# benchmarks) in build-release/ (or $SONEXA_PACKAGE_BUILD), then `cpack -G DEB`. Extra arguments go to
# CMake. With SONEXA_PACKAGE_REUSE=1 a folder already configured as a Release build is packed as it is
# (the test command packs the Release build its tests ran on, instead of compiling everything again). The last line printed is the path of the .deb, so `scripts/package.sh | tail -n 1` gives it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=${SONEXA_PACKAGE_BUILD:-build-release}

if [ "${SONEXA_PACKAGE_REUSE:-0}" = 1 ] && grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$dir/CMakeCache.txt" 2>/dev/null; then
  echo "package: packing the Release build in $dir as it is configured"
else
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONEXA_TESTS=OFF -DSONEXA_BENCH=OFF "$@"
fi
cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/sonexa_*.deb
(cd "$dir" && cpack -G DEB)

debs=("$dir"/sonexa_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package: expected one sonexa_*.deb in $dir, found: ${debs[*]}" >&2
  exit 1
fi
realpath "${debs[0]}"
