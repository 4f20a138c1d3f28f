#!/usr/bin/env bash
# Sourced by the scripts that run a Windows test program beside a local test server running
# natively (with_update_test_server.sh, with_feedback_test_server.sh).
#
# start_native_test_server WORK PATTERN COMMAND...: starts COMMAND with WORK/server-input as its
# standard input (the servers run until it closes; this shell holds it open on descriptor 3) and
# its output in WORK/announced, waits until that output holds a line matching the extended
# regular expression PATTERN, and stops the server when the shell exits. Fails when the server
# ends or announces nothing within a minute.
start_native_test_server() {
    local work=$1 pattern=$2
    shift 2
    mkfifo "$work/server-input"
    "$@" <"$work/server-input" >"$work/announced" &
    native_server_pid=$!
    exec 3>"$work/server-input"
    trap stop_native_test_server EXIT
    for _ in $(seq 600); do
        grep -Eq "$pattern" "$work/announced" && return 0
        kill -0 "$native_server_pid" 2>/dev/null || { echo "the test server did not start" >&2; return 1; }
        sleep 0.1
    done
    echo "the test server did not announce itself" >&2
    return 1
}

stop_native_test_server() {
    exec 3>&-
    kill "$native_server_pid" 2>/dev/null || true
    wait "$native_server_pid" 2>/dev/null || true
}
