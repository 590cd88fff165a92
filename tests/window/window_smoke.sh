#!/usr/bin/env bash
# The real program in a real (virtual) X window: the window opens and shows the title, a real Escape
# typed on the keyboard ends the program with status 0; without a display the program says why and
# still ends in good order.
#   bash window_smoke.sh ZELMOR SOURCE_DIR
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
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in stdout stderr; do [ -s "$work/$f" ] && { echo "--- $f:"; tail -20 "$work/$f"; }; done
  exit 1
}
# SDL keeps a few allocations for the life of the process (see lsan.supp). The virtual display has no
# graphics card: paint with SDL's software renderer, without OpenGL behind the window's surface.
export LSAN_OPTIONS="suppressions=$src/tests/window/lsan.supp:print_suppressions=0"
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
# The player's own settings and files stay out of it.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

# The server picks a free display number itself and says which, so tests that start their own servers
# at the same time never take the same one.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
disp=":$(head -1 "$work/display" 2>/dev/null)"
[ "$disp" != ":" ] || fail "Xvfb did not say which display it took"
for _ in $(seq 50); do
  DISPLAY=$disp xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
DISPLAY=$disp xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $disp"

# The window of the program started as $zpid appears, the title rises for a while, and then it is on
# the screen: sets $window, or fails with the words given.
window_shows_title() {
  window=""
  for _ in $(seq 300); do  # up to 30 s: a loaded machine, or wine starting the Windows program
    window=$(DISPLAY=$disp xdotool search --name '^ZELMOR$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$zpid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window named ZELMOR appeared$1"
  wait_screen title
  DISPLAY=$disp import -window "$window" "$work/shot.png" 2>/dev/null ||
    DISPLAY=$disp import -window root "$work/shot.png" || fail "no screenshot$1"
  mean=$(convert "$work/shot.png" -format '%[fx:mean]' info:)
  echo "screen brightness: $mean"
  awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }' || fail "the screen is black$1"
}

source "$src/tests/window/screens.bash"
headless_screen title ""
cd "$work" || exit 1
DISPLAY=$disp "$zelmor" --scale 1 >stdout 2>stderr &
zpid=$!
window_shows_title ""

# Escape on the title menu ends the program (sent again in case a screen was still rising).
for _ in $(seq 10); do
  DISPLAY=$disp xdotool key --window "$window" Escape 2>/dev/null || DISPLAY=$disp xdotool key Escape
  for _ in $(seq 10); do
    kill -0 "$zpid" 2>/dev/null || break 2
    sleep 0.1
  done
done
if kill -0 "$zpid" 2>/dev/null; then fail "still running after Escape"; fi
wait "$zpid"
status=$?
zpid=""
[ "$status" -eq 0 ] || fail "exit status $status after Escape"
# Standard output is no terminal here: the last text screen is not printed.
[ -s stdout ] && fail "printed on standard output: $(head -c 200 stdout)"

# SIGTERM and SIGINT end it as closing the window does, with the signal's conventional status and a line.
# (Windows has no such signals to send to a window program: its test runs leave them out.)
signals="TERM:143 INT:130"
[ "${ZELMOR_TEST_HOST:-}" = windows ] && { echo "skipped on Windows: SIGTERM and SIGINT"; signals=""; }
for sig in $signals; do
  DISPLAY=$disp "$zelmor" --scale 1 >stdout 2>stderr &
  zpid=$!
  window_shows_title " before SIG${sig%:*}"
  kill -s "${sig%:*}" "$zpid"
  for _ in $(seq 100); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$zpid" 2>/dev/null; then fail "still running 10 s after SIG${sig%:*}"; fi
  wait "$zpid"
  status=$?
  zpid=""
  [ "$status" -eq "${sig#*:}" ] || fail "exit status $status after SIG${sig%:*}, not ${sig#*:}"
  grep -q "^zelmor: stopped by SIG${sig%:*}$" stderr || fail "no line for SIG${sig%:*}: $(head -c 300 stderr)"
done

# No display at all: exit status 1 and the one line that says so. The sound is not looked for before there
# is a window (the ALSA library would complain of its missing device), nor do the display libraries SDL
# tries have their say (Wayland's on XDG_RUNTIME_DIR).
no_display_says_one_line() {
  status=$?
  grep -q "cannot open a window: .* (try --headless)" stderr || fail "$1: no message about the window"
  [ "$(wc -l <stderr)" -eq 1 ] || fail "$1: standard error says more than one line: $(head -c 600 stderr)"
  [ "$status" -eq 1 ] || fail "exit status $status $1"
}
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=alsa AUDIODEV=no-such-device \
  timeout 20 "$zelmor" >stdout 2>stderr
no_display_says_one_line "without a display"

# Nor when SDL would fall back on its own to a driver that shows nothing.
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER SDL_AUDIODRIVER=alsa AUDIODEV=no-such-device \
  timeout 20 "$zelmor" >stdout 2>stderr
no_display_says_one_line "without a display or a driver named"

# Options it does not know end it with status 2 before any window opens.
DISPLAY=$disp "$zelmor" --no-such-option >stdout 2>stderr
status=$?
[ "$status" -eq 2 ] || fail "exit status $status for an unknown option"
grep -q "no-such-option" stderr || fail "the unknown option is not named"
# Left to choose its own renderer on this card-less display, the window notices that OpenGL would be drawn
# by the CPU and paints with SDL's software renderer instead; the picture must come out all the same.
# (Not under the sanitizers: the OpenGL driver it tries first leaks in ways no suppression can name.)
if ! ldd "$zelmor" | grep -q libasan; then
  env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION DISPLAY=$disp "$zelmor" --scale 1 >stdout 2>stderr &
  zpid=$!
  window_shows_title " with the renderer of its own choice"
  # Without a graphics device it paints its own surface: no OpenGL driver is ever loaded, nor its threads.
  if [ ! -e /dev/dri ] && ! ls /dev/nvidia[0-9]* >/dev/null 2>&1; then
    grep -Eq 'lib(GL|GLX|EGL|gallium|LLVM)' "/proc/$zpid/maps" && fail "an OpenGL driver was loaded"
    threads=$(awk '$1 == "Threads:" { print $2 }' "/proc/$zpid/status")
    if [ "${ZELMOR_TEST_HOST:-}" = windows ]; then
      echo "skipped on Windows: the count of threads (wine runs threads of its own)"
    else
      [ "$threads" -le 3 ] || fail "$threads threads, not the program's two and the sound's"
    fi
  fi
  kill "$zpid"; wait "$zpid" 2>/dev/null; zpid=""
fi
echo "window smoke test passed"
