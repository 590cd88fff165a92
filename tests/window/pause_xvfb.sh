#!/usr/bin/env bash
# The pause while away, with a real window manager and real focus changes: a rejected speed at sign-in
# shows its message for 800 ms, the first 300 ms with a tone. The focus goes to another window at once:
# the title says "paused", the message stays up however long the window is away, and the tone breaks
# off and sounds its remaining time when the window has the focus again; then the message goes, and the
# keys typed afterwards finish the form and start play. Away in the middle of the speed calibration, its
# clock face stands still and the interval timer leaves the time away out of what it measures. With
# --no-pause the message goes while away. Minimising pauses as well.
#   bash pause_xvfb.sh ZELMOR SOURCE_DIR
set -u
zelmor=$1
src=$2
for tool in Xvfb xdotool import convert openbox xmessage python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (apt-get install -y xvfb xdotool imagemagick openbox x11-utils)"
    exit 0
  fi
done

work=$(mktemp -d)
pids=()
zpid=""
cleanup() {
  [ -n "$zpid" ] && kill "$zpid" 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${KEEP:-}" ] && cp -r "$work" "$KEEP"  # KEEP=DIR keeps the screenshots and the sound for a look
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$work/stderr" ] && { echo "--- stderr:"; tail -20 "$work/stderr"; }
  exit 1
}
export LSAN_OPTIONS="suppressions=$src/tests/window/lsan.supp:print_suppressions=0"
export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
# The player's own settings and files stay out of it.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

# The server picks a free display number itself and says which, so runs at the same time never clash.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
disp=":$(head -1 "$work/display" 2>/dev/null)"
export DISPLAY=$disp
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $disp"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
xmessage -geometry 200x80+0+0 elsewhere >/dev/null 2>&1 &
pids+=($!)
other=""
for _ in $(seq 50); do
  other=$(xdotool search --onlyvisible --class xmessage 2>/dev/null | head -1)
  [ -n "$other" ] && break
  sleep 0.1
done
[ -n "$other" ] || fail "the other window did not appear"

# The sign-in form as the headless backend draws it: the window shows the same pixels at scale 1 with
# square pixels. Its name question (row 9, columns 21-43) tells the form from the title screen.
(cd "$work" && "$zelmor" --headless --keys 'Space' --linger 60000 --dump ref >/dev/null) ||
  fail "the headless reference run"
convert "$work/ref/screen.png" -crop 184x14+160+112 +repage "$work/ref-question.png"
# And the name "bob" typed into it (row 9 from column 46).
(cd "$work" && "$zelmor" --headless --keys 'Space "bob" Enter' --linger 60000 --dump ref-bob >/dev/null) ||
  fail "the headless reference run with a name"
convert "$work/ref-bob/screen.png" -crop 120x14+360+112 +repage "$work/ref-name.png"
# The title, to wait for (screens.bash).
source "$src/tests/window/screens.bash"
headless_screen title ""

# Pixels of one colour in a part of a picture (WxH+X+Y).
count() {
  convert "$1" -crop "$2" +repage -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:round(mean*w*h)]' info:
}
shot() { import -window "$window" "$work/$1.png" 2>/dev/null || fail "no screenshot $1"; }
same() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" = "0" ]; }
title() { xdotool getwindowname "$window" 2>/dev/null; }
wait_title() {
  for _ in $(seq 100); do [ "$(title)" = "$1" ] && return 0; sleep 0.05; done
  fail "the window's title is '$(title)', not '$1' ($2)"
}
wait_active() {
  for _ in $(seq 100); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0; sleep 0.05; done
  fail "the window manager did not activate window $1 ($2)"
}
message_up() { [ "$(count "$work/$1.png" 168x14+392+154 '#FFFF55')" -gt 100 ]; }

