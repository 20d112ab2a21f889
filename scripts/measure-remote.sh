#!/usr/bin/env bash
# Measures the network API (figures in bench/README.md): PUT round trip median and 99th percentile over 200
# requests, change events per second delivered to 20 events clients, and sonexa-server's idle CPU, against
# the simulated processor (sonexa-sim, a separate process, so the server's CPU is its own).
#   scripts/measure-remote.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" -j2 --target sonexa-server sonexa-sim remote_load >/dev/null

scratch=$(mktemp -d)
cleanup() {
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
  [ -n "${sim:-}" ] && kill "$sim" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

"$BUILD/app/sonexa-sim" > "$scratch/sim.out" 2>&1 &
sim=$!
for _ in $(seq 50); do [ -s "$scratch/sim.out" ] && break; sleep 0.1; done
pts=$(head -1 "$scratch/sim.out")
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
XDG_CONFIG_HOME="$scratch" "$BUILD/app/sonexa-server" --port "$pts" --no-system-ports --listen "127.0.0.1:$port" \
  > "$scratch/server.out" 2>&1 &
server=$!
for _ in $(seq 200); do
  curl -s "http://127.0.0.1:$port/api/v1/device" | grep -q '"online":true' && break
  sleep 0.1
done

"$BUILD/bench/remote_load" "http://127.0.0.1:$port"

# Idle: online, nobody connected, 30 s of the server's own CPU time (user + system ticks).
sleep 3
ticks() { awk '{print $14 + $15}' "/proc/$server/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 30
after=$(ticks)
python3 -c "print('server idle CPU over 30 s: %.2f %% of one core (%d ticks at %d Hz)' % (($after-$before)/$hz/30*100, $after-$before, $hz))"
