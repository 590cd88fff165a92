#!/usr/bin/env bash
# What a Windows player reads: the zip's MANUAL.txt and zelmor.exe --help under wine name the player's
# folder %APPDATA%\zelmor and none of Linux's (no XDG folder, no man page, no signal, no shell quoting);
# the zip's NOTICE.txt carries the notices of the mingw-w64 runtime's parts linked in.
#   WINEPREFIX=DIR tools/win64/player_texts.sh WINDOWS_ZELMOR ZIP
set -u
windows=$(readlink -f "$1")
zip=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
python3 - "$zip" "$work" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        base = name.rsplit("/", 1)[-1]
        if base in ("MANUAL.txt", "NOTICE.txt", "README.txt"):
            open(f"{sys.argv[2]}/{base}", "wb").write(z.read(name))
PY
(cd "$work" && timeout 120 "$windows" --help >help.txt 2>help-err.txt) || fail "zelmor.exe --help ended with status $?"
# A text names what it must and nothing of what it must not; $1 the file, then the lines to have, a
# lone "--", the lines never to have.
says() {
  local file=$1 text; shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do grep -qF -- "$1" "$work/$file" || fail "$file does not say '$1'"; shift; done
  shift
  for text in "$@"; do
    if grep -qF -- "$text" "$work/$file"; then fail "$file says '$text': $(grep -F -m1 -- "$text" "$work/$file")"; fi
  done
}
linux_words=(XDG .config .local/share '~/' /usr/share DISPLAY SIGTERM SIGINT 'man zelmor' docs/ "'Space")
says MANUAL.txt '%APPDATA%\zelmor' '%APPDATA%\zelmor\zelmor.conf' '"Space wait:500 \"bob\" Enter"' README.txt \
  -- "${linux_words[@]}"
says help.txt '%APPDATA%\zelmor' '%APPDATA%\zelmor\zelmor.conf' 'MANUAL.txt' '"Space wait:500 \"bob\" Enter"' \
  'Started from here, the window keeps its files in' -- "${linux_words[@]}"
says NOTICE.txt 'mingw-w64' 'License: ZPL-2.1' 'Lucent Technologies' 'David M. Gay' 'mingw_pformat.c' \
  'winpthreads' -- 
says README.txt '%APPDATA%\zelmor' -- 'beside zelmor.exe and the game keeps'
[ $status -eq 0 ] && echo "MANUAL.txt, --help, NOTICE.txt and README.txt speak to a Windows player"
exit $status
