#!/usr/bin/env bash
# Settings that last, through the real window: Alt+Enter, Alt+Minus and Alt+M write zelmor.conf in
# $XDG_CONFIG_HOME/zelmor; the next start reads them back (muted: no sound device at all; the volume:
# the reveal's tones at that level); options on the command line win for their run and are not written;
# a broken file gives one warning and the defaults, and stays as it was whatever the player changes.
#   bash settings_xvfb.sh ZELMOR SOURCE_DIR
set -u
zelmor=$1
src=$2
source "$src/tests/window/xvfb.bash"
need_tools Xvfb xdotool python3 import convert compare
start_xvfb 1280x1024
cd "$work" || exit 1
conf=$XDG_CONFIG_HOME/zelmor/zelmor.conf
# The window's size is $1 within ten seconds (a busy machine opens it late); sets $size.
size_is() {
  for _ in $(seq 100); do
    window=$(DISPLAY=$disp xdotool search --all --pid "$zpid" --name '^ZELMOR' 2>/dev/null | head -1)
    size=$(DISPLAY=$disp xdotool getwindowgeometry --shell "$window" 2>/dev/null |
      awk -F= '$1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 } END { print w "x" h }')
    [ "$size" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits for the settings file to say $1.
conf_says() {
  for _ in $(seq 100); do grep -qx "$1" "$conf" 2>/dev/null && return 0; sleep 0.1; done
  fail "zelmor.conf does not say '$1': $(cat "$conf" 2>/dev/null)"
}
# The loudest sample of the sound the window played into $1.
peak() { python3 -c 'import sys, array; a = array.array("h"); a.frombytes(open(sys.argv[1], "rb").read()); print(max(map(abs, a)) if a else 0)' "$1"; }
with_sound() { SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$1 start_zelmor "${@:2}"; }

# No file yet: the defaults (the reveal's tones at volume 50), nothing written until the player
# changes something.
with_sound "$work/first.raw" --data-dir data
title_shown
[ ! -e "$conf" ] || fail "zelmor.conf was written before anything changed"
press alt+Return
conf_says "fullscreen = yes"
press alt+minus alt+minus
conf_says "volume = 30"
press alt+m
conf_says "mute = yes"
press alt+Return
conf_says "fullscreen = no"
grep -q '^# ' "$conf" || fail "zelmor.conf has no comments"
escape_title
[ "$(peak "$work/first.raw")" = 8000 ] || fail "the first start's tones peak at $(peak "$work/first.raw"), not 8000"

# Read back: muted, the window opens no sound device; Alt+M brings the sound, and that is written.
with_sound "$work/muted.raw" --data-dir data
title_shown
[ ! -e "$work/muted.raw" ] || fail "a muted start opened the sound device"
press alt+m
conf_says "mute = no"
for _ in $(seq 30); do [ -e "$work/muted.raw" ] && break; sleep 0.1; done
[ -e "$work/muted.raw" ] || fail "unmuted, the window opened no sound device"
escape_title
# ...and volume 30: the reveal's tones at 30 % of the full 16000.
with_sound "$work/quiet.raw" --data-dir data
title_shown
escape_title
[ "$(peak "$work/quiet.raw")" = 4800 ] || fail "volume = 30 played a peak of $(peak "$work/quiet.raw"), not 4800"

# The command line wins for its run and is not written: --scale 1 over scale = 2, --volume 90 over 30.
sed -i 's/^scale = .*/scale = 2/' "$conf"
with_sound "$work/loud.raw" --data-dir data --scale 1 --volume 90
title_shown
size_is 640x480 || fail "--scale 1 did not win over scale = 2: $size"
press alt+m  # the player mutes: that is written, the command line's values are not
conf_says "mute = yes"
escape_title
[ "$(peak "$work/loud.raw")" = 14400 ] || fail "--volume 90 played a peak of $(peak "$work/loud.raw"), not 14400"
grep -qx "scale = 2" "$conf" && grep -qx "volume = 30" "$conf" ||
  fail "the command line's options were written: $(cat "$conf")"
start_zelmor --data-dir data
size_is 1280x960 || fail "scale = 2 from zelmor.conf gave $size"
escape_title

# A broken file: one warning, the defaults (scale 1 is not taken), and it stays as it was.
printf '# mine\nscale = 1\nvolume = loud\n' >"$conf"
cp "$conf" "$work/broken.orig"
start_zelmor --data-dir data
size_is 1280x960 || fail "a broken file did not give the default size: $size"
press alt+Return alt+m alt+minus
escape_title  # taken after those keys, in order
cmp -s "$conf" "$work/broken.orig" || fail "the broken file was changed: $(cat "$conf")"
[ "$(grep -c 'zelmor.conf' "$work/stderr")" = 1 ] || fail "not one warning: $(cat "$work/stderr")"
grep -q 'line 3: "loud" is no value for volume; playing with the default settings' "$work/stderr" ||
  fail "the warning does not say what is wrong: $(cat "$work/stderr")"
echo "settings last"
