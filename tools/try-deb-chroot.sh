#!/usr/bin/env bash
# Tries the Debian package on a fresh machine: makes a minimal Debian of this machine's release with
# debootstrap in build/chroot (from the mirror this machine's apt uses), installs build/deb/zelmor_*.deb
# there with its dependencies, runs `zelmor --version`, `man zelmor` and a headless game from the
# installed files, then purges it and its dependencies and checks that the file system is as before.
# Needs root, debootstrap and the network to the mirror; a few minutes. Run tools/build-deb.sh first.
#   tools/try-deb-chroot.sh [--keep]   (--keep leaves the chroot for a look; else it is removed)
set -eu
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "try-deb-chroot: needs root (chroot, debootstrap)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "try-deb-chroot: apt-get install debootstrap" >&2; exit 1; }
deb=$(ls build/deb/zelmor_*_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "try-deb-chroot: no package in build/deb (tools/build-deb.sh makes it)" >&2; exit 1; }
keep=${1:-}

. /etc/os-release
suite=$VERSION_CODENAME
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1)
[ -n "$mirror" ] ||
  mirror=$(sed -n 's/^deb \(\[[^]]*\] \)*\([^ ]*\).*/\2/p' /etc/apt/sources.list 2>/dev/null | head -1)
[ -n "$mirror" ] || { echo "try-deb-chroot: no mirror found in this machine's apt sources" >&2; exit 1; }

root=$PWD/build/chroot
mounted=""
cleanup() {
  for m in $mounted; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  [ "$keep" = "--keep" ] || rm -rf "$root"
}
trap cleanup EXIT
rm -rf "$root"
echo "== debootstrap $suite (minbase)"
debootstrap --variant=minbase "$suite" "$root" "$mirror" >build/chroot.log 2>&1 ||
  { tail -20 build/chroot.log; exit 1; }
mount -t proc proc "$root/proc" && mounted="$root/proc"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d" && chmod +x "$root/usr/sbin/policy-rc.d"
in_root() { chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
  HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }
# man itself belongs to the fresh machine, not to the package.
in_root apt-get install -y -qq --no-install-recommends man-db >>build/chroot.log 2>&1

# What the machine holds before the package; dpkg's and apt's own books and logs change, so they are left out.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/log -o -path ./var/cache/apt \
    -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/cache/debconf -o -path ./var/cache/man \) -prune \
    -o -print | sort)
}
snapshot >build/chroot-before.txt

echo "== apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >>build/chroot.log 2>&1 ||
  { tail -20 build/chroot.log; exit 1; }
echo "   with $(in_root dpkg-query -W -f='${Package}\n' | wc -l) packages in all;" \
  "zelmor at $(in_root sh -c 'command -v zelmor')"

echo "== zelmor --version"
in_root zelmor --version
echo "== man zelmor"
in_root sh -c 'MANWIDTH=80 man zelmor 2>&1 | head -12'
in_root sh -c 'man -w zelmor'
echo "== a headless game from the installed files: sign in, one cut straight up, Escape, N, the farewell"
in_root sh -c 'mkdir -p /tmp/play && cd /tmp/play && zelmor --headless --seed 3 --dump out --verbose \
  --keys "wait:500 Space \"bob\" Enter \"5\" Enter \"n\" Enter wait:1000 Up wait:3000 Esc wait:2000 \"N\" \
          wait:2000 Space"
  echo "exit status $?"; ls out; grep -o "\"PercentCleared\": *[0-9.]*" out/state.json
  echo "zelmrec.dta:"; head -4 zelmrec.dta'
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null; then
  echo "== the window, on a display of this machine (build/chroot-window.png)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>build/chroot-display >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 50); do [ -s build/chroot-display ] && break; sleep 0.1; done
  disp=":$(head -1 build/chroot-display)"
  mkdir -p "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" && mounted="$root/tmp/.X11-unix $mounted"
  in_root sh -c "cd /tmp/play && DISPLAY=$disp SDL_AUDIODRIVER=dummy zelmor --scale 1 >/dev/null 2>&1
    echo \"exit status \$?\"" &
  zpid=$!
  sleep 4
  DISPLAY=$disp import -window root build/chroot-window.png
  echo "   picture brightness $(convert build/chroot-window.png -format '%[fx:mean]' info:)"
  for _ in $(seq 10); do
    DISPLAY=$disp xdotool key Escape
    sleep 0.5
    kill -0 $zpid 2>/dev/null || break
  done
  wait $zpid
  umount "$root/tmp/.X11-unix"
  mounted="$root/proc"
  kill $xpid
fi
echo "== zelmor without a display"
in_root sh -c 'cd /tmp/play && timeout 20 zelmor --mute; echo "exit status $?"' 2>&1 | tail -3

echo "== apt-get purge zelmor, and its dependencies"
in_root apt-get purge -y -q zelmor >>build/chroot.log 2>&1
in_root apt-get autoremove --purge -y -q >>build/chroot.log 2>&1
rm -rf "$root/tmp/play" "$root/tmp/$(basename "$deb")"
snapshot >build/chroot-after.txt
if diff build/chroot-before.txt build/chroot-after.txt >build/chroot-diff.txt; then
  echo "removed cleanly: the file system is as before ($(wc -l <build/chroot-before.txt) entries)"
else
  echo "left behind or gone:"; cat build/chroot-diff.txt; exit 1
fi
in_root dpkg -l zelmor 2>&1 | tail -1
