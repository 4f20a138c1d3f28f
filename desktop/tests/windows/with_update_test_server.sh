#!/usr/bin/env bash
# Runs a Windows test program under wine64 beside the updater's local HTTPS test servers
# (../updater/update_test_server.py), which run natively. The program learns where they are
# from QUILLARBY_TEST_SERVER_PORTS (the servers' JSON line of ports), QUILLARBY_TEST_CA (the
# authority to trust, as a wine path) and QUILLARBY_TEST_SERVE_DIR (the served files, as a wine
# path). Wine maps the Linux root to drive Z:.
# Usage: with_update_test_server.sh PYTHON OPENSSL SERVER_SCRIPT SERVE_DIR WORK_DIR PROGRAM.exe [ARGS...]
set -euo pipefail
python=$1 openssl=$2 server_script=$3 serve_dir=$4 work=$5
shift 5
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=native_test_server.sh
source "$here/native_test_server.sh"

rm -rf "$work"
mkdir -p "$work/certificates" "$serve_dir"
# The ports line is complete once its closing brace is written.
QUILLARBY_TEST_SERVER_KEYS=rsa start_native_test_server "$work" '}' \
    "$python" "$server_script" "$openssl" "$work/certificates" "$serve_dir"

export QUILLARBY_TEST_SERVER_PORTS="$(head -n 1 "$work/announced")"
export QUILLARBY_TEST_CA="Z:$work/certificates/ca.pem"
export QUILLARBY_TEST_SERVE_DIR="Z:$serve_dir"
"$here/../../../scripts/wine-test-run.sh" "$@" 3>&-
