#!/usr/bin/env bash
# The real zelmor binary run headless: how it ends, its exit status, and the files a dump leaves.
# Only what any program gives is checked, so the game may change freely.
set -u
zelmor="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

"$zelmor" --headless --keys 'wait:200 Esc' --until 60000 --dump out >stdout.txt 2>stderr.txt
rc=$?
[ $rc -eq 0 ] || fail "a headless run gave exit status $rc: $(cat stderr.txt)"
for f in state.json framebuffer.bin textbuffer.bin screen.png speaker.tsv speaker.wav; do
  [ -s "out/$f" ] || fail "out/$f is missing or empty"
done
[ "$(stat -c %s out/framebuffer.bin 2>/dev/null)" = 224000 ] || fail "framebuffer.bin is not 640x350 bytes"
[ "$(stat -c %s out/textbuffer.bin 2>/dev/null)" = 4000 ] || fail "textbuffer.bin is not 4000 bytes"
grep -Eq '"end": "(halt|keys-exhausted|time-limit)"' out/state.json || fail "state.json has no end"
if command -v python3 >/dev/null; then
  python3 -c 'import json,sys; json.load(open(sys.argv[1]))' out/state.json || fail "state.json is not valid JSON"
fi

# The same arguments give the same dumps.
"$zelmor" --headless --keys 'wait:200 Esc' --until 60000 --dump again >/dev/null 2>&1
for f in state.json framebuffer.bin textbuffer.bin screen.png speaker.tsv speaker.wav; do
  cmp -s "out/$f" "again/$f" || fail "$f differs between two identical runs"
done

# An hour of the title menu's wait leaves small dumps, and its timeline is the reveal's tones to the
# microsecond: four silent steps of 30 ms, then 4 x k Hz for the steps k = 5 to 25, then silence.
"$zelmor" --headless --keys 'wait:3600000 Esc' --dump hour >/dev/null 2>&1
size=$(du -sb hour | cut -f1)
[ "$size" -lt 10000000 ] || fail "an hour's dumps take $size bytes"
expected=$(for k in $(seq 5 25); do printf '%d\t%d\n' $(((k - 1) * 30000)) $((4 * k)); done; printf '750000\t0\n')
[ "$(head -22 hour/speaker.tsv)" = "$expected" ] || fail "speaker.tsv does not start with the reveal's tones: $(head -3 hour/speaker.tsv)"
[ "$(stat -c %s hour/speaker.wav)" = $((44 + 2 * 44100 * 60)) ] || fail "speaker.wav is not the last minute"

# A bad script or option runs nothing and says why.
"$zelmor" --headless --keys '"a" Bogus' --dump bad >/dev/null 2>err.txt
rc=$?
[ $rc -eq 2 ] || fail "a bad key script gave exit status $rc, not 2"
grep -q 'line 1, column 5' err.txt || fail "the bad script's message does not say where: $(cat err.txt)"
[ ! -e bad ] || fail "a bad script still made the dump directory"
"$zelmor" --headless --no-such-option >/dev/null 2>&1
rc=$?
[ $rc -eq 2 ] || fail "an unknown option gave exit status $rc, not 2"

# The data folder: headless keeps the current one, whatever XDG_DATA_HOME says; --data-dir makes its
# folder and the game's file lands there, while the dumps stay named from where the run started.
mkdir data-rules && cd data-rules || exit 1
XDG_DATA_HOME=$PWD/xdg "$zelmor" --headless --keys 'wait:200 Esc' >/dev/null 2>&1
[ -f zelmrec.dta ] || fail "headless did not keep zelmrec.dta in the current folder"
[ ! -e xdg ] || fail "headless touched XDG_DATA_HOME"
"$zelmor" --headless --keys 'wait:200 Esc' --data-dir games/zelmor --dump out >/dev/null 2>&1
[ -f games/zelmor/zelmrec.dta ] || fail "--data-dir did not get zelmrec.dta"
[ -f out/state.json ] && [ ! -e games/zelmor/out ] || fail "--dump was named from the data folder"
touch plain-file
"$zelmor" --headless --keys 'Esc' --data-dir plain-file/sub >/dev/null 2>err.txt
rc=$?
[ $rc -eq 2 ] && grep -q 'cannot make the data folder plain-file/sub' err.txt ||
  fail "a data folder that cannot be made gave status $rc: $(cat err.txt)"
cd .. || exit 1

"$zelmor" --help | grep -q -- '--keys-file' || fail "--help does not list the headless options"

[ $status -eq 0 ] && echo "headless command line works"
exit $status
