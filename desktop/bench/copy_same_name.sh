#!/usr/bin/env bash
# Figures of the file copy command's naming of colliding copies: the time of one call that
# copies one small file N times into an empty folder (copies "name", "name (2)" … "name (N)"),
# for N = 1000 and 4000 by default, best of RUNS. Each run uses a fresh folder, removed after.
# Usage: desktop/bench/copy_same_name.sh [RUNS] [COUNTS...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs="${1:-3}"
shift || true
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(1000 4000)
cmake --preset linux -S "$root" >/dev/null
cmake --build "$root/build/linux" -j3 --target quillarby_copy_files_bench >/dev/null
bench="$root/build/linux/desktop/src/platform/posix/quillarby_copy_files_bench"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
head -c 4096 /dev/urandom >"$work/rain.wav"
for count in "${counts[@]}"; do
  best=""
  for run in $(seq 1 "$runs"); do
    folder="$work/into-$count-$run"
    mkdir "$folder"
    seconds="$("$bench" "$work/rain.wav" "$folder" --times "$count" | sed -E 's/.*seconds=([0-9.]+).*/\1/')"
    copies="$(find "$folder" -type f | wc -l)"
    [[ "$copies" == "$count" ]] || { echo "expected $count copies, found $copies" >&2; exit 1; }
    rm -rf "$folder"
    best="$(awk -v a="$seconds" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')"
  done
  printf '%5d copies of one name in one call: %.3f s (best of %d)\n' "$count" "$best" "$runs"
done
