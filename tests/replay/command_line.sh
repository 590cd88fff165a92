#!/usr/bin/env bash
# --record and --replay on the real binary: a recorded headless game replays to the same state and
# screens, the same on every replay; a damaged or no longer matching recording says what and where.
#   bash command_line.sh ZELMOR SOURCE_DIR
set -u
zelmor="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The player's own settings and files stay out of it.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
cd "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

# Each run in a fresh directory, so each starts without a high-score file.
run() { # DIR ARGS...
  local dir=$1
  shift
  rm -rf "$dir.run" && mkdir "$dir.run" && (cd "$dir.run" && "$zelmor" --headless "$@" --dump "../$dir" 2>../"$dir.err")
}
same_state() { # A B: the game, the timer and the screens agree
  for f in framebuffer.bin textbuffer.bin; do cmp -s "$1/$f" "$2/$f" || fail "$f differs between $1 and $2"; done
  grep -E '"(game|timer|mode|cursor|end|exitCode)"' "$1/state.json" >"$1.key"
  grep -E '"(game|timer|mode|cursor|end|exitCode)"' "$2/state.json" >"$2.key"
  cmp -s "$1.key" "$2.key" || fail "state.json differs between $1 and $2: $(diff "$1.key" "$2.key" | head -5)"
}

keys='wait:2500 Space wait:700 "Ann" Enter wait:300 "3" Enter "Y" Enter wait:1500 Up wait:900 Left
      wait:600 Down wait:1200 Right wait:800 Esc wait:500 "Y" wait:2000 Esc'
run rec --keys "$keys" --record "$work/game.replay" --until 120000 || fail "the recorded run failed: $(cat rec.err)"
[ -s game.replay ] || fail "no recording was written"
head -2 game.replay | grep -q '^zelmor-replay 1$' || fail "the recording does not start with its version"
grep -q '^end ' game.replay || fail "the recording has no end line"
run rep1 --replay "$work/game.replay" || fail "the replay failed: $(cat rep1.err)"
run rep2 --replay "$work/game.replay" || fail "the second replay failed: $(cat rep2.err)"
same_state rec rep1
for f in state.json framebuffer.bin textbuffer.bin screen.png; do
  cmp -s "rep1/$f" "rep2/$f" || fail "$f differs between two replays"
done

# A replay never reads or changes the high-score file of its folder: the recording brings the table the
# recorded run found, and the dump shows the table the replay left (a new best score first).
mkdir table.rec table.rep
printf 'Old\r\n 1.0000000000E+01\r\n' >table.rec/zelmrec.dta
printf 'Mine\r\n 5.0000000000E+00\r\n' >table.rep/zelmrec.dta
cp table.rep/zelmrec.dta players.dta
best='wait:2500 Space wait:700 "Bob" Enter wait:300 "3" Enter "Y" Enter wait:1500 Up wait:900 Left wait:600 Down
      wait:1200 Right wait:800 Esc wait:500 "N" wait:2000 Space'
(cd table.rec && "$zelmor" --headless --keys "$best" --record ../best.replay --until 120000 2>err.txt) ||
  fail "the run with a new best score failed: $(cat table.rec/err.txt)"
head -c 5 table.rec/zelmrec.dta | grep -q '^Bob' || fail "the recorded run did not save Bob's score first"
for i in 1 2; do
  (cd table.rep && "$zelmor" --headless --replay ../best.replay --dump out 2>err.txt) ||
    fail "the replay of the new best score failed: $(cat table.rep/err.txt)"
done
cmp -s table.rep/zelmrec.dta players.dta || fail "a replay changed the folder's high-score file"
cmp -s table.rep/out/files/zelmrec.dta table.rec/zelmrec.dta ||
  fail "the replay's table is not the one the recorded run saved"

# Misuse and damage: exit status 2 before anything runs, and the line of the mistake.
"$zelmor" --headless --replay game.replay --keys 'Esc' >/dev/null 2>err.txt
[ $? -eq 2 ] || fail "--replay with --keys was taken"
grep -q 'brings its own keys' err.txt || fail "no reason given for --replay with --keys: $(cat err.txt)"
sed '5s/.*/key x/' game.replay >broken.replay
"$zelmor" --headless --replay broken.replay >/dev/null 2>err.txt
[ $? -eq 2 ] || fail "a damaged recording was taken"
grep -q 'broken.replay: line 5: key needs 4 numbers' err.txt || fail "the damage is not placed: $(cat err.txt)"
"$zelmor" --headless --replay no-such.replay >/dev/null 2>err.txt
[ $? -eq 2 ] || fail "a missing recording was taken"
"$zelmor" --headless --keys 'Esc' --record no-such-dir/x.replay >/dev/null 2>err.txt
[ $? -eq 2 ] || fail "a recording that cannot be written was taken"

# Files that never end or are folders: exit status 2 at once and a line that says so, in the window too.
mkdir folder
for args in "--headless --keys-file /dev/zero" "--headless --keys-file folder" "--headless --replay /dev/urandom" \
            "--headless --replay folder" "--replay /dev/zero" "--replay folder"; do
  # shellcheck disable=SC2086
  timeout 60 "$zelmor" $args >/dev/null 2>err.txt
  code=$?
  [ $code -eq 2 ] || fail "zelmor $args ended with $code, not 2: $(head -c 300 err.txt)"
  grep -q -E 'zelmor: cannot read the (key script file|replay) (/dev/zero|/dev/urandom|folder): (it is a folder|it goes on beyond)' err.txt ||
    fail "zelmor $args gave no clear line: $(head -c 300 err.txt)"
done

# A recording the program no longer follows: exit status 4 and what differs.
awk '/^key /{n++; if (n==1) next} {print}' game.replay >late.replay
"$zelmor" --headless --replay late.replay >/dev/null 2>err.txt
[ $? -eq 4 ] || fail "a replay without its first key did not end with status 4"
grep -q 'the replay no longer matches the program: at keyboard poll 1 the program waits for a key' err.txt ||
  fail "the mismatch is not explained: $(cat err.txt)"

exit $status
