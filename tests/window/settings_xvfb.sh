#!/usr/bin/env bash
# Settings that last, through the real window: Alt+Enter, Alt+Minus and Alt+M write zelmor.conf in
# $XDG_CONFIG_HOME/zelmor; the next start reads them (it opens fullscreen); options on the command line
# win for their run and are not written; a broken file gives one warning and the defaults, and stays as
# it was whatever the player changes.
#   bash settings_xvfb.sh ZELMOR SOURCE_DIR
set -u
zelmor=$1
src=$2
source "$src/tests/window/xvfb.bash"
need_tools Xvfb xdotool openbox
start_xvfb 1280x1024
# A window manager, as on a desktop: fullscreen at the start is the window manager's to grant.
DISPLAY=$disp openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
cd "$work" || exit 1
conf=$XDG_CONFIG_HOME/zelmor/zelmor.conf
size_of_window() { eval "$(DISPLAY=$disp xdotool getwindowgeometry --shell "$window")"; echo "${WIDTH}x${HEIGHT}"; }
# Waits for the settings file to say $1.
conf_says() {
  for _ in $(seq 30); do grep -qx "$1" "$conf" 2>/dev/null && return 0; sleep 0.1; done
  fail "zelmor.conf does not say '$1': $(cat "$conf" 2>/dev/null)"
}

# No file yet: the defaults, and nothing is written until the player changes something.
start_zelmor --data-dir data
sleep 1.5
[ ! -e "$conf" ] || fail "zelmor.conf was written before anything changed"
press alt+Return
conf_says "fullscreen = yes"
press alt+minus alt+minus
conf_says "volume = 30"
press alt+m
conf_says "mute = yes"
grep -q '^# ' "$conf" || fail "zelmor.conf has no comments"
escape_title

# Read back: the next window opens fullscreen (the whole screen).
start_zelmor --data-dir data
sleep 1.5
[ "$(size_of_window)" = 1280x1024 ] || fail "the window did not open fullscreen from zelmor.conf: $(size_of_window)"
press alt+Return
conf_says "fullscreen = no"
escape_title

# The command line wins for its run and is not written: --scale 1 over scale = 2, --volume 90 over 30.
sed -i 's/^scale = .*/scale = 2/' "$conf"
start_zelmor --data-dir data --scale 1 --volume 90 --fullscreen
sleep 1.5
[ "$(size_of_window)" = 1280x1024 ] || fail "--fullscreen did not win over zelmor.conf"
press alt+m  # the player unmutes: that is written, the command line's values are not
conf_says "mute = no"
escape_title
grep -qx "scale = 2" "$conf" && grep -qx "volume = 30" "$conf" && grep -qx "fullscreen = no" "$conf" ||
  fail "the command line's options were written: $(cat "$conf")"
start_zelmor --data-dir data
sleep 1.5
[ "$(size_of_window)" = 1280x960 ] || fail "scale = 2 from zelmor.conf gave $(size_of_window)"
escape_title

# A broken file: one warning, the defaults, and it stays as it was.
printf 'scale = 1\nvolume = loud\n' >"$conf"
cp "$conf" "$work/broken.orig"
start_zelmor --data-dir data
sleep 1.5
[ "$(size_of_window)" = 1280x960 ] || fail "a broken file did not give the default size: $(size_of_window)"
press alt+Return alt+m
sleep 1
escape_title
cmp -s "$conf" "$work/broken.orig" || fail "the broken file was changed: $(cat "$conf")"
[ "$(grep -c 'zelmor.conf' "$work/stderr")" = 1 ] || fail "not one warning: $(cat "$work/stderr")"
grep -q 'line 2: "loud" is no value for volume; playing with the default settings' "$work/stderr" ||
  fail "the warning does not say what is wrong: $(cat "$work/stderr")"
echo "settings last"
