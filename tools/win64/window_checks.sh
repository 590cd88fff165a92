#!/usr/bin/env bash
# The Windows program's window under wine, in a private Xvfb display, beside the Linux program's:
# - started from an empty folder it keeps the high-score file in %APPDATA%\zelmor (in the wine prefix);
# - the CPU it takes at the title (utime + stime of the program, and of the prefix's wineserver, which
#   does part of a Windows program's work under wine), the median of three runs of each, must stay
#   within twice the Linux window's (or two points of a core above it), measured the same way in the
#   same run.
#
#   WINEPREFIX=DIR tools/win64/window_checks.sh WINDOWS_ZELMOR LINUX_ZELMOR
#
# WINDOWS_ZELMOR runs the Windows program (build/windows/build/wine-bin/zelmor); needs Xvfb and xdotool.
set -u
windows=$(readlink -f "$1")
linux=$(readlink -f "$2")
: "${WINEPREFIX:?the wine prefix of this run}"
runs=3 warmup=3 span=5
ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
xpid="" zpid=""
cleanup() {
  [ -n "$zpid" ] && kill "$zpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

cpu_ticks() { [ -r "/proc/$1/stat" ] && sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }' || echo 0; }
# The program's ticks, and the wineserver's ($server) when there is one.
both_ticks() {
  local t
  t=$(cpu_ticks "$zpid")
  [ -n "$server" ] && t=$((t + $(cpu_ticks "$server")))
  echo "$t"
}

# The wineserver of this prefix: the one whose environment names it.
wineserver_pid() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = /usr/lib/wine/wineserver64 ] || continue
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "${p#/proc/}"; return; }
  done
}

start_display() {
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  disp=":$(head -1 "$work/display")"
  for _ in $(seq 50); do DISPLAY=$disp xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
}
stop_display() { kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; xpid=""; }

# Starts PROGRAM ARGS... in the display from $work/run and waits for its window; sets $zpid.
start_window() {
  rm -rf "$work/run" && mkdir "$work/run"
  (cd "$work/run" && DISPLAY=$disp SDL_AUDIODRIVER=dummy exec "$@" >/dev/null 2>"$work/stderr") &
  zpid=$!
  for _ in $(seq 300); do
    [ -n "$(DISPLAY=$disp xdotool search --name '^ZELMOR$' 2>/dev/null)" ] && return 0
    kill -0 "$zpid" 2>/dev/null || break
    sleep 0.1
  done
  echo "no window appeared for $1: $(tail -5 "$work/stderr")"
  return 1
}
end_window() {
  DISPLAY=$disp xdotool key Escape 2>/dev/null
  for _ in $(seq 100); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.1; done
  kill "$zpid" 2>/dev/null
  wait "$zpid" 2>/dev/null
  zpid=""
}

start_display
# The data folder: nothing in the folder it was started in, the file in %APPDATA%\zelmor.
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/zelmor
if start_window "$windows"; then
  sleep 2
  end_window
  found=$(ls "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/zelmor/zelmrec.dta 2>/dev/null | head -1)
  [ -s "$found" ] && echo "the Windows window keeps zelmrec.dta in %APPDATA%\\zelmor" ||
    fail "zelmrec.dta is not in %APPDATA%\\zelmor"
  [ -z "$(ls -A "$work/run")" ] || fail "files left in the folder it was started in: $(ls "$work/run")"
else
  fail "the Windows window did not open"
fi

# A start-up error with no console to show it in (a window started from Explorer or a shortcut, as wine's
# start starts it: no console, no standard streams) is shown in a message box, and the program waits for
# its OK.
exe=$(sed -n "s/^exec '[^']*' '\([^']*\.exe\)'.*/\1/p" "$windows")
(cd "$work" && DISPLAY=$disp WINEDEBUG=-all timeout 120 wine start /wait /unix "$exe" --no-such-option >/dev/null 2>&1) &
boxed=$!
box=""
for _ in $(seq 300); do
  box=$(DISPLAY=$disp xdotool search --name '^ZELMOR$' 2>/dev/null | head -1)
  [ -n "$box" ] && break
  kill -0 "$boxed" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$box" ]; then
  DISPLAY=$disp import -window "$box" "$work/box.png" 2>/dev/null
  read -r bw bh <<<"$(DISPLAY=$disp xdotool getwindowgeometry --shell "$box" | awk -F= '$1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 } END { print w, h }')"
  echo "a bad option with no console: a message box of ${bw}x$bh"
  [ "${bh:-0}" -lt 300 ] || fail "the window named ZELMOR after a bad option is ${bw}x$bh, not a message box"
  DISPLAY=$disp xdotool key --window "$box" Return 2>/dev/null
  for _ in $(seq 100); do kill -0 "$boxed" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$boxed" 2>/dev/null && fail "the program did not end after the message box's OK"
else
  fail "a bad option with no console showed no message box"
fi
kill "$boxed" 2>/dev/null
wait "$boxed" 2>/dev/null

# The CPU at the title, the two programs taking turns.
declare -A cpu
for run in $(seq $runs); do
  for side in linux windows; do
    program=$linux; [ $side = windows ] && program=$windows
    start_window "$program" --data-dir . || { fail "the $side window did not open"; continue; }
    sleep "$warmup"
    server=""; [ $side = windows ] && server=$(wineserver_pid)
    c0=$(both_ticks)
    t0=$(date +%s.%N)
    sleep "$span"
    c1=$(both_ticks)
    t1=$(date +%s.%N)
    kill -0 "$zpid" 2>/dev/null || fail "the $side window ended at the title"
    end_window
    pct=$(awk -v c=$((c1 - c0)) -v hz="$ticks" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", 100 * c / hz / (b - a) }')
    echo "title, $side run $run: cpu $pct % of a core${server:+ (with the wineserver)}"
    cpu[$side]+="$pct "
  done
done
stop_display

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : "" }'; }
l=$(echo "${cpu[linux]:-}" | median)
w=$(echo "${cpu[windows]:-}" | median)
if [ -n "$l" ] && [ -n "$w" ]; then
  echo "CPU at the title: Windows under wine $w %, Linux $l % of a core (medians of $runs runs)"
  # Twice the Linux window's, or two points of a core more: at a percent or two both are near idle, and
  # their ratio moves with the machine's load from run to run (what it catches is a renderer drawn by
  # the CPU, which takes tens of percent).
  awk -v w="$w" -v l="$l" 'BEGIN { exit !(w <= 2 * l || w <= l + 2) }' ||
    fail "the Windows window takes $w % of a core at the title, more than twice the Linux window's $l %"
fi
[ $status -eq 0 ] && echo "window checks passed"
exit $status
