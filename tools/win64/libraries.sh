#!/usr/bin/env bash
# Builds the libraries the Windows program links, static, from Debian's own source packages:
# SDL2, libpng and zlib (Debian has no mingw builds of them), and GoogleTest for the tests.
#
#   tools/win64/libraries.sh CACHE_DIR
#
# Installs into CACHE_DIR/prefix and leaves a stamp there; a second run with the same script and
# toolchain does nothing. The sources come through `apt-get source`, which needs a deb-src entry for the
# machine's Debian archive: as root this script adds one beside the machine's own entries.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cache=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$cache/prefix
toolchain=$here/toolchain.cmake
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8

# The release versions. A security update's source may be listed but not be fetchable from the archive
# the machine reaches; then the next version listed is taken.
declare -A pinned=([libsdl2]=2.26.5+dfsg-1 [libpng1.6]=1.6.39-2+deb12u5 [zlib]=1:1.2.13.dfsg-1)

stamp=$prefix/.built-$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)
if [ -e "$stamp" ]; then
  exit 0
fi

add_deb_src() {
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
    return
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "apt-get source needs a deb-src entry for the machine's Debian archive; run this once as root" >&2
    exit 1
  fi
  echo "adding deb-src entries beside the machine's Debian sources"
  local list=/etc/apt/sources.list.d
  if [ -e $list/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' $list/debian.sources > $list/zelmor-deb-src.sources
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > $list/zelmor-deb-src.list
  fi
  apt-get -o DPkg::Lock::Timeout=600 update -qq
}

# fetch PACKAGE: the source tree of PACKAGE's pinned version (or the first fetchable one) in $cache/src
fetch() {
  local package=$1 version dir
  local -a versions=("${pinned[$package]:-}")
  while read -r version; do
    [ "$version" != "${pinned[$package]:-}" ] && versions+=("$version")
  done < <(apt-cache showsrc "$package" | awk '/^Version:/ {print $2}' | sort -u -r -V)
  mkdir -p "$cache/src"
  for version in "${versions[@]}"; do
    [ -n "$version" ] || continue
    dir=$cache/src/$package-$version
    if [ -d "$dir" ]; then
      echo "$dir"; return
    fi
    rm -rf "$cache/src/fetch" && mkdir -p "$cache/src/fetch"
    if (cd "$cache/src/fetch" && timeout 600 apt-get source -qq --download-only "$package=$version" >/dev/null 2>&1 \
          && dpkg-source -x --no-check ./*.dsc tree >/dev/null); then
      mv "$cache/src/fetch/tree" "$dir" && rm -rf "$cache/src/fetch"
      echo "$package $version" >&2
      echo "$dir"; return
    fi
    echo "$package $version: not fetchable, trying the next version" >&2
  done
  echo "no source of $package could be fetched" >&2
  exit 1
}

cmake_build() {  # cmake_build SOURCE_DIR BUILD_NAME CMAKE_ARGS...
  local src=$1 build=$cache/build/$2; shift 2
  rm -rf "$build"
  cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZELMOR_WIN64_LIBS="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$build.log" 2>&1 \
    && cmake --build "$build" -j"$jobs" >>"$build.log" 2>&1 \
    && cmake --install "$build" >>"$build.log" 2>&1 \
    || { tail -30 "$build.log" >&2; echo "building $2 failed (log: $build.log)" >&2; exit 1; }
}

add_deb_src
rm -rf "$prefix" "$cache/build" && mkdir -p "$prefix/lib" "$prefix/include" "$cache/build"

# zlib: the static library only (Debian's source lacks the resource file the DLL is built with).
zlib=$(fetch zlib)
echo "building zlib"
(
  cd "$cache/build" && rm -rf zlib && mkdir zlib && cd zlib
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
           uncompr zutil; do
    x86_64-w64-mingw32-gcc-posix -O2 -c "$zlib/$c.c" -o "$c.o"
  done
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libz.a" ./*.o
  cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"
)

libpng=$(fetch libpng1.6)
echo "building libpng"
cmake_build "$libpng" libpng -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
            -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"

sdl=$(fetch libsdl2)
echo "building SDL2"
cmake_build "$sdl" sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF

# GoogleTest: the sources libgtest-dev ships, or Debian's source package where they are not installed.
gtest=/usr/src/googletest
[ -f $gtest/CMakeLists.txt ] || gtest=$(fetch googletest)
echo "building GoogleTest"
cmake_build "$gtest" googletest -DBUILD_GMOCK=ON -Dgtest_force_shared_crt=OFF

rm -rf "$cache/build"
touch "$stamp"
echo "the Windows libraries are in $prefix"
