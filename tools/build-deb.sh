#!/usr/bin/env bash
# Builds the Debian package from this tree with Debian's own tools (dpkg-buildpackage, debhelper) and
# checks it with lintian, which must find no error. The package and its build log end up in build/deb/.
# As root it first installs the packaging tools that are missing (the game's own build needs come from
# tools/setup-debian.sh). DEB_BUILD_OPTIONS=nocheck leaves out the test suite.
#   tools/build-deb.sh --clean-chroot   builds instead in a fresh minimal Debian made with debootstrap
#                                       (build/chroot-build, removed after), with nothing installed but
#                                       build-essential and the Build-Depends: proof that they are complete
#                                       (root, the network to this machine's Debian mirror, a few minutes)
set -eu
cd "$(dirname "$0")/.."
clean_chroot=""
[ "${1:-}" = "--clean-chroot" ] && clean_chroot=1
tools/setup-debian.sh
tools=(debhelper dpkg-dev fakeroot lintian)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (sudo apt-get install ${missing[*]})" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

version=$(dpkg-parsechangelog -S Version)
out=build/deb
tree=$out/zelmor-$version
rm -rf "$out"
mkdir -p "$tree"
# The files a commit of this tree would hold, uncommitted changes included; nothing built or ignored.
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tree" 2>/dev/null || true
if [ -n "$clean_chroot" ]; then
  command -v debootstrap >/dev/null || { echo "build-deb: apt-get install debootstrap" >&2; exit 1; }
  . /etc/os-release
  mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1)
  [ -n "$mirror" ] ||
    mirror=$(sed -n 's/^deb \(\[[^]]*\] \)*\([^ ]*\).*/\2/p' /etc/apt/sources.list 2>/dev/null | head -1)
  root=$PWD/build/chroot-build
  rm -rf "$root"
  trap 'umount "$root/proc" 2>/dev/null; rm -rf "$root"' EXIT
  echo "== debootstrap $VERSION_CODENAME (minbase) in $root"
  debootstrap --variant=minbase "$VERSION_CODENAME" "$root" "$mirror" >"$out/chroot.log" 2>&1 ||
    { tail -20 "$out/chroot.log"; exit 1; }
  mount -t proc proc "$root/proc"
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d" && chmod +x "$root/usr/sbin/policy-rc.d"
  mkdir -p "$root/build"
  mv "$tree" "$root/build/"
  in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive ${DEB_BUILD_OPTIONS:+DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS"} "$@"; }
  echo "== build-essential and the Build-Depends"
  in_root apt-get install -y -q --no-install-recommends build-essential dpkg-dev >>"$out/chroot.log" 2>&1
  in_root sh -c "cd /build/zelmor-$version && apt-get build-dep -y -q --no-install-recommends ./" \
    >>"$out/chroot.log" 2>&1
  echo "== dpkg-buildpackage there"
  in_root sh -c "cd /build/zelmor-$version && dpkg-buildpackage -us -uc -b" >"$out/build.log" 2>&1 ||
    { tail -40 "$out/build.log"; echo "build-deb: the package did not build (see $out/build.log)" >&2; exit 1; }
  mv "$root"/build/zelmor*_"$version"_* "$out/"
else
  (cd "$tree" && dpkg-checkbuilddeps && dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 ||
    { tail -40 "$out/build.log"; echo "build-deb: the package did not build (see $out/build.log)" >&2; exit 1; }
  rm -rf "$tree"
fi
grep -E "tests passed|tests failed" "$out/build.log" || true
echo "built: $(ls "$out"/*.deb)"
lintian --fail-on error --display-info "$out"/zelmor_"$version"_*.changes
echo "lintian: no errors"
