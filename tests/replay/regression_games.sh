#!/usr/bin/env bash
# The regression games: recorded games (tests/replay/games/*.replay) replayed headless, each from an empty
# folder, must end exactly as they did: state.json as kept in NAME.state.json, and the framebuffer, the text
# buffer and the high-score file with the SHA-256 sums kept in NAME.sums. Any difference is shown.
#   bash regression_games.sh ZELMOR SOURCE_DIR            check them all
#   bash regression_games.sh ZELMOR SOURCE_DIR --update   write the expected files anew from the replays
# (README.md: after an intended change of the game.)
set -u
zelmor=$1
games="$2/tests/replay/games"
update=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for replay in "$games"/*.replay; do
  name=$(basename "$replay" .replay)
  mkdir "$work/$name" && cd "$work/$name" || exit 1
  "$zelmor" --headless --replay "$replay" --dump out 2>err.txt
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "FAIL: $name: the replay ended with status $rc: $(cat err.txt)"
    status=1
    continue
  fi
  [ -e zelmrec.dta ] || : >zelmrec.dta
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
[ $status -eq 0 ] && [ "$update" != --update ] && echo "every regression game ends as recorded"
exit $status
