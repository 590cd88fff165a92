#!/usr/bin/env bash
# Without a sound device the window plays silent, with one line on standard error that says so, and none
# of the sound libraries' own complaints: a sound driver that does not exist, and the ALSA library
# with a device it cannot find (which on its own prints its errors on standard error).
#   bash no_sound.sh ZELMOR SOURCE_DIR
set -u
zelmor=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The player's own settings and files stay out of it.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export LSAN_OPTIONS="suppressions=$src/tests/window/lsan.supp:print_suppressions=0"
status=0
# The window on SDL's dummy display, stopped after two seconds at the title.
for setting in "SDL_AUDIODRIVER=no-such-driver" "SDL_AUDIODRIVER=alsa AUDIODEV=no-such-device"; do
  (cd "$work" && env SDL_VIDEODRIVER=dummy $setting timeout -s TERM 2 "$zelmor" --data-dir . >/dev/null 2>stderr)
  grep -v '^zelmor: stopped by SIGTERM' "$work/stderr" >"$work/lines"
  if [ "$(wc -l <"$work/lines")" -gt 1 ] || ! grep -q '^zelmor: no sound' "$work/lines"; then
    echo "FAIL: with $setting standard error says more or other than one line of no sound:"
    cat "$work/stderr"
    status=1
  else
    echo "ok: with $setting: $(cat "$work/lines")"
  fi
done
[ $status -eq 0 ] && echo "no sound test passed"
exit $status
