#!/usr/bin/env bash
# A game played in a real (virtual) X window with real key events and recorded there replays headless,
# on the virtual clock, to the same end state byte for byte every time; the window shows the recording
# again at its own pace (also from its link), ignoring the keys typed meanwhile, and Escape stops it.
#   bash window_recording.sh ZELMOR SOURCE_DIR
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
# The player's own settings and files stay out of it.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
status=0
fail() {
  echo "FAIL: $*"
  for f in stderr; do [ -s "$work/$f" ] && { echo "--- $f:"; tail -20 "$work/$f"; }; done
  status=1
}
export LSAN_OPTIONS="suppressions=$src/tests/window/lsan.supp:print_suppressions=0"
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0

# The server picks a free display number itself and says which, so runs at the same time never clash.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
disp=":$(head -1 "$work/display" 2>/dev/null)"
[ "$disp" != ":" ] || { echo "FAIL: Xvfb did not say which display it took"; exit 1; }
for _ in $(seq 50); do
  DISPLAY=$disp xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
cd "$work" || exit 1
source "$src/tests/window/screens.bash"
headless_screen title ""
headless_screen sign-in Space 10000
headless_screen play 'Space wait:10000 "Win" Enter "4" Enter "Y" Enter' 1500

# Waits for the window of $zpid; sets $window.
find_window() {
  window=""
  for _ in $(seq 300); do
    window=$(DISPLAY=$disp xdotool search --name '^ZELMOR$' 2>/dev/null | head -1)
    [ -n "$window" ] && return 0
    kill -0 "$zpid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
key() { DISPLAY=$disp xdotool key --window "$window" --delay 40 "$@" 2>/dev/null || DISPLAY=$disp xdotool key "$@"; }
type_text() { DISPLAY=$disp xdotool type --window "$window" --delay 60 "$1" 2>/dev/null || DISPLAY=$disp xdotool type "$1"; }
# Ends the program by closing its window, as a player would; sets $rc.
close_and_wait() {
  kill -TERM "$zpid" 2>/dev/null  # ends the window as closing it does, with status 143
  for _ in $(seq 300); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.1; done
  wait "$zpid"
  rc=$?
  zpid=""
}

# Record: through the title, the calibration, the sign-in, a little steering and the end-of-game menu,
# then close.
mkdir play && cd play || exit 1
DISPLAY=$disp "$zelmor" --scale 1 --mute --data-dir . --record ../window.replay >stdout 2>../stderr &
zpid=$!
find_window || fail "no window appeared"
wait_screen title
key space
wait_screen sign-in  # after the speed calibration: 64 waits of 100 ms
type_text "Win"
key Return
type_text "4"
key Return
type_text "Y"
key Return
wait_screen play
key Up
sleep 0.8
key Left
sleep 0.7
key Down
sleep 1
key Escape
sleep 1
close_and_wait
cd .. || exit 1
[ "$rc" -eq 143 ] || fail "the recorded window ended with status $rc"
grep -q '^end window-closed ' window.replay || fail "the recording does not end with the window closed: $(tail -2 window.replay)"
[ "$(grep -c '^key ' window.replay)" -ge 12 ] || fail "the recording holds too few keys: $(grep -c '^key ' window.replay)"
grep -q '^seed 0 clock$' window.replay || fail "the window's seed is not from the clock"
grep -q '^randomize ' window.replay || fail "the seed the window took from the clock is not recorded"
grep -q '^timer ' window.replay || fail "the timer readings are not recorded"

# Replayed headless, twice: the same bytes both times, the name typed in the window in the state.
for n in 1 2; do
  mkdir "run$n" && (cd "run$n" && "$zelmor" --headless --replay ../window.replay --dump ../out$n 2>../stderr) ||
    fail "headless replay $n failed"
done
for f in state.json framebuffer.bin textbuffer.bin screen.png; do
  cmp -s "out1/$f" "out2/$f" || fail "$f differs between two headless replays of the window's recording"
done
grep -q '"PlayerName": "Win"' out1/state.json || fail "the replay did not sign in as the window's player did"
grep -q '"end": "keys-exhausted"' out1/state.json || fail "the replay did not stop where the window was closed"

# The window shows the replay again, from the game's link, at about its own pace, whatever is typed
# meanwhile, and ends with it.
last_key=$(awk '/^key /{t=$5} END{print int(t/1000000)}' window.replay)
link=$("$zelmor" --share window.replay) || fail "no link of the window's recording"
start=$(date +%s)
mkdir again && cd again || exit 1
DISPLAY=$disp "$zelmor" --scale 1 --mute --data-dir . --replay "$link" >stdout 2>../stderr &
zpid=$!
find_window || fail "no window appeared for the replay"
sleep 1
key Right Right Up
for _ in $(seq 900); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$zpid" 2>/dev/null && fail "the window's replay did not end by itself"
wait "$zpid"
rc=$?
zpid=""
cd .. || exit 1
took=$(($(date +%s) - start))
[ "$rc" -eq 0 ] || fail "the window's replay ended with status $rc"
# About: a machine busier when recording than when replaying made the recorded waits late.
[ $((took * 2)) -ge "$last_key" ] || fail "the window's replay took $took s, not about the recording's $last_key s"

# Escape stops a replay in the window.
cd again || exit 1
DISPLAY=$disp "$zelmor" --scale 1 --mute --data-dir . --replay ../window.replay >stdout 2>../stderr &
zpid=$!
find_window || fail "no window appeared for the second replay"
sleep 1
key Escape
for _ in $(seq 200); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$zpid" 2>/dev/null && fail "Escape did not stop the window's replay"
cd .. || exit 1
[ $status -eq 0 ] && echo "window recording test passed"
exit $status
