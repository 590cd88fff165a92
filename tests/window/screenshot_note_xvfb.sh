#!/usr/bin/env bash
# A screenshot that cannot be saved is said in the window itself, not only on standard error: with every
# name of the data folder's screenshots taken, Alt+S leaves the folder as it was and the title says why
# until the next key.
#   bash screenshot_note_xvfb.sh ZELMOR SOURCE_DIR
set -u
zelmor=$1
src=$2
source "$src/tests/window/xvfb.bash"
need_tools Xvfb xdotool
start_xvfb 1280x1024
mkdir -p "$work/data"
for n in $(seq -w 1 999) 1000; do : >"$work/data/zelmor-$n.png"; done
cd "$work" || exit 1
title() { DISPLAY=$disp xdotool getwindowname "$window" 2>/dev/null; }
title_is() {
  for _ in $(seq 100); do [ "$(title)" = "$1" ] && return 0; sleep 0.1; done
  fail "the title is '$(title)', not '$1'"
}

start_zelmor --scale 1 --data-dir "$work/data"
title_is "ZELMOR"
press alt+s
title_is "ZELMOR — picture not saved: no free name"
grep -q "no free name for a screenshot" "$work/stderr" || fail "standard error does not say it"
[ "$(find "$work/data" -name 'zelmor-*.png' -size +0 | wc -l)" -eq 0 ] || fail "a screenshot file was written"
press shift  # a modifier alone is no key
sleep 0.5
[ "$(title)" = "ZELMOR — picture not saved: no free name" ] || fail "a modifier alone took the note away"
press F2
title_is "ZELMOR"
escape_title
echo "a screenshot not saved is said in the window's title"
