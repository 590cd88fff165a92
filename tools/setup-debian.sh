#!/usr/bin/env bash
# Installs what ZELMOR needs on Debian, when it is missing. As root it runs apt-get; otherwise it names the
# packages to install.
#   tools/setup-debian.sh game   what building and playing the game needs (./play)
#   tools/setup-debian.sh        that and what the tests, the fuzz targets and the web page need (./check)
set -eu
game=(
  cmake g++ make pkg-config python3          # python3 builds the text pictures from their layers
  libsdl2-dev libpng-dev
  libfast-float-dev                          # the one number reader of every build (header only)
)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  hershey-fonts-data xfonts-terminus console-setup-linux  # font sources for tools/make_fonts.py
  xvfb xdotool imagemagick xauth             # the window tests play a real window under Xvfb
  openbox x11-utils                          # ... with a window manager and a second window to take the focus
  emscripten node-acorn chromium             # the web page: built to WebAssembly, tested in headless chromium
  librsvg2-bin                               # ... and its icons drawn from the desktop icon
  clang libclang-rt-dev                      # the fuzz targets (clang's libFuzzer)
  acl attr                                   # the saves' tests give a table an access control list and notes
)
case "${1:-all}" in
  game) packages=("${game[@]}") ;;
  all) packages=("${game[@]}" "${tests[@]}") ;;
  *) echo "usage: tools/setup-debian.sh [game]" >&2; exit 2 ;;
esac
# One question to dpkg for all of them (./play asks it at every start).
declare -A installed=()
while read -r name status; do
  [ "$status" = ii ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # another set-up running at the same time holds the lock for a while: wait for it
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  # Fonts configured after fontconfig in the same install are missing from its cache; the window manager
  # would build it when it first draws a window, and lose the windows mapped meanwhile.
  if command -v fc-cache >/dev/null; then fc-cache; fi
else
  echo "missing packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
