# Waiting for the window to show a screen (sourced, not a test itself): the screen a headless run of the
# same keys ends on is the one to wait for, compared with the window's picture brought to 640x350. A
# screen that is there differs in a few thousand pixels (the blinking, the cursor, the window's scaling),
# another in a hundred thousand.
#   source screens.bash; headless_screen sign-in Space 10000; ...; wait_screen sign-in
# Needs $zelmor, $work, $window, ImageMagick's import, convert and compare, and a fail function.

# A headless run of the keys $2 (lingering $3 ms after them, in a folder with the high-score file $4 if
# given) leaves the screen $1 in $work/screen-$1.png.
headless_screen() {
  local dir="$work/headless-$1"
  mkdir -p "$dir"
  [ -n "${4:-}" ] && cp "$4" "$dir/zelmrec.dta"
  (cd "$dir" && "$zelmor" --headless --keys "$2" ${3:+--linger "$3"} --dump dump >/dev/null 2>&1) ||
    fail "the headless run for the $1 screen failed"
  cp "$dir/dump/screen.png" "$work/screen-$1.png" || fail "the headless run for the $1 screen left no picture"
}

# Waits until the window shows the screen $1 (of headless_screen), at most $2 seconds (default 60: far more
# than any screen takes on a busy machine; the wait ends as soon as it is there).
wait_screen() {
  local deadline=$(($(date +%s) + ${2:-60})) differing="no picture"
  while [ "$(date +%s)" -lt "$deadline" ]; do
    if DISPLAY=${disp:-${DISPLAY:-}} import -window "$window" "$work/seen.png" 2>/dev/null; then
      differing=$(convert "$work/seen.png" -scale '640x350!' png:- |
                  compare -metric AE -fuzz 25% - "$work/screen-$1.png" null: 2>&1)
      differing=${differing%%[!0-9]*}
      [ -n "$differing" ] && [ "$differing" -lt 22400 ] && return 0
    fi
    sleep 0.1
  done
  fail "the window did not show the $1 screen (${differing} of 224000 pixels differ from the headless run's)"
}
