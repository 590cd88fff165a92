#!/usr/bin/env bash
# The regression games: recorded games (tests/replay/games/*.replay) replayed headless must end exactly as
# they did: state.json as kept in NAME.state.json, and the framebuffer, the text buffer and the high-score
# file the replay kept (its dump's files/zelmrec.dta) with the SHA-256 sums kept in NAME.sums. Each replays
# in a folder holding a player's own high-score file, which it must neither read nor change. Any difference is shown. Together
# they must still show every kind of capture, both kinds of life loss, a completed level, the end-of-game
# menu's S and N and the high-score file saved: zelmor_soak, beside ZELMOR, replays each and says what it
# showed (and checks it as it checks its own runs).
#   bash regression_games.sh ZELMOR SOURCE_DIR            check them all
#   bash regression_games.sh ZELMOR SOURCE_DIR --update   write the expected files anew from the replays
# (README.md: after an intended change of the game.)
set -u
zelmor=$(realpath "$1")
games="$(realpath "$2")/tests/replay/games"
update=${3:-}
soak="$(dirname "$zelmor")/zelmor_soak"
required="cut-vertical cut-vertical-at-320 cut-horizontal cut-3 cut-4 cut-4-long cut-5 cut-6 cut-7
          cut-8-or-more loss-by-probe loss-by-reversal level-1-completed menu-S menu-N high-scores-saved"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for replay in "$games"/*.replay; do
  name=$(basename "$replay" .replay)
  mkdir "$work/$name" && cd "$work/$name" || exit 1
  printf 'Player\r\n 9.8760000000E+04\r\n' >zelmrec.dta
  cp zelmrec.dta players.dta
  "$zelmor" --headless --replay "$replay" --dump out 2>err.txt
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "FAIL: $name: the replay ended with status $rc: $(cat err.txt)"
    status=1
    continue
  fi
  cmp -s zelmrec.dta players.dta || { echo "FAIL: $name: the replay changed the player's high-score file"; status=1; }
  rm zelmrec.dta
  if [ -e out/files/zelmrec.dta ]; then cp out/files/zelmrec.dta zelmrec.dta; else : >zelmrec.dta; fi
  (cd out && sha256sum framebuffer.bin textbuffer.bin) >sums
  sha256sum zelmrec.dta >>sums
  if [ "$update" = --update ]; then
    cp out/state.json "$games/$name.state.json"
    cp sums "$games/$name.sums"
    echo "$name: expected end state written"
  else
    if ! cmp -s out/state.json "$games/$name.state.json"; then
      echo "FAIL: $name: state.json differs from $name.state.json:"
      diff <(tr ',' '\n' <"$games/$name.state.json") <(tr ',' '\n' <out/state.json) | head -20
      status=1
    fi
    if ! cmp -s sums "$games/$name.sums"; then
      echo "FAIL: $name: the screens or the high-score file differ:"
      diff "$games/$name.sums" sums
      status=1
    fi
  fi
  cd "$work" || exit 1
done
if [ -x "$soak" ]; then
  shown=""
  for replay in "$games"/*.replay; do
    if ! out=$("$soak" --replay "$replay" --cover 2>&1); then
      echo "FAIL: $(basename "$replay"): zelmor_soak found a fault in it or could not replay it:"
      echo "$out" | head -20
      status=1
    fi
    shown+=" $(echo "$out" | tr -d '\r' | sed -n 's/^[^ ]* ([0-9]* virtual s)://p')"  # (Windows ends lines in CR LF)
  done
  for what in $required; do
    [[ " $shown " == *" $what "* ]] || { echo "FAIL: no regression game shows $what any more"; status=1; }
  done
else
  echo "(no zelmor_soak beside $zelmor: what the games show is not checked)"
fi
[ $status -eq 0 ] && [ "$update" != --update ] && echo "every regression game ends as recorded"
exit $status
