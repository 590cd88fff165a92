# The picture builder: it turns the five layer files into 4006-byte images and refuses a layer that a slip
# of the editor has spoiled, naming the file and line.
# Usage: bash make_screens.sh <zelmor binary> <source dir>
set -u
source_dir=$2
tool="$source_dir/tools/make_screens.py"
layers=("$source_dir"/src/shell/screens/*.screen)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 "$tool" --bin-dir "$work/bin" "${layers[@]}" || fail "the committed layers do not build"
for name in TitleImage SignInImage RulesImage FarewellImage HighScoreImage; do
  image="$work/bin/$name.bin"
  [ "$(stat -c %s "$image" 2>/dev/null)" = 4006 ] || fail "$name.bin is not 4006 bytes"
  # columns 80, rows 25, 4000 bytes of cells, little-endian
  [ "$(head -c 6 "$image" | od -An -tx1 | tr -d ' \n')" = "50001900a00f" ] || fail "$name.bin header"
done

# Each spoiled copy of the title's layers: a sed script, then the message the builder must give.
cases=(
  '8s/░|$/|/'           'the chars row has 79 cells'
  '9s/░/░░/'            'the chars row has 81 cells'
  '10d'                 'the chars layer has 24 rows'
  '12s/ /\xc2\xa0/'     'write the blank FFh as'
  '35s/\./?/'           "code '?' is not in the legend"
  '/^s  01/d'           "code 's' is not in the legend"
  '/^image/s/Title/Tittle/' "expected 'image <one of"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  edit=${cases[i]}
  expected=${cases[i + 1]}
  sed -e "$edit" "$source_dir/src/shell/screens/title.screen" > "$work/spoiled.screen"
  if cmp -s "$work/spoiled.screen" "$source_dir/src/shell/screens/title.screen"; then
    fail "edit '$edit' changed nothing"
    continue
  fi
  if message=$(python3 "$tool" --bin-dir "$work/spoiled" "$work/spoiled.screen" 2>&1); then
    fail "edit '$edit' was accepted"
  elif [[ "$message" != *"$expected"* ]]; then
    fail "edit '$edit': expected '$expected', got: $message"
  fi
done

# Two layer files for the same picture.
python3 "$tool" --bin-dir "$work/twice" "$source_dir/src/shell/screens/title.screen" \
  "$source_dir/src/shell/screens/title.screen" 2>/dev/null && fail "a picture defined twice was accepted"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "make_screens: all checks passed"
