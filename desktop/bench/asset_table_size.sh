#!/usr/bin/env bash
# Prints the embedded asset table's figures: packed versus unpacked size, and the median time of
# one `get` of its largest file. Builds the web UI and the Linux preset first.
# Usage: desktop/bench/asset_table_size.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
(cd web && npm run build >/dev/null)
cmake --preset linux >/dev/null
cmake --build --preset linux -j 4 --target quillarby_asset_table_bench >/dev/null
"$root/build/linux/desktop/tools/quillarby_asset_table_bench" "${1:-51}"
