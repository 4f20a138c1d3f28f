#!/usr/bin/env bash
# Figures of the updater's download: a 200 MB package fetched over HTTPS from a local server
# (throw-away authority) into a private package file, verified against a minisign signature
# while it is written, against the same download unverified. Prints the time and the peak
# resident memory of each run and the medians. Usage: desktop/bench/update_download.sh [RUNS] [MB]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs="${1:-3}"
megabytes="${2:-200}"
cmake --preset linux -S "$root" >/dev/null
cmake --build "$root/build/linux" -j 2 --target quillarby_update_download_bench quillarby_minisign_fixture_signer >/dev/null
bench="$root/build/linux/desktop/src/platform/linux/quillarby_update_download_bench"
signer="$root/build/linux/desktop/tests/updater/quillarby_minisign_fixture_signer"

work="$(mktemp -d)"
server_pid=""
cleanup() {
  exec 9>&- 2>/dev/null || true
  if [[ -n "$server_pid" ]]; then wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/served" "$work/certificates" "$work/packages"
head -c "$((megabytes * 1024 * 1024))" /dev/urandom >"$work/served/package.bin"
# A throw-away key signs the package; only its public half is written.
"$signer" --prehashed-only "$work/key.pub" "$work/served/package.bin"

mkfifo "$work/server-input"
python3 "$root/desktop/tests/updater/update_test_server.py" openssl "$work/certificates" "$work/served" \
  <"$work/server-input" >"$work/ports.json" &
server_pid=$!
exec 9>"$work/server-input"
for _ in $(seq 1 100); do [[ -s "$work/ports.json" ]] && break; sleep 0.1; done
port="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["main"])' "$work/ports.json")"
url="https://127.0.0.1:$port/package.bin"

echo "package: $megabytes MiB over HTTPS from 127.0.0.1, $runs runs each"
declare -A seconds rss
for mode in unverified verified; do
  for run in $(seq 1 "$runs"); do
    if [[ "$mode" == verified ]]; then
      line="$("$bench" verified "$url" "$work/certificates/ca.pem" "$work/packages" "$work/served/package.bin.minisig" "$work/key.pub")"
    else
      line="$("$bench" unverified "$url" "$work/certificates/ca.pem" "$work/packages")"
    fi
    echo "  $mode run $run: $line"
    seconds[$mode]+="$(sed -E 's/.*seconds=([0-9.e+-]+).*/\1/' <<<"$line") "
    rss[$mode]+="$(sed -E 's/.*peak_rss_kib=([0-9]+).*/\1/' <<<"$line") "
  done
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for mode in unverified verified; do
  printf '%-10s median %.3f s, peak RSS median %d KiB\n' "$mode" \
    "$(median <<<"${seconds[$mode]}")" "$(median <<<"${rss[$mode]}")"
done
