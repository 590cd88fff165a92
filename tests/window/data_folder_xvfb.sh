#!/usr/bin/env bash
# Where the window keeps the high-score file and the screenshots: --data-dir; else the current folder
# when it already holds a zelmrec.dta; else $XDG_DATA_HOME/zelmor, or ~/.local/share/zelmor, made on first
# use. A data folder that cannot be made ends the run before any window opens.
#   bash data_folder_xvfb.sh ZELMOR SOURCE_DIR
set -u
zelmor=$1
src=$2
source "$src/tests/window/xvfb.bash"
need_tools Xvfb xdotool import convert compare
start_xvfb 1280x1024

mkdir -p "$work/home" "$work/game" "$work/docs"
export HOME=$work/home
cd "$work/docs" || exit 1

# Started elsewhere (the desktop starts it in the home folder): ~/.local/share/zelmor is made, the file
# and an Alt+S screenshot go there, nothing lands in the folder it was started in.
unset XDG_DATA_HOME
start_zelmor --scale 1
title_shown
press alt+s
for _ in $(seq 30); do [ -e "$HOME/.local/share/zelmor/zelmor-001.png" ] && break; sleep 0.1; done
escape_title
[ -s "$HOME/.local/share/zelmor/zelmrec.dta" ] || fail "zelmrec.dta is not in ~/.local/share/zelmor"
[ -s "$HOME/.local/share/zelmor/zelmor-001.png" ] || fail "the screenshot is not in ~/.local/share/zelmor"
[ -z "$(ls -A "$work/docs")" ] || fail "files left in the folder it was started in: $(ls "$work/docs")"

# XDG_DATA_HOME set: there.
XDG_DATA_HOME=$work/xdg start_zelmor --scale 1
escape_title
[ -s "$work/xdg/zelmor/zelmrec.dta" ] || fail "zelmrec.dta is not in \$XDG_DATA_HOME/zelmor"

# A game folder that holds a zelmrec.dta keeps it, as on DOS: the table the player had is the one shown.
printf 'Ann\r\n9990\r\nBob\r\n900\r\nCid\r\n800\r\nDee\r\n700\r\nEve\r\n600\r\nFay\r\n500\r\nGus\r\n400\r\n' >"$work/game/zelmrec.dta"
cp "$work/game/zelmrec.dta" "$work/game.orig"
cd "$work/game" || exit 1
XDG_DATA_HOME=$work/xdg2 start_zelmor --scale 1
escape_title
[ ! -e "$work/xdg2" ] || fail "a game folder with its zelmrec.dta still made \$XDG_DATA_HOME/zelmor"
cmp -s "$work/game/zelmrec.dta" "$work/game.orig" || fail "the game folder's zelmrec.dta changed"

# --data-dir wins over both, and is made when missing.
start_zelmor --scale 1 --data-dir "$work/chosen/folder"
escape_title
[ -s "$work/chosen/folder/zelmrec.dta" ] || fail "zelmrec.dta is not in the --data-dir folder"

# One that cannot be made: status 2, the reason, no window.
touch "$work/plain"
DISPLAY=$disp "$zelmor" --data-dir "$work/plain/sub" >/dev/null 2>"$work/stderr"
status=$?
[ "$status" = 2 ] || fail "status $status for a data folder that cannot be made"
grep -q "cannot make the data folder $work/plain/sub" "$work/stderr" || fail "the reason is not given"
echo "data folder rules hold"
