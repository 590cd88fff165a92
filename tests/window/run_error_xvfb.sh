#!/usr/bin/env bash
# A run-time error in the window: the runtime's report stays on the screen with a line on what to do
# (the file and its folder), the window waits for a key, and then the program ends with the error's
# number; standard error has the report too. Closing the window ends it the same way.
#   bash run_error_xvfb.sh ZELMOR SOURCE_DIR
set -u
zelmor=$1
src=$2
source "$src/tests/window/xvfb.bash"
need_tools Xvfb xdotool import convert compare
start_xvfb 1280x1024

# A high-score table with a score that is not a number: run-time error 106 at the start.
mkdir -p "$work/data"
printf 'Ann\r\nlots\r\n' >"$work/data/zelmrec.dta"
cd "$work" || exit 1

# The share of the picture in the colour $2 (#RRGGBB) in screenshot $1.
share() { convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:mean]' info:; }

# The window's title names the error once its screen is up (within a minute on any machine).
error_shown() {
  for _ in $(seq 600); do
    DISPLAY=$disp xdotool search --name '^ZELMOR \(run-time error 106\)$' >/dev/null 2>&1 && return 0
    kill -0 "$zpid" 2>/dev/null || fail "the window closed after the error"
    sleep 0.1
  done
  fail "the title does not name the error"
}
start_zelmor --scale 1 --data-dir "$work/data"
error_shown
sleep 0.5  # the error screen stays: the window is still there half a second on
kill -0 "$zpid" 2>/dev/null || fail "the window closed at once after the error"
shoot "$work/error.png"
# The report in the runtime's light grey, the line under it in yellow.
report=$(share "$work/error.png" '#AAAAAA')
advice=$(share "$work/error.png" '#FFFF55')
echo "report: $report, advice: $advice"
awk -v r="$report" -v a="$advice" 'BEGIN { exit !(r > 0.002 && a > 0.004) }' || fail "the report or the line under it is not shown"
grep -q "run-time error 106: Invalid numeric format (file zelmrec.dta)" "$work/stderr" || fail "standard error lost the report"
press space
wait_end 5
[ "$status" = 106 ] || fail "exit status '$status' after the key, not 106"

# Closed by the window manager (Alt+F4 of openbox, as a close button does it), the same.
if command -v openbox >/dev/null; then
  DISPLAY=$disp openbox >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 600); do DISPLAY=$disp xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  start_zelmor --scale 1 --data-dir "$work/data"
  error_shown
  DISPLAY=$disp xdotool windowactivate --sync "$window" 2>/dev/null
  DISPLAY=$disp xdotool key alt+F4
  wait_end 5
  [ "$status" = 106 ] || fail "exit status '$status' after closing the window, not 106"
fi
# SIGTERM and SIGINT end the error's screen at once, as everywhere else, with 128 + the signal's number;
# a FIFO under the table's name is named as one.
mkdir -p "$work/fifo"
mkfifo "$work/fifo/zelmrec.dta"
signals="TERM:143 INT:130"
[ "${ZELMOR_TEST_HOST:-}" = windows ] && { echo "skipped on Windows: SIGTERM and SIGINT"; signals=""; }
for signal in $signals; do
  start_zelmor --scale 1 --data-dir "$work/fifo"
  for _ in $(seq 100); do
    DISPLAY=$disp xdotool search --name '^ZELMOR \(run-time error 5\)$' >/dev/null && break
    sleep 0.1
  done
  kill -"${signal%:*}" "$zpid"
  wait_end 1
  [ "$status" = "${signal#*:}" ] || fail "exit status '$status' within a second of SIG${signal%:*} at the error's screen"
done
[ -p "$work/fifo/zelmrec.dta" ] || fail "the FIFO did not stay as it was"
echo "a run-time error is shown in the window"
