#!/usr/bin/env bash
# What a player meets in the window beyond the game: Down on the high-score screen leaves the table (F1
# alone resets it); the pointer is hidden in fullscreen and once it rests over the window; the window's
# own keys say in the title for a few seconds what they did; --integer-scale shows whole multiples of the
# picture's 350 rows in fullscreen at 1920x1080.
#   bash player_feedback_xvfb.sh ZELMOR SOURCE_DIR
set -u
zelmor=$1
src=$2
source "$src/tests/window/xvfb.bash"
need_tools Xvfb xdotool import convert python3
start_xvfb 1920x1080
mkdir -p "$work/home"
export HOME=$work/home
unset XDG_DATA_HOME
data=$HOME/.local/share/zelmor
cd "$work" || exit 1
title() { DISPLAY=$disp xdotool getwindowname "$window" 2>/dev/null; }
# Waits up to ten seconds for the title to be $1.
title_is() {
  for _ in $(seq 100); do [ "$(title)" = "$1" ] && return 0; sleep 0.1; done
  fail "the title is '$(title)', not '$1'"
}
pointer() { DISPLAY=$disp python3 "$src/tests/window/pointer_shown.py" | cut -d' ' -f1; }
# Waits up to ten seconds for the pointer to be $1 (shown or hidden).
pointer_is() {
  for _ in $(seq 100); do [ "$(pointer)" = "$1" ] && return 0; sleep 0.1; done
  fail "the pointer is $(pointer), not $1 ($2)"
}
# The picture's size in a screenshot: everything that is not the black of the bars.
picture() { convert "$1" -bordercolor black -border 1 -fuzz 2% -trim -format '%w %h' info:; }

# --- The high-score screen: Down leaves the table and the file; F1 resets both.
mkdir -p "$data"
printf 'Ann\r\n 9.9900000000E+03\r\nBob\r\n 9.0000000000E+02\r\nCid\r\n 8.0000000000E+02\r\nDee\r\n 7.0000000000E+02\r\nEve\r\n 6.0000000000E+02\r\nFay\r\n 5.0000000000E+02\r\nGus\r\n 4.0000000000E+02\r\n' \
  >"$data/zelmrec.dta"
cp "$data/zelmrec.dta" "$work/table.orig"
headless_screen high-scores '"s"' 5000 "$work/table.orig"
start_zelmor --scale 1
title_shown
press s
wait_screen high-scores
shoot "$work/high_scores.png"
press Down
escape_title
cmp -s "$data/zelmrec.dta" "$work/table.orig" || fail "Down on the high-score screen changed the table: $(head -2 "$data/zelmrec.dta")"
start_zelmor --scale 1
title_shown
press s
wait_screen high-scores
press F1
escape_title
grep -q "^NoName" "$data/zelmrec.dta" || fail "F1 on the high-score screen did not reset the table"

# --- The title's notes: Alt+M and Alt+S say what they did, and go after a few seconds.
start_zelmor --scale 1
title_is "ZELMOR"
press alt+m
title_is "ZELMOR — sound off"
press alt+m
title_is "ZELMOR — volume 50"
press alt+minus
title_is "ZELMOR — volume 40"
press alt+s
title_is "ZELMOR — picture saved in ~/.local/share/zelmor"
[ -s "$data/zelmor-001.png" ] || fail "no screenshot in $data"
title_is "ZELMOR"
# --- The pointer over the window rests and goes; it comes back when the mouse moves.
DISPLAY=$disp xdotool windowfocus --sync "$window" 2>/dev/null
DISPLAY=$disp xdotool mousemove --window "$window" 300 200
pointer_is hidden "resting over the window"
DISPLAY=$disp xdotool mousemove --window "$window" 320 220
pointer_is shown "moved over the window"
escape_title

# --- Fullscreen (asked of a window manager) with --integer-scale at 1920x1080: 1050 rows by 1400 (4:3),
# and no pointer even while the mouse moves.
DISPLAY=$disp openbox >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 600); do DISPLAY=$disp xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
start_zelmor --fullscreen --integer-scale
# Until the window manager has made it fullscreen.
for _ in $(seq 600); do
  DISPLAY=$disp xdotool getwindowgeometry "$window" 2>/dev/null | grep -q 'Geometry: 1920x1080' && break
  sleep 0.1
done
DISPLAY=$disp xdotool mousemove 900 500 sleep 0.2 mousemove 950 520
pointer_is hidden "in fullscreen"
# The picture as the fullscreen window paints it, once it has (a moment after the window manager's resize).
for _ in $(seq 300); do
  DISPLAY=$disp import -window root "$work/integer.png" || fail "no screenshot of the screen"
  read -r w h <<<"$(picture "$work/integer.png")"
  [ "$h" = 1050 ] && break
  sleep 0.2
done
echo "fullscreen --integer-scale at 1920x1080: ${w}x$h"
# (A column at each side blends the picture's edge with the bar: the width may be a column short there.)
[ "$h" = 1050 ] && [ "$w" -ge 1398 ] && [ "$w" -le 1400 ] || fail "the picture is ${w}x$h in fullscreen, not 1400x1050"
escape_title
echo "player feedback test passed"
