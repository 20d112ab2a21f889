#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer and UndefinedBehaviorSanitizer, the Qt-free
# core only) into build-fuzz/ and runs each for SECONDS, one after the other, on a working copy of its seed
# corpus (tests/fuzz/corpus/<name>/ is never written). Prints "TARGET: N runs, C crashes" per target and
# "fuzz: N runs, C crashes" last. Crash inputs are kept in build-fuzz/crashes/<target>/. Exits 0 only when
# no target crashed.
#
#   scripts/fuzz.sh SECONDS [TARGET...]     e.g. scripts/fuzz.sh 60, scripts/fuzz.sh 600 fuzz_receive
#
# The working corpora in build-fuzz/corpus/ keep what earlier runs found; delete them to start afresh.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: scripts/fuzz.sh SECONDS [TARGET...]" >&2
  exit 2
fi
shift

scripts/setup.sh
out=build-fuzz
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
mkdir -p "$out"
if ! { cmake -S fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" &&
  cmake --build "$out" -j 2; } >"$out/build.log" 2>&1; then
  cat "$out/build.log" >&2
  echo "fuzz: the build failed" >&2
  exit 2
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$out"/fuzz_*; do [ -x "$exe" ] && targets+=("$(basename "$exe")"); done
fi

# The sanitizers' settings are the fuzzer's own, whatever the caller set for its tests. A smaller quarantine
# and no malloc fill keep the pages the targets use warm; both only cost detection of use-after-free long
# after the free, which these short runs would not see anyway.
export ASAN_OPTIONS=quarantine_size_mb=16:max_malloc_fill_size=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

max_crashes=5  # a target that keeps finding new crashes is stopped after this many
total_runs=0
total_crashes=0
summary=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  exe=$out/$target
  if [ ! -x "$exe" ]; then
    echo "fuzz: no target $target in $out" >&2
    exit 2
  fi
  corpus=$out/corpus/$name
  crashes=$out/crashes/$target
  mkdir -p "$corpus" "$crashes" "$out/logs"
  [ -d "tests/fuzz/corpus/$name" ] && cp -n "tests/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true

  runs=0
  found=0
  seen=""
  end=$((SECONDS + seconds))
  # libFuzzer stops at the first crash; carry on with the rest of the time, up to max_crashes.
  while [ $SECONDS -lt $end ] && [ $found -lt $max_crashes ]; do
    log=$out/logs/$target.log
    touch "$out/logs/.started"
    status=0
    "$exe" -max_total_time=$((end - SECONDS)) -print_final_stats=1 -timeout=25 -artifact_prefix="$crashes/" \
      "$corpus" >"$log" 2>&1 || status=$?
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    runs=$((runs + ${n:-0}))
    if [ $status -eq 0 ]; then break; fi
    new=$(find "$crashes" -maxdepth 1 -type f -newer "$out/logs/.started" ! -name '*.log' -printf '%f\n')
    if [ -z "$new" ]; then
      echo "$target: libFuzzer failed (exit $status) without a crash input; see $log" >&2
      found=$((found + 1))
      break
    fi
    repeated=1
    for f in $new; do
      case " $seen " in *" $f "*) continue ;; esac
      seen="$seen $f"
      repeated=0
      echo "$target: crash input $crashes/$f ($(grep -m1 -E 'ERROR|invariant broken|runtime error' "$log" || echo 'see log'))"
      cp "$log" "$crashes/$f.log"
      found=$((found + 1))
    done
    # The same input again: the bug is found, more time would only find it again.
    [ $repeated -eq 1 ] && break
  done
  summary+=("$target: $runs runs, $found crashes")
  total_runs=$((total_runs + runs))
  total_crashes=$((total_crashes + found))
done

printf '%s\n' "${summary[@]}"
echo "fuzz: $total_runs runs, $total_crashes crashes"
[ $total_crashes -eq 0 ]
