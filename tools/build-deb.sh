#!/usr/bin/env bash
# Builds the Debian package from this tree with Debian's own tools (dpkg-buildpackage, debhelper) and
# checks it with lintian, which must find no error. The package and its build log end up in build/deb/.
# As root it first installs the packaging tools that are missing (the game's own build needs come from
# tools/setup-debian.sh). DEB_BUILD_OPTIONS=nocheck leaves out the test suite.
set -eu
cd "$(dirname "$0")/.."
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
(cd "$tree" && dpkg-checkbuilddeps && dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1 ||
  { tail -40 "$out/build.log"; echo "build-deb: the package did not build (all of it in $out/build.log)" >&2; exit 1; }
rm -rf "$tree"
echo "built: $(ls "$out"/*.deb)"
lintian --fail-on error --display-info "$out"/zelmor_"$version"_*.changes
echo "lintian: no errors"
