# The window tests' common ground (sourced, not a test itself): a private Xvfb display, the program on
# it, its window, keys typed into it, and how it ended.
#   source xvfb.bash; need_tools Xvfb xdotool; start_xvfb 1600x1200; start_zelmor --scale 1; ...
# Sets $work (a scratch folder, removed at the end; KEEP=DIR keeps a copy), $disp, $zpid, $window.
work=$(mktemp -d)
pids=()
zpid=""
cleanup() {
  [ -n "$zpid" ] && kill "$zpid" 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${KEEP:-}" ] && cp -r "$work" "$KEEP"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$work/stderr" ] && { echo "--- stderr:"; tail -20 "$work/stderr"; }
  exit 1
}
need_tools() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is missing (apt-get install -y xvfb xdotool imagemagick)"
      exit 0
    fi
  done
}
# SDL keeps a few allocations for the life of the process (lsan.supp); the virtual display has no
# graphics card, so the window paints with SDL's software renderer.
export LSAN_OPTIONS="suppressions=$src/tests/window/lsan.supp:print_suppressions=0"
export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
# The player's own settings and files stay out of it.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

# A display of the size WxH; the server picks a free number itself, so tests at the same time never clash.
start_xvfb() {
  # Emptied here: the server's own redirection is made in the background, maybe only after the first look
  # below, which would read the last server's number (a second display in one test, on a busy machine).
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1"x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  disp=":$(head -1 "$work/display" 2>/dev/null)"
  [ "$disp" != ":" ] || fail "Xvfb did not say which display it took"
  for _ in $(seq 50); do
    DISPLAY=$disp xdotool getdisplaygeometry >/dev/null 2>&1 && return
    sleep 0.1
  done
  fail "Xvfb did not start on $disp"
}

# Starts the program with the arguments given, in the current folder, standard error to $work/stderr,
# and waits for its window: sets $zpid and $window.
start_zelmor() {
  # A key that ended the last program can stay down in the server (its window went away between the
  # press and the release xdotool sends); the server would repeat it into the next window, and an
  # Escape ends that program at its title. Seen on a busy machine.
  DISPLAY=$disp xdotool keyup Escape Return 2>/dev/null
  DISPLAY=$disp "$zelmor" "$@" >"$work/stdout" 2>"$work/stderr" &
  zpid=$!
  window=""
  for _ in $(seq 100); do
    window=$(DISPLAY=$disp xdotool search --all --pid "$zpid" --name '^ZELMOR' 2>/dev/null | head -1)
    [ -n "$window" ] && return
    kill -0 "$zpid" 2>/dev/null || break
    sleep 0.1
  done
  fail "no window named ZELMOR appeared for: $*"
}

press() { DISPLAY=$disp xdotool key --window "$window" "$@" 2>/dev/null || DISPLAY=$disp xdotool key "$@"; }

# Waits up to $1 seconds for the program to end; sets $status (empty: still running).
wait_end() {
  status=""
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$zpid" 2>/dev/null; then
      wait "$zpid"
      status=$?
      zpid=""
      return
    fi
    sleep 0.1
  done
}

# Escape until the title menu takes it (a screen may still be rising); the program must end with 0.
escape_title() {
  for _ in $(seq 15); do
    press Escape
    wait_end 1
    [ -n "$status" ] && break
  done
  [ "$status" = 0 ] || fail "exit status '${status}' after Escape at the title"
}

# Waiting for a screen (screens.bash); title_shown waits for the title, revealed whole.
source "$src/tests/window/screens.bash"
title_shown() {
  [ -e "$work/screen-title.png" ] || headless_screen title ""
  wait_screen title
}

# The window's picture to $1 (a PNG).
shoot() { DISPLAY=$disp import -window "$window" "$1" 2>/dev/null || fail "no screenshot $1"; }