# The game in its window at scale 1, sound to $work/audio.raw, with the focus: sets $zpid and $window.
start_game() {
  (cd "$work" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" exec "$zelmor" --scale 1 --seed 7 --data-dir "$work" "$@" \
    >"$work/stdout" 2>"$work/stderr") &
  zpid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^ZELMOR$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window named ZELMOR appeared"
  xdotool windowactivate --sync "$window" 2>/dev/null
}

# One game up to the sign-in form, the name typed with the window's hotkeys in between. $@: options.
sign_in_with_hotkeys() {
  rm -f "$work/audio.raw" "$work/zelmrec.dta" "$work"/zelmor-*.png
  start_game --square-pixels "$@"
  wait_screen title
  xdotool key --delay 30 space
  if [ -n "${away_in_calibration:-}" ]; then
    # Away in the middle of the speed calibration: its clock face stands still, and its 64 waits of 100 ms
    # and the interval timer that measures them both leave the time away out (the recording says what the
    # timer read).
    sleep 1.5
    xdotool windowactivate "$other" 2>/dev/null
    wait_title "$away_title" "in the calibration, after the focus went to another window"
    shot calib0
    sleep 4
    shot calib1
    same calib0 calib1 || fail "the calibration's clock face turned while away"
    xdotool windowactivate --sync "$window" 2>/dev/null
    wait_title "ZELMOR" "in the calibration, after the focus came back"
  fi
  for _ in $(seq 150); do
    shot form
    convert "$work/form.png" -crop 184x14+160+112 +repage "$work/question.png"
    [ "$(compare -metric AE "$work/question.png" "$work/ref-question.png" null: 2>&1)" = "0" ] && break
    sleep 0.2
  done
  [ "$(compare -metric AE "$work/question.png" "$work/ref-question.png" null: 2>&1)" = "0" ] || fail "no sign-in form"
  sleep 1
  # The window's hotkeys in the middle of the name reach the game as nothing: fullscreen and back, a
  # screenshot, away and back; the name is still "bob", ended by the one Return.
  xdotool type --delay 60 bo
  xdotool key --delay 30 alt+Return
  sleep 1
  xdotool key --delay 30 alt+Return
  sleep 1
  xdotool key --delay 30 alt+s
  # Away and back with the window manager's Alt+Tab: neither the Alt held on return nor the Tab is typed.
  xdotool key --delay 30 alt+Tab
  wait_active "$other" "after Alt+Tab"
  wait_title "$away_title" "after Alt+Tab"
  xdotool key --delay 30 alt+Tab
  wait_active "$window" "after Alt+Tab back"
  wait_title "ZELMOR" "after Alt+Tab back"
  xdotool type --delay 60 b
  xdotool key --delay 30 Return
  for _ in $(seq 300); do
    shot name
    convert "$work/name.png" -crop 120x14+360+112 +repage "$work/name-crop.png"
    [ "$(compare -metric AE "$work/name-crop.png" "$work/ref-name.png" null: 2>&1)" = "0" ] && break
    sleep 0.2
  done
  [ "$(compare -metric AE "$work/name-crop.png" "$work/ref-name.png" null: 2>&1)" = "0" ] ||
    fail "the name is not 'bob' after the hotkeys"
  [ -f "$work/zelmor-001.png" ] || fail "Alt+S saved no screenshot"
}

# A rejected speed, and the focus away as soon as its message is up; on a busy machine the message may
# already be gone again when the focus has moved, and then the window comes back and the speed is
# rejected once more. Returns 0 with the window away and the message up, 1 when that never came about.
reject_and_go_away() {
  for attempt in 1 2 3 4 5; do
    sleep 0.5
    xdotool type --delay 60 x
    xdotool key --delay 30 Return
    for _ in $(seq 20); do
      shot up
      [ -n "${TRACE:-}" ] && echo "$(date +%T.%N) $(count "$work/up.png" 168x14+392+154 "#FFFF55")"
      message_up up && break
      sleep 0.02
    done
    message_up up || { echo "attempt $attempt: the message was not seen"; sleep 1; continue; }
    xdotool windowactivate "$other" 2>/dev/null
    wait_title "${1:-ZELMOR (paused)}" "after the focus went to another window"
    shot away0
    message_up away0 && return 0
    echo "attempt $attempt: the message went before the focus did"
    xdotool windowactivate --sync "$window" 2>/dev/null
    wait_title "ZELMOR" "after the focus came back"
    sleep 1
  done
  return 1
}

# Sound of the run so far, as runs of the tone: "start-ms length-ms" per line (gaps under 20 ms joined).
tones() {
  python3 - "$work/audio.raw" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
s = struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])
rate, runs, start, last = 44100, [], None, None
for i, v in enumerate(s):
    if abs(v) > 300:
        if start is None or i - last > rate * 0.02:
            if start is not None: runs.append((start, last))
            start = i
        last = i
