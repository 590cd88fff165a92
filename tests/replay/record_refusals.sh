#!/usr/bin/env bash
# --record onto what cannot keep a recording: a FIFO (it would wait for a reader before the game starts)
# and a folder are refused at once and left as they are; a full disk is said before the game starts and
# leaves no file (a small tmpfs, filled, in a mount namespace of its own: root and unshare -m, skipped
# where the machine has none).
#   bash record_refusals.sh ZELMOR SOURCE_DIR
set -u
zelmor=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
cd "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }
record() { timeout 20 "$zelmor" --headless --keys 'wait:500 Esc' --until 60000 --record "$1" 2>"$work/err.txt"; }

mkfifo fifo
record fifo
rc=$?
[ $rc -eq 2 ] || fail "--record onto a FIFO gave exit status $rc (124: it hung), not 2"
grep -q "cannot write the recording fifo: it is no ordinary file" err.txt || fail "the FIFO's refusal says: $(cat err.txt)"
[ -p fifo ] || fail "the FIFO did not stay"
mkdir folder
record folder
rc=$?
[ $rc -eq 2 ] && grep -q "it is a folder" err.txt || fail "--record onto a folder: status $rc, $(cat err.txt)"
[ -d folder ] || fail "the folder did not stay"

if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "skipped: the full disk needs root and unshare -m"
  exit $status
fi
mkdir small
export -f record
export zelmor work
unshare -m bash -c '
  mount -t tmpfs -o size=64k zelmor-test "$1/small" || exit 9
  head -c 65536 /dev/zero >"$1/small/filler" 2>/dev/null
  record "$1/small/game.replay"
  rc=$?
  ls "$1/small" >"$1/left.txt"
  exit $rc' _ "$work"
rc=$?
[ $rc -eq 2 ] || fail "--record onto a full disk gave exit status $rc, not 2: $(cat err.txt)"
grep -q "cannot write the recording .*game.replay: No space left on device" err.txt ||
  fail "the full disk is not said: $(cat err.txt)"
[ "$(cat left.txt)" = filler ] || fail "files were left on the full disk: $(cat left.txt)"
[ $status -eq 0 ] && echo "a FIFO, a folder and a full disk take no recording, and say so"
exit $status
