#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every parser's fuzz target for SECONDS each (default 60), one after the other.
# Inputs that add coverage collect in build/fuzz/corpus/<target> (kept between runs, seeded from
# the repository's corpus folders); crashing inputs land in build/fuzz/fuzz-artifacts.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds="${1:-60}"
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds < 1)); then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_BUILD_JOBS:-3}"

build="$root/build/fuzz"
mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
failed=()
printf '%-28s %12s %10s %8s  %s\n' target inputs "inputs/s" corpus result
while read -r name executable seeds max_len; do
  [[ -n "$name" ]] || continue
  if (($#)) && ! printf '%s\n' "$@" | grep -qx "$name"; then
    continue
  fi
  corpus="$build/corpus/$name"
  log="$build/fuzz-logs/$name.log"
  mkdir -p "$corpus"
  status=0
  "$executable" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$name-" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  inputs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  result=ok
  if ((status != 0)); then
    result="CRASH ($(grep -m1 -o 'Test unit written to .*' "$log" | sed 's/Test unit written to //'))"
    failed+=("$name")
  fi
  printf '%-28s %12s %10s %8s  %s\n' "$name" "${inputs:-?}" "${speed:-?}" \
    "$(find "$corpus" -type f | wc -l)" "$result"
done <"$build/fuzz-targets.txt"

if ((${#failed[@]})); then
  echo "crashes in: ${failed[*]} (logs in $build/fuzz-logs)"
  exit 1
fi
echo "no crashes"
