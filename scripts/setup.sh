#!/usr/bin/env bash
# Installs everything the build and the tests need: Debian packages and the web packages.
# Idempotent: a machine that already has them skips the installs quickly.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  cmake ninja-build g++ pkg-config git procps ccache clang libclang-rt-dev
  nlohmann-json3-dev libexpected-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxfixes-dev
  libcurl4-openssl-dev libssl-dev libbrotli-dev libgcrypt20-dev libgcrypt-mingw-w64-dev minisign
  libboost1.81-dev libsqlite3-dev libsndfile1-dev libebur128-dev libaubio-dev portaudio19-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  wine64 xvfb xauth openbox xdotool x11-utils imagemagick python3 openssl trayer dbus-daemon
  chromium nsis fonts-dejavu-core fonts-wqy-microhei
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# nodejs/npm may come from outside Debian's packages on some machines: accept the commands.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Web packages: reinstall only when the lock file changed since the last install.
cd "$root/web"
stamp="node_modules/.quillarby-lock-stamp"
if [[ ! -f "$stamp" ]] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi

# The brotli decoder's sources for the Windows builds (Debian packages no mingw-w64 brotli): the
# source package of the Linux library's version, unpacked once into build/deps. A private source
# list and lists folder leave the system's apt configuration untouched.
"$root/scripts/fetch-brotli-source.sh"
