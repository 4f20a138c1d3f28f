#!/usr/bin/env bash
# Unpacks Debian's brotli source package, of the same version as the installed Linux library,
# into build/deps/brotli-source (ignored by git), for the mingw-w64 builds of the decoder.
# Idempotent: an unpacked tree of the right version is kept.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$root/build/deps"
target="$deps/brotli-source"

version="$(dpkg-query -W -f='${source:Version}' libbrotli-dev)"
if [[ -f "$target/.quillarby-version" && "$(cat "$target/.quillarby-version")" == "$version" ]]; then
  exit 0
fi

apt_dir="$deps/apt"
mkdir -p "$apt_dir/lists/partial" "$deps/download"
# The same archive as the system's own binary packages.
cat >"$apt_dir/sources.list" <<LIST
deb-src http://deb.debian.org/debian bookworm main
LIST
apt_options=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
             -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Get::List-Cleanup=0")
apt-get "${apt_options[@]}" update -q >/dev/null
(cd "$deps/download" && apt-get "${apt_options[@]}" source --download-only -q "brotli=$version")

dsc="$(ls "$deps/download"/brotli_*.dsc | head -n 1)"
rm -rf "$target.partial" "$target"
dpkg-source --no-check -x "$dsc" "$target.partial" >/dev/null
echo "$version" >"$target.partial/.quillarby-version"
mv "$target.partial" "$target"
echo "fetch-brotli-source: brotli $version unpacked into $target"
