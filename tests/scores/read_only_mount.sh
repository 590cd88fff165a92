#!/usr/bin/env bash
# A game folder on a read-only mount with the high-score file itself bind-mounted writable: no new file can
# be made beside the table, so a new best score is written into the file itself and kept (exit status 0).
# Needs root and a mount namespace of its own (unshare -m); says so and passes where the machine has none.
#   bash read_only_mount.sh ZELMOR SOURCE_DIR
set -u
zelmor=$(realpath "$1")
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "skipped: needs root and unshare -m to make a read-only mount"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/folder" "$work/game" "$work/table"
: >"$work/folder/zelmrec.dta"
printf 'Old\r\n 1.0000000000E+01\r\n' >"$work/table/zelmrec.dta"
keys='wait:2500 Space wait:700 "Bob" Enter wait:300 "3" Enter "Y" Enter wait:1500 Up wait:900 Left wait:600 Down
      wait:1200 Right wait:800 Esc wait:500 "N" wait:2000 Space'
unshare -m bash -c '
  set -e
  mount --bind "$1/folder" "$1/game"
  mount -o remount,bind,ro "$1/game"
  mount --bind "$1/table/zelmrec.dta" "$1/game/zelmrec.dta"
  cd "$1/game"
  if touch new 2>/dev/null; then echo "the mount is not read-only"; exit 9; fi
  "$2" --headless --keys "$3" --until 120000 2>"$1/err.txt"' _ "$work" "$zelmor" "$keys"
status=$?
[ $status -eq 0 ] || { echo "FAIL: the game ended with $status: $(cat "$work/err.txt" 2>/dev/null)"; exit 1; }
head -c 5 "$work/table/zelmrec.dta" | grep -q '^Bob' ||
  { echo "FAIL: the new best score was not kept: $(head -c 60 "$work/table/zelmrec.dta" | od -c | head -2)"; exit 1; }
echo "the table on a read-only mount took the new best score"
