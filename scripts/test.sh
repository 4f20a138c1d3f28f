#!/usr/bin/env bash
# Builds everything and runs every test: web unit tests, the native build with its CTest suites
# (Linux programs under Xvfb, Windows programs under wine64), and the browser tests in Chromium.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

"$root/scripts/setup.sh"
# shellcheck source=scripts/display.sh
source "$root/scripts/display.sh"
start_test_display

jobs_n="$(nproc)"
failed=()
failed_logs=()
# Each suite's output is also kept here, so the end of a failed run can repeat its report.
step_logs="$root/build/test-logs"
rm -rf "$step_logs" && mkdir -p "$step_logs"
step() { # step NAME COMMAND...: runs one suite, remembers a failure and goes on
  local name="$1"; shift
  local log="$step_logs/${name//[^A-Za-z0-9]/_}.log"
  echo "=== $name"
  if ! "$@" 2>&1 | tee "$log"; then
    failed+=("$name")
    failed_logs+=("$log")
  fi
}

echo "=== web build"
(cd web && npm run build)

step "web unit tests (vitest)" bash -c 'cd web && npx vitest run'

echo "=== native build (linux)"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs_n"
step "native tests (ctest linux)" ctest --preset linux -j "$jobs_n" --timeout 300
step "web tests against the stand-in (vitest)" bash -c 'cd web && npm run test:standin'

# Each parser's fuzz target runs a fixed number of inputs (scripts/fuzz.sh runs them longer).
step "fuzz targets (libFuzzer)" bash -c 'cmake --preset fuzz >/dev/null &&
  cmake --build --preset fuzz -j "$1" && ctest --preset fuzz -j "$1"' fuzz "$jobs_n"

for preset in win64 win32; do
  echo "=== windows build ($preset)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs_n"
  if [[ -f "build/$preset/CTestTestfile.cmake" ]]; then
    step "windows tests (ctest $preset)" ctest --test-dir "build/$preset" --output-on-failure -j 2 --timeout 300
  fi
done

step "browser tests (chromium)" bash -c 'cd web && npm run e2e'

if ((${#failed[@]})); then
  for i in "${!failed[@]}"; do
    echo "=== end of the output of the failed suite: ${failed[$i]}"
    tail -n 120 "${failed_logs[$i]}"
  done
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
