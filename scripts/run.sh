#!/usr/bin/env bash
# Sets everything up, builds and starts Sonexa with its built-in simulated processor.
# Extra arguments are passed to sonexa (for example --port /dev/ttyUSB0 for a real processor).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
if [ $# -eq 0 ]; then set -- --demo; fi
exec build/app/sonexa "$@"
