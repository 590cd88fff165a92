#!/usr/bin/env bash
# A headless game with a new best score, played by the Windows program under wine and by the Linux
# program from the same table and keys: the high-score file and every dump must be the same bytes.
#   WINEPREFIX=DIR tools/win64/same_as_linux.sh WINDOWS_ZELMOR LINUX_ZELMOR
set -u
windows=$(readlink -f "$1")
linux=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
keys='wait:2500 Space wait:700 "Bob" Enter wait:300 "3" Enter "Y" Enter wait:1500 Up wait:900 Left wait:600 Down
      wait:1200 Right wait:800 Esc wait:500 "N" wait:2000 Space'
for side in linux windows; do
  mkdir "$work/$side"
  # A table of the player's, with a name beyond ASCII (code page 437's e acute).
  printf 'Old\r\n 1.0000000000E+01\r\nZ\x82\r\n 7.5000000000E+00\r\n' >"$work/$side/zelmrec.dta"
  program=$linux; [ $side = windows ] && program=$windows
  (cd "$work/$side" && timeout 300 "$program" --headless --keys "$keys" --until 120000 --dump out 2>err.txt) ||
    { echo "FAIL: the $side game ended with status $?: $(cat "$work/$side/err.txt")"; status=1; }
done
head -c 5 "$work/linux/zelmrec.dta" | grep -q '^Bob' || { echo "FAIL: the game saved no new best score"; status=1; }
for f in zelmrec.dta out/state.json out/framebuffer.bin out/textbuffer.bin out/speaker.tsv out/screen.png out/speaker.wav; do
  cmp -s "$work/linux/$f" "$work/windows/$f" || { echo "FAIL: $f written on Windows differs from Linux's"; status=1; }
done
[ $status -eq 0 ] && echo "the high-score file and the dumps written on Windows are Linux's, byte for byte"
exit $status
