#!/usr/bin/env bash
# Saves of the high-score file where it is shared or set up by hand: its access control list and notes
# (extended attributes) and its mode are kept; through a link to a file whose name leaves no room for the
# save's longer new name, on a bind-mounted file (a container's volume) and on a disk without free inodes
# the result is written into the file itself. Each game is played as an ordinary user (nobody) in a
# scratch folder; the mounts need root and a mount namespace of their own (unshare -m), and are skipped
# (said so) where the machine has none.
#   bash shared_folders.sh ZELMOR SOURCE_DIR
set -u
zelmor=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }
keys='wait:2500 Space wait:700 "Bob" Enter wait:300 "3" Enter "Y" Enter wait:1500 Up wait:900 Left wait:600 Down
      wait:1200 Right wait:800 Esc wait:500 "N" wait:2000 Space'
old_table=$(printf 'Old\r\n 1.0000000000E+01\r\n')
root=$([ "$(id -u)" -eq 0 ] && echo yes)
# Plays one game in FOLDER as nobody where root runs the test (as the test's user otherwise).
play() {
  if [ -n "$root" ]; then
    (cd "$1" && setpriv --reuid=65534 --regid=65534 --clear-groups "$zelmor" --headless --keys "$keys" --until 120000)
  else
    (cd "$1" && "$zelmor" --headless --keys "$keys" --until 120000)
  fi
}
owned() { [ -n "$root" ] && chown -R 65534:65534 "$@"; true; }
kept_bob() { head -c 5 "$1" | grep -q '^Bob'; }

# The access control list, a user's note and the mode stay as they were.
mkdir "$work/acl"
printf '%s' "$old_table" >"$work/acl/zelmrec.dta"
owned "$work/acl"
chmod 640 "$work/acl/zelmrec.dta"
if setfacl -m u:daemon:rw "$work/acl/zelmrec.dta" 2>/dev/null && setfattr -n user.note -v family "$work/acl/zelmrec.dta"; then
  before="$(stat -c '%a %U %G' "$work/acl/zelmrec.dta") $(getfacl -cp "$work/acl/zelmrec.dta" | tr '\n' ' ')"
  play "$work/acl" >/dev/null 2>"$work/err.txt" || fail "the game with an ACL on its table ended with $?: $(cat "$work/err.txt")"
  after="$(stat -c '%a %U %G' "$work/acl/zelmrec.dta") $(getfacl -cp "$work/acl/zelmrec.dta" | tr '\n' ' ')"
  kept_bob "$work/acl/zelmrec.dta" || fail "the table with an ACL did not take the result"
  [ "$after" = "$before" ] || fail "the table's mode or ACL changed: $before -> $after"
  [ "$(getfattr --only-values -n user.note "$work/acl/zelmrec.dta" 2>/dev/null)" = family ] || fail "the table's user.note was lost"
else
  echo "skipped: this file system keeps no ACLs or user attributes"
fi

# A link to a file with a name of 249 characters: the new file's name would be too long.
mkdir "$work/long"
long=$(printf 'z%.0s' $(seq 1 249))
printf '%s' "$old_table" >"$work/long/$long"
ln -s "$long" "$work/long/zelmrec.dta"
owned "$work/long"
play "$work/long" >/dev/null 2>"$work/err.txt" || fail "the game with a long-named table ended with $?: $(cat "$work/err.txt")"
kept_bob "$work/long/$long" || fail "the long-named table did not take the result"
[ -L "$work/long/zelmrec.dta" ] || fail "the link to the long-named table was replaced"
[ "$(ls "$work/long" | wc -l)" -eq 2 ] || fail "files were left beside the long-named table: $(ls "$work/long")"

if [ -z "$root" ] || ! unshare -m true 2>/dev/null; then
  echo "skipped: the bind mount and the disk without free inodes need root and unshare -m"
  exit $status
fi

# A table bind-mounted from elsewhere, as a container's volume: renaming over it is refused (EBUSY).
mkdir "$work/bound" "$work/volume"
printf '%s' "$old_table" >"$work/volume/table.dta"
: >"$work/bound/zelmrec.dta"
owned "$work/bound" "$work/volume"
export -f play
export zelmor keys root
unshare -m bash -c 'mount --bind "$1/volume/table.dta" "$1/bound/zelmrec.dta" && play "$1/bound"' _ "$work" \
  >/dev/null 2>"$work/err.txt" || fail "the game with a bind-mounted table ended with $?: $(cat "$work/err.txt")"
kept_bob "$work/volume/table.dta" || fail "the bind-mounted table did not take the result"
[ "$(ls "$work/bound" | wc -l)" -eq 1 ] || fail "files were left beside the bind-mounted table: $(ls "$work/bound")"

# A small disk with no inode left: no new file can be made beside the table.
mkdir "$work/full"
unshare -m bash -c '
  set -e
  mount -t tmpfs -o size=1m,nr_inodes=16,mode=755 zelmor-test "$1/full"
  printf "%s" "$2" >"$1/full/zelmrec.dta"
  n=0
  while : 2>/dev/null >"$1/full/filler$n"; do n=$((n + 1)); [ $n -lt 100 ] || exit 9; done
  chown -R 65534:65534 "$1/full"
  play "$1/full" && head -c 5 "$1/full/zelmrec.dta" | grep -q "^Bob"' _ "$work" "$old_table" \
  >/dev/null 2>"$work/err.txt" || fail "on a disk without free inodes the result was not saved: $(cat "$work/err.txt")"
[ $status -eq 0 ] && echo "ACL, notes, mode, a long name, a bind mount and a disk without inodes: the result kept"
exit $status