if start is not None: runs.append((start, last))
for a, b in runs: print(round(a * 1000 / rate), round((b - a) * 1000 / rate))
EOF
}

# --- Paused: the message stays up while away, and the tone breaks off.
away_title="ZELMOR (paused)"
away_in_calibration=1 sign_in_with_hotkeys --record "$work/game.replay"
reject_and_go_away || fail "the focus never went away while the message was up"
sleep 2.5
shot away25
message_up away25 || fail "the message went while the window was away"
xdotool windowactivate --sync "$window" 2>/dev/null
wait_title "ZELMOR" "after the focus came back"
sleep 1.5
shot back
message_up back && fail "the message is still up 1.5 s after the window came back"
# The tone: when the focus went within its 300 ms, they come in two parts with the time away between them
# and no sound in that time; when it went later, the tone was whole and the time away silent.
tones >"$work/tones.txt"
tone_ok() {
  python3 - "$work/tones.txt" <<'EOF'
import sys
runs = [tuple(map(int, l.split())) for l in open(sys.argv[1])]
(a, la), (b, lb) = runs[-2], runs[-1]
gap = b - (a + la)
if lb >= 250:
    print(f"tone: {lb} ms, whole before the focus went")
    sys.exit(0 if lb <= 350 else 1)
print(f"tone: {la} ms, {gap} ms of silence while away, then {lb} ms")
sys.exit(0 if 250 <= la + lb <= 350 and gap >= 2000 else 1)
EOF
}
tone_ok || fail "the tone did not break off while away: $(tail -3 "$work/tones.txt" | tr '\n' ' ')"
# The keys typed now finish the form, and play starts: the red field fills the picture.
xdotool type --delay 60 5
xdotool key --delay 30 Return
xdotool type --delay 60 n
xdotool key --delay 30 Return
field=0
for _ in $(seq 50); do
  shot play
  field=$(count "$work/play.png" 560x290+40+31 '#AA0000')
  [ "$field" -gt 140000 ] && break
  sleep 0.2
done
[ "$field" -gt 140000 ] || fail "play did not start after the form was finished ($field red pixels)"
# In play: Left, and the focus away at once. While away the bouncing line and the marker, mostly caught in
# the middle of its run, stand still; back, the line moves on and the marker runs on along the bottom band
# (yellow there, white XOR blue) to its left end: the key typed just before the focus went keeps its
# effect. Up, typed after, moves the marker off that end.
sleep 1
xdotool key --delay 30 Left
xdotool windowactivate "$other" 2>/dev/null
wait_title "ZELMOR (paused)" "in play, after the focus went to another window"
shot still0
sleep 1
shot still1
same still0 still1 || fail "the picture changed while away"
[ "$(count "$work/still1.png" 9x5+20+325 '#FFFF55')" -eq 0 ] &&
  echo "the marker was on its way left when the window went away"
xdotool windowactivate --sync "$window" 2>/dev/null
wait_title "ZELMOR" "in play, after the focus came back"
shot moving0
sleep 0.5
shot moving1
same moving0 moving1 && fail "the line stands still after the window came back"
at_end=""
for _ in $(seq 50); do
  shot marker
  [ "$(count "$work/marker.png" 9x5+20+325 '#FFFF55')" -gt 0 ] && { at_end=1; break; }
  sleep 0.1
