#!/usr/bin/env bash
# Sets everything up, builds and runs the whole test suite in a Release build, then the tests that parse
# outside input or do pointer work once more built with AddressSanitizer and UndefinedBehaviorSanitizer
# (tests/CMakeLists.txt lists the ones left out there); then runs every fuzz target briefly and packs and
# checks the Debian package from the Release build the tests ran on. Each phase's time is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# A private PulseAudio with a sine source gives the audio-input tests a real capture device.
source scripts/pulse-env.sh

status=0
phase_start=$SECONDS
phase() {  # phase NAME: prints how long the phase before it took
  echo "test.sh: ${1} took $((SECONDS - phase_start)) s" >&2
  phase_start=$SECONDS
}
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
phase "the Release build"
# Six tests at a time on two cores: most end-to-end tests wait on the link's timers; the busy ones hold
# three places each, so at most two of them run at once (tests/CMakeLists.txt).
(cd build && ctest --output-on-failure -j 6) || status=1
phase "its tests"

# -O1 keeps the sanitized tests quick to run; assertions stay on (a Debug build). -g1 gives the sanitizers'
# reports their files and lines without the full debug information, which made the objects three times
# larger and the build a quarter slower.
scripts/build.sh build-asan -DSONEXA_SANITIZE=ON -DSONEXA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1"
phase "the sanitizer build"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j 6) || status=1
phase "its tests"

# A few seconds of every fuzz target: the seed corpora and the inputs of past findings replay first.
scripts/fuzz.sh 5 || status=1
phase "fuzzing"

# The Release build's three programs, packed with CPack; its file list and Depends are checked.
SONEXA_PACKAGE_BUILD=build SONEXA_PACKAGE_REUSE=1 scripts/check-package.sh || status=1
phase "the package"

exit $status
