#!/usr/bin/env bash
# What `cmake --install` puts under a prefix (the program, its man page, the desktop entry, the icon, the
# notes) and that the installed program runs from there; --version names the project's version; the
# man page and --help list the same options and exit statuses.
#   bash install.sh ZELMOR SOURCE_DIR
set -u
zelmor=$1
src=$2
build=$(dirname "$zelmor")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

version=$(sed -n 's/^project(zelmor VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
said=$("$zelmor" --version)
[ "$said" = "zelmor $version" ] || fail "--version says '$said', not 'zelmor $version'"
grep -q "^\.TH ZELMOR 6 .*\"zelmor $version\"" "$src/docs/zelmor.6" ||
  fail "the man page's heading does not name version $version"

# The man page as this system reads it: without its Windows paragraphs (".ie \nW \{\" to ".\}").
awk '/^\.ie \\nW \\\{\\$/ { skip = 1; next } skip && /^\.\\\}$/ { skip = 0; next } !skip' "$src/docs/zelmor.6" >"$work/zelmor.6"
grep -q 'APPDATA' "$work/zelmor.6" && fail "the man page's Windows paragraphs were not found"
# The options: every one --help lists is in the man page, and the other way round.
"$zelmor" --help | grep -oE '^ +--[a-z-]+' | tr -d ' ' | sort -u >"$work/help"
grep -A1 '^\.TP' "$work/zelmor.6" | grep -oE '^\.BI? \\-\\-[a-z\\-]+' | sed 's/^\.BI* //; s/\\//g' |
  sort -u >"$work/man"
[ -s "$work/help" ] || fail "--help lists no options"
if ! diff "$work/help" "$work/man" >"$work/diff"; then
  echo "< only in --help, > only in the man page"
  cat "$work/diff"
  fail "--help and the man page differ"
fi
# And the same exit statuses (the man page's n is --help's N), and both name the high-score file.
"$zelmor" --help | sed -n '/^Exit status:/,$p' | grep -oE '^  [0-9N]+ ' | tr -d ' ' >"$work/help-status"
sed -n '/^\.SH EXIT STATUS/,/^\.SH [A-Z]/p' "$work/zelmor.6" | grep -A1 '^\.TP' |
  sed -n 's/^\.[BI] \([0-9n]*\)$/\1/p' | tr n N >"$work/man-status"
[ -s "$work/help-status" ] || fail "--help lists no exit statuses"
diff "$work/help-status" "$work/man-status" >"$work/diff" ||
  { cat "$work/diff"; fail "--help and the man page list different exit statuses"; }
"$zelmor" --help | grep -q 'zelmrec\.dta' && "$zelmor" --help | grep -q 'XDG_DATA_HOME/zelmor' ||
  fail "--help does not say where zelmrec.dta is"

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install"; }
# The program goes to bin/, or where CMAKE_INSTALL_BINDIR says (games/ in the Debian package).
installed=$(sed -n 's|.*Installing: '"$work/root"'\(/.*/zelmor\)$|\1|p' "$work/install.log")
[ -n "$installed" ] && [ -x "$work/root$installed" ] || fail "the program was not installed"
for f in share/man/man6/zelmor.6 share/applications/zelmor.desktop \
  share/icons/hicolor/scalable/apps/zelmor.svg share/doc/zelmor/PORTING.md share/doc/zelmor/NOTICE; do
  [ -f "$work/root/usr/$f" ] || fail "not installed: /usr/$f"
done
desktop=$work/root/usr/share/applications/zelmor.desktop
grep -q '^Exec=zelmor$' "$desktop" || fail "the desktop entry does not start zelmor"
grep -q '^Icon=zelmor$' "$desktop" || fail "the desktop entry does not name the icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/zelmor.desktop" || fail "the desktop entry is not valid"
fi
if command -v man >/dev/null; then
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/root/usr/share/man/man6/zelmor.6" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "the man page has faults: $out"
fi

# The installed program plays headless from another folder, keeping its files there.
mkdir "$work/play"
(cd "$work/play" && "$work/root$installed" --headless --keys 'wait:3000 Esc' --dump out >/dev/null) ||
  fail "the installed program did not end in good order"
grep -q '"end": *"halt"' "$work/play/out/state.json" || fail "the installed program's run did not end by itself"
# And opens its window (on SDL's dummy display) with the window backend it was installed with, wherever
# the prefix put them both: it runs until it is stopped.
if [ "$(uname -s)" = Linux ]; then
  (cd "$work/play" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" \
    timeout -s TERM 2 "$work/root$installed" --data-dir . >/dev/null 2>"$work/window.err")
  grep -q 'cannot open the window' "$work/window.err" && fail "the installed program: $(cat "$work/window.err")"
fi
echo "installed and ran: zelmor $version"
