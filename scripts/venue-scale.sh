#!/usr/bin/env bash
# A venue on one PC: starts N simulated processors on loopback TCP (sonexa-sim --tcp, half of them with
# Telnet COM port control), times one processor's backup alone, then `sonexa-cli --venue ... --jobs N
# backup` of all of them, and the console tool's peak memory doing it. Prints the figures of
# bench/README.md. Real link timers (no test speed-up); nothing leaves this machine.
#
#   scripts/venue-scale.sh            32 processors, the build in build-release (built here if missing)
#   SONEXA_VENUE_ROOMS=8 SONEXA_VENUE_BUILD=build scripts/venue-scale.sh
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
rooms="${SONEXA_VENUE_ROOMS:-32}"
build="${SONEXA_VENUE_BUILD:-$here/build-release}"
runs="${SONEXA_VENUE_RUNS:-3}"

if [[ ! -x "$build/app/sonexa-cli" || ! -x "$build/app/sonexa-sim" ]]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONEXA_TESTS=OFF -DSONEXA_BENCH=OFF >/dev/null
  cmake --build "$build" -j2 --target sonexa-cli sonexa-sim >/dev/null
fi
cli="$build/app/sonexa-cli"
sim="$build/app/sonexa-sim"

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The processors: each prints its URL as its first line.
for ((i = 1; i <= rooms; i++)); do
  extra=()
  ((i % 2 == 0)) && extra=(--rfc2217)
  "$sim" --tcp 127.0.0.1:0 "${extra[@]}" >"$work/sim$i.out" 2>/dev/null &
  pids+=($!)
done
for ((i = 1; i <= rooms; i++)); do
  for _ in $(seq 100); do [[ -s "$work/sim$i.out" ]] && break; sleep 0.05; done
  printf 'room-%02d %s\n' "$i" "$(head -1 "$work/sim$i.out")" >>"$work/venue.txt"
done
mkdir -p "$work/one" "$work/all"

now() { date +%s.%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

one=()
all=()
memory=()
first_url="$(awk 'NR == 1 { print $2 }' "$work/venue.txt")"
for ((r = 1; r <= runs; r++)); do
  start=$(now)
  "$cli" --no-system-ports --port "$first_url" backup "$work/one/room.Nddt" >/dev/null
  one+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')")

  start=$(now)
  /usr/bin/time -f '%M' -o "$work/rss" "$cli" --venue "$work/venue.txt" --jobs "$rooms" backup "$work/all" \
    >"$work/all.out"
  all+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')")
  memory+=("$(awk '{ printf "%.1f", $1 / 1024 }' "$work/rss")")
  saved=$(grep -c ': saved ' "$work/all.out" || true)
  if [[ "$saved" != "$rooms" ]]; then
    echo "venue-scale: only $saved of $rooms backups saved:" >&2
    grep -v ': saved ' "$work/all.out" >&2
    exit 1
  fi
done

one_median=$(printf '%s\n' "${one[@]}" | median)
all_median=$(printf '%s\n' "${all[@]}" | median)
rss_max=$(printf '%s\n' "${memory[@]}" | sort -n | tail -1)
echo "processors: $rooms on loopback TCP (half raw, half RFC 2217); $runs runs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "one backup: ${one[*]} s (median $one_median s)"
echo "--each backup of all $rooms (--jobs $rooms): ${all[*]} s (median $all_median s)"
awk -v a="$all_median" -v o="$one_median" 'BEGIN { printf "ratio all / one: %.2f (goal at most 1.5)\n", a / o }'
echo "console tool peak memory with $rooms links (max RSS): ${memory[*]} MB (goal under 100 MB)"
