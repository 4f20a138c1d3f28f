#!/usr/bin/env bash
# Builds a 64-bit test installer around the x64 skin, runs it under wine64 on the test display
# and walks it through its pages (welcome, agreement, directory, ready, installing, finish):
# a screenshot of each (kept in ARTIFACTS_DIR), colour checks at chosen points, the language
# buttons, and the Space and Validate answers.
# A second run starts in Traditional Chinese and fails its installation (the skin's Error).
# Usage: run_installer_test.sh SKIN_DLL WORK_DIR ARTIFACTS_DIR
set -uo pipefail
if [[ $# -ne 3 || -z "$1" || -z "$2" || -z "$3" ]]; then
  echo "usage: $0 SKIN_DLL WORK_DIR ARTIFACTS_DIR" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
dll="$(realpath "$1")"
work="$(realpath -m "$2")"
artifacts="$(realpath -m "$3")"
wine_run="$root/scripts/wine-run.sh"

if [[ -z "${DISPLAY:-}" ]] || ! xdpyinfo >/dev/null 2>&1; then
  # shellcheck source=../../../scripts/display.sh
  source "$root/scripts/display.sh"
  start_test_display
fi

[[ -d "$work/paths/readonly" ]] && chmod 755 "$work/paths/readonly"
rm -rf "$work" "$artifacts"
mkdir -p "$work/control" "$work/failing" "$artifacts" "$work/paths/writable" \
  "$work/paths/readonly"
control="$work/control"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
winpath() { echo "Z:${1//\//\\}"; }

makensis -V2 -DSKIN_DIR="$(dirname "$dll")" -DOUT_FILE="$work/skin-test.exe" \
  "$here/skin_test.nsi" >"$work/makensis.log" 2>&1 || { cat "$work/makensis.log"; exit 1; }

# Paths for Space and Validate: "<required KiB>|<path>" per line.
touch "$work/paths/a-file.txt"
chmod 555 "$work/paths/readonly"
printf '%s\r\n' \
  "1024|$(winpath "$work/paths/writable")" \
  "1024|$(winpath "$work/paths/readonly")" \
  "1024|$(winpath "$work/paths/missing/Quillarby")" \
  "0|$(winpath "$work/paths/a-file.txt")" \
  "0|Z:\\" \
  "0|Q:\\Quillarby" \
  "-1|$(winpath "$work/paths/writable")" >"$control/paths.txt"

# Wine has none of the faces the skin asks for: map them to fonts Debian ships, and let the
# Latin face borrow CJK glyphs as Windows' font fallback does (the "中" button in English).
cat >"$work/fonts.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Segoe UI"="DejaVu Sans"
"Consolas"="DejaVu Sans Mono"
"Microsoft YaHei UI"="WenQuanYi Micro Hei"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink]
"DejaVu Sans"=hex(7):77,00,71,00,79,00,2d,00,6d,00,69,00,63,00,72,00,6f,00,68,00,65,00,69,00,\
  2e,00,74,00,74,00,63,00,2c,00,57,00,65,00,6e,00,51,00,75,00,61,00,6e,00,59,00,69,00,20,00,\
  4d,00,69,00,63,00,72,00,6f,00,20,00,48,00,65,00,69,00,00,00,00,00
REG
# A registry file of this version is UTF-16 with a byte-order mark.
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$work/fonts.reg"; } >"$work/fonts-utf16.reg"
"$wine_run" regedit /S "$(winpath "$work/fonts-utf16.reg")" >/dev/null 2>&1

installer_pid=""
start_installer() { # start_installer CONTROL_DIR OPTIONS...
  control="$1"
  shift
  "$wine_run" "$work/skin-test.exe" "/CONTROL=$(winpath "$control")" "$@" \
    >>"$work/installer.log" 2>&1 &
  installer_pid=$!
}

exit_status=""
wait_for_exit() { # sets exit_status
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$installer_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$installer_pid" 2>/dev/null; then
    fail "installer still running after its last page"
    kill "$installer_pid" 2>/dev/null
  fi
  wait "$installer_pid" 2>/dev/null
  exit_status=$?
}

wait_for() { # wait_for FILE SECONDS
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [[ -e "$1" ]] && return 0
    kill -0 "$installer_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

window_x=0 window_y=0
find_window() {
  local id geometry
  for id in $(xdotool search --name '^Quillarby Setup' 2>/dev/null); do
    geometry="$(xdotool getwindowgeometry --shell "$id")"
    if grep -q '^WIDTH=600$' <<<"$geometry" && grep -q '^HEIGHT=500$' <<<"$geometry"; then
      window_x="$(sed -n 's/^X=//p' <<<"$geometry")"
      window_y="$(sed -n 's/^Y=//p' <<<"$geometry")"
      return 0
    fi
  done
  return 1
}

shot="" # the current page's screenshot, cropped to the window
screenshot() { # screenshot NAME
  shot="$artifacts/$1.png"
  import -window root "$work/screen-$1.png" &&
    convert "$work/screen-$1.png" -crop "600x500+$window_x+$window_y" +repage "$shot"
}

expect_colour() { # expect_colour WHAT X Y RRGGBB  (window coordinates, 14 levels of tolerance)
  local actual
  actual="$(convert "$shot" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6)"
  local a e c diff
  for c in 0 2 4; do
    a=$((16#${actual:c:2})); e=$((16#${4:c:2})); diff=$((a > e ? a - e : e - a))
    if ((diff > 14)); then
      fail "$(basename "$shot"): $1 at ($2,$3) is #$actual, expected #$4"
      return
    fi
  done
}

expect_some_colour() { # expect_some_colour WHAT X Y W H RRGGBB MIN_FRACTION
  local fraction
  fraction="$(convert "$shot" -crop "$4x$5+$2+$3" +repage -fuzz 6% -fill black +opaque "#$6" \
    -fill white -opaque "#$6" -colorspace gray -format '%[fx:mean]' info:)"
  if ! awk -v f="$fraction" -v m="$7" 'BEGIN{exit !(f >= m)}'; then
    fail "$(basename "$shot"): $1 has ${fraction} of #$6, expected at least $7"
  fi
}

click() { # click X Y (window coordinates)
  xdotool mousemove $((window_x + $1)) $((window_y + $2)) click 1
}

visit() { # visit INDEX NAME: waits for the page, then screenshots it
  if ! wait_for "$control/page-$1" 30; then
    fail "page $1 ($2) never showed"
    return 1
  fi
  echo "[${SECONDS}s] page $1 ($2)"
  sleep 0.7
  find_window || fail "no 600 x 500 installer window on page $1"
  screenshot "page-$1-$2"
}

next() { touch "$control/next-$1"; }

wait_for_language() { # wait_for_language CODE: the script's language function wrote CODE
  local i
  for ((i = 0; i < 50; i++)); do
    [[ "$(cat "$control/language" 2>/dev/null)" == "$1" ]] && return 0
    sleep 0.1
  done
  return 1
}

start_installer "$work/control"

# Welcome: brand page, version label, Next only, English active.
if visit 0 welcome; then
  expect_colour "corner outside the rounded region" 0 0 000000
  expect_colour "background" 580 480 0A0A0A
  expect_colour "title-bar rule" 300 31 1D1D1D
  expect_colour "Next pill" 470 454 FF6A24
  expect_colour "no Cancel on the welcome page (version label row)" 140 470 0A0A0A
  expect_some_colour "brand picture" 102 138 82 96 FF6A24 0.05
  expect_some_colour "small title mark" 12 6 20 20 FF6A24 0.05
  expect_some_colour "EN button text" 425 0 34 31 FF6A24 0.01
  expect_some_colour "product word" 205 144 324 80 F2F2F2 0.02
  # The language buttons run the script's functions and repaint the window.
  click 407 15
  wait_for_language zh || fail "the 中 button did not run the Chinese function"
  sleep 0.4
  screenshot "page-0-welcome-chinese"
  expect_some_colour "中 button text" 393 0 28 31 FF6A24 0.01
  click 442 15
  wait_for_language en || fail "the EN button did not run the English function"
  next 0
fi

# Agreement: a step page with the licence text and a skinned, ticked check box.
if visit 1 agreement; then
  expect_colour "Back outline row is dark inside" 386 454 0A0A0A
  expect_colour "ticked check box" 34 382 FF6A24
  expect_colour "Next pill" 470 454 FF6A24
  expect_some_colour "step counter" 487 54 81 30 7A7A7A 0.005
  next 1
fi

# Install directory: step page with the folder field.
if visit 2 directory; then
  expect_colour "Next pill" 470 454 FF6A24
  expect_colour "field background" 40 200 0A0A0A
  expect_colour "script button skinned as primary" 47 282 FF6A24
  expect_colour "ticked radio dot" 40 334 FF6A24
  expect_colour "radio ring inside" 34 334 0A0A0A
  next 2
fi

# Ready: the last step page, with its four rules.
if visit 3 ready; then
  for y in 148 219 290 361; do
    expect_colour "rule" 300 "$y" 282828
  done
  expect_colour "between the rules" 300 180 0A0A0A
  next 3
fi

# Installing: brand page with heading, progress track and fill, no buttons.
if visit 4 installing; then
  expect_colour "progress fill start" 34 475 FF6A24
  expect_colour "progress track end" 565 475 232323
  expect_colour "no Next button" 470 454 0A0A0A
  expect_some_colour "percentage" 507 438 61 22 FF7D3F 0.01
  next 4
fi

# Finish: brand page with Next only.
if visit 5 finish; then
  expect_colour "Next pill" 470 454 FF6A24
  expect_colour "no Cancel" 50 454 0A0A0A
  expect_colour "no Back" 386 454 0A0A0A
  next 5
fi

# The installer ends after the finish page, cleanly (the skin's unload callback runs then).
wait_for_exit
[[ "$exit_status" == 0 ]] || fail "the installer ended with status $exit_status"
answers_file="$control/answers.txt"

# Second run: Traditional Chinese from the start, and an installation that fails.
# Its step pages were seen in the first run: they may pass at once.
touch "$work/failing/next-1" "$work/failing/next-2" "$work/failing/next-3"
start_installer "$work/failing" /LANG=2 /FAIL=1
if visit 0 welcome-traditional; then
  expect_some_colour "中 button text (Chinese active)" 393 0 28 31 FF6A24 0.01
  expect_colour "Next pill" 470 454 FF6A24
  next 0
fi
if visit 4 installing-traditional; then
  # The language buttons do nothing while installing.
  click 442 15
  sleep 0.5
  [[ ! -e "$control/language" ]] || fail "the EN button ran a script function on the progress page"
  expect_colour "progress fill start" 34 475 FF6A24
  next 4
fi
if visit 6 incomplete; then
  # Error shows the list at (32, 284, 536, 126) of the page (y + 32 in the window) in dark
  # colours: its border is drawn, its inside is the skin's background instead of white.
  if [[ "$(convert "$shot" -format '%[hex:p{32,370}]' info: | cut -c1-6)" == 0A0A0A ]]; then
    fail "page-6: no list border at (32, 370)"
  fi
  expect_colour "log list inside" 300 370 0A0A0A
  expect_colour "progress fill start" 34 475 FF6A24
  expect_colour "no Next button" 470 454 0A0A0A
  next 6
fi
wait_for_exit

# Space and Validate answers: "<path>|<KiB>|<space>|<valid>" per line.
answers="$(iconv -f UTF-16LE -t UTF-8 "$answers_file" 2>/dev/null | tr -d '\r\357\273\277')"
echo "$answers"
expect_answer() { # expect_answer LINE VALID SPACE_PATTERN
  local line
  line="$(sed -n "$1p" <<<"$answers")"
  [[ "${line##*|}" == "$2" ]] || fail "Validate answer $2 expected: $line"
  local space="${line%|*}"
  space="${space##*|}"
  [[ "$space" =~ $3 ]] || fail "Space answer matching $3 expected: $line"
}
gb='^[0-9]+\.[0-9] GB$'
expect_answer 1 1 "$gb"  # writable folder
expect_answer 2 1 "$gb"  # read-only folder: Validate does not ask for write access
expect_answer 3 1 "$gb"  # missing folder on a volume with room
expect_answer 4 0 "$gb"  # an existing file
expect_answer 5 0 "$gb"  # a volume root
expect_answer 6 0 '^—$'  # no such volume
expect_answer 7 0 "$gb"  # a negative requirement never fits

chmod 755 "$work/paths/readonly"
echo "screenshots in $artifacts"
if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installer pages passed"
