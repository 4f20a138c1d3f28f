#!/usr/bin/env bash
# A sidecar beside the program that is not the one the build knows fails its integrity check:
# the program stops with exit code 101 and the start-up failure line, although the check runs
# while the pages load.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

mkdir -p "$E2E_DIR/bin"
cp "$QUILLARBY_DESKTOP" "$E2E_DIR/bin/quillarby_desktop"
printf '#!/bin/sh\nexit 0\n' >"$E2E_DIR/bin/quillarby-sidecar"
chmod +x "$E2E_DIR/bin/quillarby-sidecar"

e2e_start "$E2E_DIR/bin/quillarby_desktop"
e2e_wait_exit 60 || e2e_fail "the program did not stop"
[[ "$E2E_RC" == 101 ]] || e2e_fail "exit code $E2E_RC"
expected="Failed to setup app: error encountered during setup hook: Bundled sidecar failed integrity verification and will not be started."
grep -qxF "$expected" "$E2E_DIR/stderr" || e2e_fail "no start-up failure line"
echo "PASS"
