# shellcheck shell=bash
# Sourced by the wine scripts: the project's private wine prefix and the 64-bit wine programs.
# QUILLARBY_WINEPREFIX chooses another prefix.
quillarby_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${QUILLARBY_WINEPREFIX:-$quillarby_root/build/wineprefix}"
# shellcheck disable=SC2034 # used by the scripts that source this file
quillarby_wine_loader=/usr/lib/wine/wine64
# shellcheck disable=SC2034
quillarby_wineserver=/usr/lib/wine/wineserver

# The process ids of wine's programs (the server, loaders and Windows programs) that run in this
# prefix, one a line: each carries WINEPREFIX in its environment.
quillarby_wine_processes() {
  local pid
  # shellcheck disable=SC1003 # a backslash in a regular expression, not an escaped quote
  for pid in $(pgrep -f 'wineserver|wine64|wine-preloader|^[A-Za-z]:\\' || true); do
    if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
    fi
  done
}

# Makes the prefix, or brings it up to this wine's version, without a display: wine does that on
# its first use otherwise, showing a "configuration is being updated" dialog over the program
# that asked. Quick when the prefix is current (wine stamps it with its wine.inf's time).
quillarby_prepare_wine_prefix() {
  local inf=/usr/share/wine/wine.inf
  if [[ -f "$WINEPREFIX/system.reg" ]] &&
    { [[ ! -f "$inf" ]] || [[ "$(cat "$WINEPREFIX/.update-timestamp" 2>/dev/null)" == "$(stat -c %Y "$inf")" ]]; }; then
    return 0
  fi
  echo "preparing the wine prefix $WINEPREFIX (once; this takes a few seconds)"
  mkdir -p "$WINEPREFIX"
  env -u DISPLAY WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    "$quillarby_wine_loader" wineboot -u >/dev/null 2>&1 || true
  "$quillarby_wineserver" -w >/dev/null 2>&1 || true
}
