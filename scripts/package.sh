#!/usr/bin/env bash
# Builds the Debian package: a Release build of sonexa, sonexa-sim and sonexa-cli (no tests, no
# benchmarks) in build-release/ (or $SONEXA_PACKAGE_BUILD), then `cpack -G DEB`. Extra arguments go to
# CMake. The last line printed is the path of the .deb, so `scripts/package.sh | tail -n 1` gives it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=${SONEXA_PACKAGE_BUILD:-build-release}

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONEXA_TESTS=OFF -DSONEXA_BENCH=OFF "$@"
cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/sonexa_*.deb
(cd "$dir" && cpack -G DEB)

debs=("$dir"/sonexa_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "package: expected one sonexa_*.deb in $dir, found: ${debs[*]}" >&2
  exit 1
fi
realpath "${debs[0]}"
