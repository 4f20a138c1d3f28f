#!/usr/bin/env bash
# Times a fresh native build (configure + build of the linux preset) of one commit, with ccache
# off, in a throw-away copy of the tree. Prints the machine load before and after, since the
# figure depends on what else runs.
#   scripts/build_time.sh [COMMIT] [JOBS] [CPU-LIST]
#   e.g. scripts/build_time.sh HEAD 8          all cores, -j8
#        scripts/build_time.sh HEAD 2 0,1      pinned to two cores, -j2
# BUILD_TIME_NINJA_LOG=FILE keeps ninja's log (each step's start and end) for a closer look.
# web/dist must exist (cd web && npm run build); it is copied into the copy.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
commit="${1:-HEAD}"
jobs="${2:-$(nproc)}"
cpus="${3:-}"

if [[ ! -f "$root/web/dist/index.html" ]]; then
  echo "build_time: web/dist is missing; run \`npm run build\` in web/ first" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/quillarby-build-time.XXXXXX")"
trap 'rm -rf "$work"' EXIT
git -C "$root" archive "$commit" | tar -x -C "$work"
mkdir -p "$work/web"
cp -r "$root/web/dist" "$work/web/dist"

pin=()
[[ -n "$cpus" ]] && pin=(taskset -c "$cpus")

echo "commit:     $(git -C "$root" rev-parse --short "$commit")"
echo "jobs:       $jobs${cpus:+ (pinned to CPUs $cpus)}"
echo "load before:$(uptime | sed 's/.*load average://')"
start=$(date +%s%N)
# The processor time of all compilers and linkers (user + system), which depends far less on
# what else runs than the elapsed time does.
TIMEFORMAT='%U %S'
cpu="$( { time (
  cd "$work"
  export CCACHE_DISABLE=1
  "${pin[@]}" cmake --preset linux >"$work/configure.log" 2>&1
  "${pin[@]}" cmake --build --preset linux -j "$jobs" >"$work/build.log" 2>&1
) ; } 2>&1 )" || { echo "build_time: the build failed:" >&2; tail -30 "$work/build.log" >&2; exit 1; }
end=$(date +%s%N)
echo "load after: $(uptime | sed 's/.*load average://')"
echo "targets:    $(grep -c . "$work/build/linux/.ninja_log" || true) ninja log lines"
# The slowest compile steps, from ninja's log (start and end in ms).
[[ -n "${BUILD_TIME_NINJA_LOG:-}" ]] && cp "$work/build/linux/.ninja_log" "$BUILD_TIME_NINJA_LOG"
echo "slowest steps (s):"
awk 'NR>1 {printf "%8.1f  %s\n", ($2-$1)/1000, $4}' "$work/build/linux/.ninja_log" |
  sort -rn | head -8
echo "fresh build: $(((end - start) / 1000000000)) s elapsed, $(awk '{printf "%.0f", $1 + $2}' <<<"$cpu") s processor time"
