#!/usr/bin/env bash
# Games shared as links on the real binary: zelmor --share prints the link of every regression game, and
# its replay from the link (given on the command line, or saved in a file) ends on the recorded state,
# screens and high-score file; the link carries the recording byte for byte in the documented format;
# a damaged or too new link is refused with its line before anything runs, the folder's table untouched.
#   bash share_links.sh ZELMOR SOURCE_DIR
set -u
zelmor=$(realpath "$1")
games="$(realpath "$2")/tests/replay/games"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
cd "$work" || exit 1
status=0
fail() { echo "FAIL: $*"; status=1; }
share() { "$zelmor" --share "$@" | tr -d '\r'; }  # (Windows ends lines in CR LF)

# The link's recording as the page reads it: URL-safe base64, raw deflate, then the CRC-32 of the
# compressed bytes, most significant first.
cat >decode.py <<'EOF'
import base64, sys, zlib
link = sys.stdin.read().strip()
data = link.split("#", 1)[1]
assert data.startswith("replay=1."), data[:20]
data = data[len("replay=1."):]
raw = base64.urlsafe_b64decode(data + "=" * (-len(data) % 4))
assert zlib.crc32(raw[:-4]) == int.from_bytes(raw[-4:], "big"), "the check does not match"
sys.stdout.buffer.write(zlib.decompress(raw[:-4], -15))
EOF

# Sizes, for docs/web.md: characters of the link of each regression game.
for replay in "$games"/*.replay; do
  name=$(basename "$replay" .replay)
  link=$(share "$replay" --page "https://example.org/zelmor/") || { fail "$name: --share failed"; continue; }
  echo "$name: $(wc -c <"$replay") bytes recorded, a link of ${#link} characters"
  [[ $link == "https://example.org/zelmor/#replay=1."* ]] || fail "$name: the link is not the page's: ${link:0:60}"
  printf '%s' "$link" | python3 decode.py >"$name.carried" && cmp -s "$name.carried" "$replay" ||
    fail "$name: the link does not carry the recording byte for byte"
  mkdir "$name" && cd "$name" || exit 1
  printf 'Player\r\n 9.8760000000E+04\r\n' >zelmrec.dta
  cp zelmrec.dta players.dta
  # From the command line, and the last one from a file that holds the link.
  from="$link"
  [ "$name" = window-game ] && { printf '%s\n' "$link" >../shared.txt; from=../shared.txt; }
  if ! "$zelmor" --headless --replay "$from" --dump out 2>err.txt; then
    fail "$name: the replay of its link failed: $(cat err.txt)"
    cd .. && continue
  fi
  cmp -s zelmrec.dta players.dta || fail "$name: the link's replay changed the player's high-score file"
  cmp -s out/state.json "$games/$name.state.json" || fail "$name: the link's replay ends on another state"
  rm zelmrec.dta
  if [ -e out/files/zelmrec.dta ]; then cp out/files/zelmrec.dta zelmrec.dta; else : >zelmrec.dta; fi
  { (cd out && sha256sum framebuffer.bin textbuffer.bin); sha256sum zelmrec.dta; } | tr -d '\r' >sums
  cmp -s sums "$games/$name.sums" || fail "$name: the link's replay ends on other screens or another table"
  cd .. || exit 1
done

# A file holding a link gives the same link again.
[ "$(share shared.txt --page "https://example.org/zelmor/")" = "$(head -1 shared.txt)" ] ||
  fail "--share of a file holding a link does not give that link"
[[ $(share "$games/window-game.replay") == "http://127.0.0.1:8080/#replay=1."* ]] ||
  fail "--share without --page does not point at tools/web serve's page"

# Refused: a character changed, the tail cut, a newer version; exit status 2, nothing written.
link=$(head -1 shared.txt)
at=$((${#link} / 2))
flipped="${link:0:at}$( [ "${link:at:1}" = A ] && echo B || echo A )${link:at+1}"
mkdir viewer && cd viewer || exit 1
printf 'Viewer\r\n 1.2300000000E+02\r\n' >zelmrec.dta
cp zelmrec.dta players.dta
check_refused() { # WHAT LINK LINE
  "$zelmor" --headless --replay "$2" --dump out >/dev/null 2>err.txt
  rc=$?
  [ $rc -eq 2 ] || fail "a link with $1 was taken (status $rc)"
  grep -qF "$3" err.txt || fail "a link with $1 is refused without its line: $(cat err.txt)"
  [ ! -e out/state.json ] || fail "a link with $1 ran"
  cmp -s zelmrec.dta players.dta || fail "a link with $1 changed the viewer's table"
}
check_refused "a changed character" "$flipped" "zelmor: the link is damaged: "
check_refused "its tail cut" "${link:0:${#link}-9}" "zelmor: the link is damaged: "
check_refused "a newer version" "${link/replay=1./replay=2.}" "the link holds a game recorded in format version 2, by a newer ZELMOR"
printf '%s\n' "$flipped" >damaged.txt
check_refused "a changed character, in a file," damaged.txt "zelmor: damaged.txt: the link is damaged: "
"$zelmor" --share damaged.txt >/dev/null 2>err.txt
[ $? -eq 2 ] || fail "--share took a damaged link"
sed '5s/.*/key x/' "$games/window-game.replay" >broken.replay
"$zelmor" --share broken.replay >/dev/null 2>err.txt
[ $? -eq 2 ] || fail "--share took a damaged recording"
grep -q 'broken.replay: line 5: key needs 4 numbers' err.txt || fail "--share does not place the damage: $(cat err.txt)"
cd .. || exit 1

[ $status -eq 0 ] && echo "every regression game replays from its link"
exit $status
