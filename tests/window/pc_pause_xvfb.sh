#!/usr/bin/env bash
# The PC's Pause key in the window: in play it holds the game, its clock and the bouncing line, for as long
# as no key comes (two seconds here), and the title says so; the next key (Escape, which would open the
# end-of-game menu) only ends the pause. The recording of the run shows the game's clock standing still:
# two keys typed around the pause are the pause's time less apart on it than on the wall clock.
#   bash pc_pause_xvfb.sh ZELMOR SOURCE_DIR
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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display" 2>/dev/null)"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"
cd "$work" || exit 1

"$zelmor" --scale 1 --mute --data-dir . --record paused.replay >stdout 2>stderr &
zpid=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^ZELMOR$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window appeared"
key() { xdotool key --window "$window" --delay 40 "$@"; }
title() { xdotool getwindowname "$window" 2>/dev/null; }
wait_title() {
  for _ in $(seq 100); do [ "$(title)" = "$1" ] && return 0; sleep 0.05; done
  fail "the window's title is '$(title)', not '$1' ($2)"
}
shot() { import -window "$window" "$1.png" 2>/dev/null || fail "no screenshot $1"; }
differ() { [ "$(compare -metric AE "$1.png" "$2.png" null: 2>&1)" != "0" ]; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

source "$src/tests/window/screens.bash"
headless_screen title ""
headless_screen sign-in Space 10000
headless_screen play 'Space wait:10000 "Pat" Enter "4" Enter "n" Enter' 2000
wait_screen title
key space
wait_screen sign-in  # after the speed calibration
xdotool type --window "$window" --delay 60 "Pat"
key Return
xdotool type --window "$window" --delay 60 "4"
key Return
xdotool type --window "$window" --delay 60 "n"
key Return
wait_screen play
# A lower-case h does nothing in play: it only marks the time in the recording.
key h
before=$(now_ms)
sleep 0.3
key Pause
wait_title "ZELMOR (paused)" "after Pause"
paused_at=$(now_ms)
sleep 0.3
shot held1
sleep 2
shot held2
wait_title "ZELMOR (paused)" "two seconds later"
differ held1 held2 && fail "the bouncing line moved while the game was paused"
key Escape
ended_at=$(now_ms)
wait_title "ZELMOR" "after the key that ends the pause"
# The line moves on (it must within the minute, it would within a frame).
for _ in $(seq 300); do
  shot going
  differ held2 going && break
  sleep 0.2
done
differ held2 going || fail "the bouncing line did not move on after the pause"
key h
after=$(now_ms)
sleep 0.5
kill -TERM "$zpid" 2>/dev/null  # ends the window as closing it does, with status 143
for _ in $(seq 300); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.1; done
wait "$zpid"
rc=$?
zpid=""
[ "$rc" -eq 143 ] || fail "the window ended with status $rc"

grep -q '^key [0-9]* 27 ' paused.replay && fail "the Escape that ended the pause reached the game"
game=$(awk '$1 == "key" && $3 == 104 { t[n++] = $5 } END { if (n == 2) print int((t[1] - t[0]) / 1000) }' paused.replay)
[ -n "$game" ] || fail "the recording does not hold the two h keys"
wall=$((after - before))
away=$((ended_at - paused_at))
echo "between the two keys: $wall ms on the wall clock, $game ms on the game's, paused for at least $away ms"
[ "$game" -le $((wall - away + 150)) ] || fail "the game's clock ran on while paused ($game ms of $wall, $away paused)"
[ "$game" -ge $((wall - away - 800)) ] || fail "the game's clock lost more than the pause ($game ms of $wall, $away paused)"

# The recording replays headless to the same end: the pause left no trace in it.
mkdir replay && (cd replay && "$zelmor" --headless --replay ../paused.replay --dump out 2>../stderr) ||
  fail "the headless replay failed"
grep -q '"PlayerName": "Pat"' replay/out/state.json || fail "the replay did not sign in as the window did"
echo "pause test passed"
