#!/usr/bin/env bash
# Builds a Release configuration and measures the whole program against the simulated processor on a
# pseudo-terminal at line speed (115200 baud): start to first frame against a trivial Qt Widgets program
# (ratio within each pair), the download against the time its bytes need on the line, resident and peak
# memory once the download is done, the CPU used while online and idle, a preset load until the pages
# show the new preset, and sonexa-cli's start to its first frame.
# Options through the environment: SONEXA_MEASURE_BUILD (build folder, default build-release),
# SONEXA_START_PAIRS (start pairs, default 15), SONEXA_IDLE_SECONDS (default 10), SONEXA_MEASURE_PROGRAM
# (another build's sonexa to measure instead of this one, e.g. an older commit built with its probe).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${SONEXA_MEASURE_BUILD:-build-release}
pairs=${SONEXA_START_PAIRS:-15}
idle=${SONEXA_IDLE_SECONDS:-10}
program_path=${SONEXA_MEASURE_PROGRAM:-$dir/app/sonexa}

# SONEXA_MEASURE_REUSE=1 measures a build folder as it is configured (no reconfiguring to Release).
if [ "${SONEXA_MEASURE_REUSE:-0}" != 1 ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONEXA_TESTS=OFF -DSONEXA_BENCH=ON >/dev/null
fi
cmake --build "$dir" --target sonexa sonexa-sim sonexa-cli trivial_qt bench_start -j 2 >/dev/null

work=$(mktemp -d /tmp/sonexa-measure.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -n "${PULSE_RUNTIME_PATH:-}" ]; then
    pulseaudio --kill >/dev/null 2>&1 || true
    rm -rf "$XDG_RUNTIME_DIR"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A display: the one given, or a private virtual one.
if [ -z "${DISPLAY:-}" ]; then
  display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=$display
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
fi
# An audio input, as on a desktop: the program opens it as its window shows.
source scripts/pulse-env.sh

echo "Program: $program_path"
echo "Machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), display $DISPLAY"

# 1. Start: Sonexa and the trivial program in turns, first paint as each reports it.
SONEXA_START_PROGRAM=$program_path "$dir/bench/bench_start" --benchmark_repetitions="$pairs" --benchmark_report_aggregates_only=true \
  2>/dev/null >"$work/start.txt"
counter() {  # counter <statistic> <name>
  awk -v stat="_$1" -v name="$2=" '$1 ~ stat"$" {
      for (i = 1; i <= NF; i++) if (index($i, name) == 1) { v = substr($i, length(name) + 1); sub(/k$/, "e3", v); print v + 0 }
    }' "$work/start.txt"
}
printf 'Start to first frame (%s pairs): median %.0f ms against %.0f ms for the trivial program\n' "$pairs" \
  "$(counter median sonexa_ms)" "$(counter median trivial_ms)"
printf '  ratio of the pair: median %.2f, min %.2f, max %.2f\n' \
  "$(counter median ratio)" "$(counter min ratio)" "$(counter max ratio)"
printf '  CPU time to first frame: median %.0f ms against %.0f ms, ratio median %.2f (min %.2f, max %.2f)\n' \
  "$(counter median sonexa_cpu_ms)" "$(counter median trivial_cpu_ms)" "$(counter median cpu_ratio)" \
  "$(counter min cpu_ratio)" "$(counter max cpu_ratio)"
printf '  window complete (what its first frame starts has started): median %.0f ms after the launch\n' "$(counter median complete_ms)"

# 2. The simulated processor and the program linked to it.
# Every frame in and out goes to the simulator's trace, so the bytes of the download can be counted.
"$dir/app/sonexa-sim" --baud 115200 --verbose >"$work/sim.txt" 2>"$work/trace.txt" &
pids+=($!)
for _ in $(seq 1 50); do [ -s "$work/sim.txt" ] && break; sleep 0.1; done
pty=$(head -n1 "$work/sim.txt")
SONEXA_PROBE=1 SONEXA_PROBE_PRESET=17 "$program_path" --port "$pty" >"$work/marks.txt" 2>/dev/null &
program=$!
pids+=("$program")
for _ in $(seq 1 600); do grep -q '^online' "$work/marks.txt" && break; sleep 0.1; done
if ! grep -q '^online' "$work/marks.txt"; then
  echo "The program did not come online within 60 s" >&2
  exit 1
fi
# The keep-alives start a second after the download: the trace holds the download's bytes now.
trace_bytes=$(awk '$1 == "<-" || $1 == "->" {n += NF - 1} END {print n + 0}' "$work/trace.txt")
launched=$(awk '$1 == "shown" {print $2}' "$work/marks.txt")
linking=$(awk '$1 == "linking" {print $2}' "$work/marks.txt")
online=$(awk '$1 == "online" {print $2}' "$work/marks.txt")
calc() { awk "BEGIN {print $1}"; }
line_s=$(calc "$trace_bytes * 10 / 115200")
download_s=$(calc "($online - $linking) / 1e9")
printf 'Download at 115200 baud: %.2f s from the connect acknowledgement to online; its %s bytes need %.2f s on the line: ratio %.2f\n' \
  "$download_s" "$trace_bytes" "$line_s" "$(calc "$download_s / $line_s")"
printf '  online %.2f s after the first frame\n' "$(calc "($online - $launched) / 1e9")"
sleep 2
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$program/status")
hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$program/status")
printf 'Memory after the download: resident %.1f MB, peak resident %.1f MB\n' \
  "$(calc "$rss / 1024")" "$(calc "$hwm / 1024")"

# 3. Online and idle: CPU time of every thread (scheduler statistics, in ns) over the window.
cpu_ns() { cat /proc/"$program"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
main_ns() { awk '{print $1}' "/proc/$program/task/$program/schedstat"; }
before=$(cpu_ns)
before_main=$(main_ns)
start=$(date +%s%N)
sleep "$idle"
after=$(cpu_ns)
after_main=$(main_ns)
end=$(date +%s%N)
printf 'Online and idle for %s s: %.2f %% of one core (main thread %.2f %%)\n' "$idle" \
  "$(calc "100 * ($after - $before) / ($end - $start)")" \
  "$(calc "100 * ($after_main - $before_main) / ($end - $start)")"

# 4. A preset load (the program loads preset 17, MF2, 1.5 s after coming online): sent to pages shown.
for _ in $(seq 1 300); do grep -q '^preset-shown' "$work/marks.txt" && break; sleep 0.1; done
if grep -q '^preset-shown' "$work/marks.txt"; then
  sent=$(awk '$1 == "preset" {print $2}' "$work/marks.txt")
  shown=$(awk '$1 == "preset-shown" {print $2}' "$work/marks.txt")
  printf 'Preset load, sent to the pages showing the new preset: %.2f s\n' "$(calc "($shown - $sent) / 1e9")"
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$program/status")
  printf '  peak resident memory after it: %.1f MB\n' "$(calc "$hwm / 1024")"
else
  echo "The preset load did not complete within 30 s" >&2
fi

# 5. sonexa-cli: start to its first frame on a pseudo-terminal, median of 15 runs.
read -r cli_median cli_min cli_max cpu_median cpu_min cpu_max < <(python3 bench/cli_first_frame.py "$dir/app/sonexa-cli" 15)
printf 'sonexa-cli start to its first frame: median %.1f ms (%.1f to %.1f); CPU used by then %.1f ms (%.1f to %.1f)\n' \
  "$cli_median" "$cli_min" "$cli_max" "$cpu_median" "$cpu_min" "$cpu_max"
