#!/usr/bin/env bash
# A key held in the window repeats at the PC keyboard's power-on rate, not the desktop's: held for 2 s, on
# a server set to repeat fast (after 200 ms, 50 a second) and on one set to repeat slowly (after 1 s,
# 4 a second), it types about 18 times (its keystroke and 17 repeats), the first repeat about 500 ms after
# the press and the others about 92 ms apart, as the recording of the run shows on the game's clock. The
# recording replays headless to the same end.
#   bash key_repeat_xvfb.sh ZELMOR SOURCE_DIR
set -u
zelmor=$1
src=$2
for tool in Xvfb xdotool import convert compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (apt-get install -y xvfb xdotool imagemagick)"
    exit 0
  fi
done

work=$(mktemp -d)
xpid=""
zpid=""
cleanup() {
  [ -n "$zpid" ] && kill "$zpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  [ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$work/stderr" ] && { echo "--- stderr:"; tail -20 "$work/stderr"; }
  exit 1
}
export LSAN_OPTIONS="suppressions=$src/tests/window/lsan.supp:print_suppressions=0"
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
# The player's own settings and files stay out of it.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

source "$src/tests/window/screens.bash"
headless_screen title ""
headless_screen sign-in Space 10000
headless_screen named 'Space wait:10000 "xxxxxxxxxxxxxxxxxx" Enter' 1000

# Holds x for 2 s at the name question on a server whose own repeat starts after $1 ms and comes every $2 ms.
held_for_two_seconds() {
  local run="$work/rate-$1-$2"
  mkdir "$run" && cd "$run" || exit 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -ardelay "$1" -arinterval "$2" 3>display \
    >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 50); do [ -s display ] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 display 2>/dev/null)"
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

  "$zelmor" --scale 1 --mute --data-dir . --record held.replay >stdout 2>"$work/stderr" &
  zpid=$!
  local window=""
  for _ in $(seq 300); do
    window=$(xdotool search --name '^ZELMOR$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window appeared"
  wait_screen title
  xdotool key --window "$window" space
  wait_screen sign-in  # after the speed calibration the sign-in form asks for the name
  xdotool keydown --window "$window" x
  sleep 2  # the time the key is held
  xdotool keyup --window "$window" x
  xdotool key --window "$window" Return
  # The name is taken: the form asks for the speed.
  wait_screen named
  kill -TERM "$zpid" 2>/dev/null  # ends the window as closing it does, with status 143
  for _ in $(seq 300); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.1; done
  wait "$zpid"
  local rc=$?
  zpid=""
  kill "$xpid" 2>/dev/null
  wait "$xpid" 2>/dev/null
  xpid=""
  [ "$rc" -eq 143 ] || fail "the window ended with status $rc"

  # The x keys on the game's clock (microseconds).
  awk '$1 == "key" && $3 == 120 { print $5 }' held.replay >times
  local count first gap low high
  count=$(wc -l <times)
  read -r first gap low high < <(awk 'NR == 1 { p = $1 } NR == 2 { f = $1 - p }
    NR > 2 { g = $1 - p; s += g; n++; if (lo == "" || g < lo) lo = g; if (g > hi) hi = g }
    { p = $1 } END { printf "%d %d %d %d\n", f / 1000, n ? s / n / 1000 : 0, lo / 1000, hi / 1000 }' times)
  echo "desktop repeat after $1 ms every $2 ms; held 2 s: $count keys, the first repeat after $first ms," \
    "then every $gap ms on average ($low to $high)"
  # The hold is the 2 s between xdotool's press and release as the program sees them: on a busy machine the
  # release may reach it a repeat late (the desktop's own rates would give about 100, or 5).
  [ "$count" -ge 17 ] && [ "$count" -le 20 ] || fail "a key held for 2 s gave $count keystrokes, not about 18"
  [ "$first" -ge 470 ] && [ "$first" -le 560 ] || fail "the first repeat came after $first ms, not about 500"
  [ "$gap" -ge 88 ] && [ "$gap" -le 96 ] || fail "the repeats came $gap ms apart, not about 92"
  [ "$low" -ge 60 ] && [ "$high" -le 130 ] || fail "the repeats came between $low and $high ms apart"

  # The recording replays headless to the same end: the name typed by the held key.
  mkdir replay && (cd replay && "$zelmor" --headless --replay ../held.replay --dump out 2>"$work/stderr") ||
    fail "the headless replay failed"
  grep -q '"PlayerName": "Xxxxxxxxxxxxxxx"' replay/out/state.json ||
    fail "the replay's name is not the held key's: $(grep PlayerName replay/out/state.json)"
  grep -q '"end": "keys-exhausted"' replay/out/state.json || fail "the replay did not stop where the window was closed"
}

held_for_two_seconds 200 20
held_for_two_seconds 1000 250
echo "key repeat test passed"
