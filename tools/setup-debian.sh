#!/usr/bin/env bash
# Installs what building, playing and testing ZELMOR need on Debian, when it is missing.
# As root it runs apt-get; otherwise it names the packages to install.
set -eu
packages=(
  cmake g++ make pkg-config python3
  libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
  libfast-float-dev                          # the one number reader of every build (header only)
  hershey-fonts-data xfonts-terminus console-setup-linux  # font sources for tools/make_fonts.py
  xvfb xdotool imagemagick xauth             # the window tests play a real window under Xvfb
  openbox x11-utils                          # ... with a window manager and a second window to take the focus
  emscripten node-acorn chromium             # the web page: built to WebAssembly, tested in headless chromium
  librsvg2-bin                               # ... and its icons drawn from the desktop icon
  clang libclang-rt-dev                      # the fuzz targets (clang's libFuzzer)
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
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
