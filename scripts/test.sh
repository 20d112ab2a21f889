#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite twice: once in a normal build and once
# built with AddressSanitizer and UndefinedBehaviorSanitizer; then runs every fuzz target briefly and
# builds and checks the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# A private PulseAudio with a sine source gives the audio-input tests a real capture device.
source scripts/pulse-env.sh

status=0
scripts/build.sh build
(cd build && ctest --output-on-failure -j 2) || status=1

scripts/build.sh build-asan -DSONEXA_SANITIZE=ON -DSONEXA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j 2) || status=1

# A few seconds of every fuzz target: the seed corpora and the inputs of past findings replay first.
scripts/fuzz.sh 5 || status=1

# A Release build of the three programs only, packed with CPack; its file list and Depends are checked.
scripts/check-package.sh || status=1

exit $status
