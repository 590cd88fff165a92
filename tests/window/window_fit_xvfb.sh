#!/usr/bin/env bash
# The window fits the screen it opens on: by default the largest whole scale that fits (a 4K screen
# gets a large window, not a stamp), centred; a --scale too large for the screen is reduced with one
# line on standard error. Alt+S saves the picture as the player sees it: 640x480 at 4:3, 640x350 with
# square pixels, whatever the window's size.
#   bash window_fit_xvfb.sh ZELMOR SOURCE_DIR
set -u
zelmor=$1
src=$2
source "$src/tests/window/xvfb.bash"
need_tools Xvfb xdotool import identify convert compare
cd "$work" || exit 1

# Sets $geometry ("WxH+X+Y") of $window.
geometry_of() {
  eval "$(DISPLAY=$disp xdotool getwindowgeometry --shell "$window")"
  geometry="${WIDTH}x${HEIGHT}+${X}+${Y}"
}
# Alt+S, then the size of the screenshot numbered $1 in the data folder.
shot_size() {
  press alt+s
  for _ in $(seq 50); do [ -s "data/zelmor-$1.png" ] && break; sleep 0.1; done
  [ -s "data/zelmor-$1.png" ] || fail "Alt+S saved no data/zelmor-$1.png"
  for _ in $(seq 50); do identify "data/zelmor-$1.png" >/dev/null 2>&1 && break; sleep 0.1; done  # written whole
  identify -format '%wx%h' "data/zelmor-$1.png"
}

start_xvfb 3840x2160
# 4:3: scale 4 (2560x1920) fits 2160 rows with its title bar, scale 5 would not; centred.
start_zelmor --data-dir data
title_shown
geometry_of
echo "default on 3840x2160: $geometry"
[ "$geometry" = "2560x1920+640+120" ] || fail "the default window on 3840x2160 is $geometry, not 2560x1920+640+120"
size=$(shot_size 001)
[ "$size" = 640x480 ] || fail "the 4:3 screenshot is $size, not 640x480"
escape_title
# Square pixels: scale 6 (3840x2100).
start_zelmor --data-dir data --square-pixels
title_shown
geometry_of
echo "square pixels on 3840x2160: $geometry"
[ "$geometry" = "3840x2100+0+30" ] || fail "the square-pixel window on 3840x2160 is $geometry, not 3840x2100+0+30"
size=$(shot_size 002)
[ "$size" = 640x350 ] || fail "the square-pixel screenshot is $size, not 640x350"
escape_title
grep -q "does not fit" "$work/stderr" && fail "a fitting window was reduced: $(cat "$work/stderr")"
kill "${pids[@]}"
pids=()

start_xvfb 1024x768
start_zelmor --data-dir data --scale 8
title_shown
geometry_of
echo "--scale 8 on 1024x768: $geometry"
[ "$geometry" = "640x480+192+144" ] || fail "--scale 8 on 1024x768 opened $geometry, not 640x480+192+144"
escape_title
lines=$(grep -c . "$work/stderr")
grep -q -- '--scale 8 does not fit the screen.s 1024x768: the window opens at scale 1' "$work/stderr" && [ "$lines" = 1 ] ||
  fail "not one line on the reduced scale: $(cat "$work/stderr")"
echo "the window fits the screen"
