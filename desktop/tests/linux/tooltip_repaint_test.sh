#!/usr/bin/env bash
# A tooltip of the page leaves nothing behind: the page shows a flat grey layer with a titled box;
# hovering the box shows the tooltip (dark pixels beside the pointer), and once the pointer has
# left, the area the tooltip covered is flat grey again (no empty black box left by it).
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

e2e_start_probe "$(dirname "$0")/tooltip_repaint_probe.js"
e2e_wait_for 90 test -f "$E2E_PROBE_RESULT" || e2e_fail "the page probe did not finish"
grep -q '"ready"' "$E2E_PROBE_RESULT" || e2e_fail "probe: $(cat "$E2E_PROBE_RESULT")"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window"
read -r x y _ _ <<<"$(e2e_geometry "$(e2e_main_window)")"

shot="$QUILLARBY_ARTIFACTS/tooltip_repaint.png"
# The area right of and below the pointer where the tooltip shows, in screen pixels.
area="360x160+$((x + 190))+$((y + 150))"
darkest() { import -window root "$shot" && convert "$shot" -crop "$area" +repage -colorspace gray -format '%[fx:int(255*minima)]' info:; }
tooltip_shown() { (($(darkest) < 64)); }
area_flat() { (($(darkest) > 100)); }

xdotool mousemove $((x + 180)) $((y + 140))
sleep 0.3
xdotool mousemove $((x + 200)) $((y + 150))
e2e_wait_for 15 tooltip_shown || e2e_fail "no tooltip over the titled box (darkest $(darkest)); see $shot"
xdotool mousemove $((x + 700)) $((y + 450))
e2e_wait_for 10 area_flat || e2e_fail "the tooltip's area stays dark after it went (darkest $(darkest)); see $shot"
echo "PASS"