done
[ -n "$at_end" ] || fail "the marker did not reach the bottom band's left end: the Left before the focus went was lost"
xdotool key --delay 30 Up
left=""
for _ in $(seq 20); do
  shot marker
  [ "$(count "$work/marker.png" 9x5+20+325 '#FFFF55')" -eq 0 ] && { left=1; break; }
  sleep 0.05
done
[ -n "$left" ] || fail "the marker did not leave the bottom band's left end after Up"
# Minimised, the game pauses too.
xdotool windowminimize --sync "$window" 2>/dev/null || xdotool windowminimize "$window"
wait_title "ZELMOR (paused)" "minimised"
xdotool windowactivate --sync "$window" 2>/dev/null
wait_title "ZELMOR" "restored"
kill "$zpid"; wait "$zpid" 2>/dev/null; zpid=""
# The calibration's two readings of the interval timer (after the two at start-up's measurement of its
# overhead, and the calibration's own two): 64 waits of 100 ms are 117 ticks of 18.2 a second, the 4 s
# away would have added 73 more.
ticks=$(awk '$1 == "timer" { t[++n] = $3 } END { if (n >= 6) print (t[6] - t[5] + 65536) % 65536 }' \
  "$work/game.replay")
echo "calibration: ${ticks:-no} ticks of the interval timer"
[ -n "$ticks" ] && [ "$ticks" -ge 110 ] && [ "$ticks" -le 150 ] ||
  fail "the calibration measured ${ticks:-no} ticks, not about 117, with the window away in the middle"

# --- Alt+Enter: fullscreen and back, the picture at 4:3 both times (this screen is 5:4, so fullscreen
# has bars above and below), and the game still takes its keys: Escape on the title ends it with 0.
start_game
sleep 3
# The picture's size in a screenshot: everything that is not the black of the bars.
picture() { convert "$1" -bordercolor black -border 1 -fuzz 2% -trim -format '%w %h' info:; }
aspect_43() { awk -v w="$1" -v h="$2" 'BEGIN { exit !(w > 0 && h > 0 && (w / h) > 1.32 && (w / h) < 1.35) }'; }
shot windowed
read -r w h <<<"$(picture "$work/windowed.png")"
aspect_43 "$w" "$h" || fail "the window's picture is ${w}x$h, not 4:3"
xdotool key --delay 30 alt+Return
sleep 1.5
import -window root "$work/full.png"
read -r fw fh <<<"$(picture "$work/full.png")"
echo "windowed ${w}x$h, fullscreen ${fw}x$fh"
[ "$fw" -ge 1270 ] && aspect_43 "$fw" "$fh" || fail "the fullscreen picture is ${fw}x$fh, not 4:3 across the screen"
xdotool key --delay 30 alt+Return
sleep 1.5
shot again
read -r w2 h2 <<<"$(picture "$work/again.png")"
[ "$w2 $h2" = "$w $h" ] || fail "back from fullscreen the picture is ${w2}x$h2, not ${w}x$h"
for _ in $(seq 10); do
  xdotool key --delay 30 Escape
  for _ in $(seq 10); do kill -0 "$zpid" 2>/dev/null || break 2; sleep 0.1; done
done
kill -0 "$zpid" 2>/dev/null && fail "Escape did not end the game after the fullscreen toggles"
wait "$zpid"
status=$?
zpid=""
[ "$status" -eq 0 ] || fail "exit status $status after Escape"

# --- With --no-pause the game runs on: the message goes while away.
away_title="ZELMOR"
sign_in_with_hotkeys --no-pause
reject_and_go_away ZELMOR || true
sleep 2.5
shot away25
[ "$(title)" = "ZELMOR" ] || fail "the title says '$(title)' with --no-pause"
message_up away25 && fail "with --no-pause the message stayed up while away"
kill "$zpid"; wait "$zpid" 2>/dev/null; zpid=""
echo "pause test passed"
