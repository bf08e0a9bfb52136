#!/usr/bin/env bash
# Builds libxlsxwriter, the library that writes the workbook (--format
# xlsx), from Debian's source package for another system, as a static
# library with the zip code it carries, against the zlib of that system's
# Debian package (mingw-w64: libz-mingw-w64-dev), and installs it into
# PREFIX; the program's build then finds it with -DCMAKE_PREFIX_PATH=PREFIX.
# A PREFIX that holds the library already is kept.
#
#   cmake/build-workbook-library.sh TOOLCHAIN_FILE PREFIX
#
# It needs Debian's source packages (a deb-src entry: apt-get source) and
# dpkg-dev, cmake and the toolchain's compilers.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: cmake/build-workbook-library.sh TOOLCHAIN_FILE PREFIX" >&2; exit 2; }
[ -f "$1" ] || { echo "build-workbook-library.sh: no such toolchain file: $1" >&2; exit 2; }
toolchain=$(realpath "$1")
prefix=$(realpath -m "$2")
if [ -f "$prefix/lib/libxlsxwriter.a" ] && [ -f "$prefix/include/xlsxwriter.h" ]; then
  echo "libxlsxwriter: in $prefix already"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -qq libxlsxwriter > source.log 2>&1) ||
  { cat "$work/source.log" >&2; echo "build-workbook-library.sh: apt-get source libxlsxwriter failed (is there a deb-src entry?)" >&2; exit 1; }
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libxlsxwriter-*' | head -1)
[ -n "$source_dir" ] || { echo "build-workbook-library.sh: no source folder in $work" >&2; exit 1; }
cmake -S "$source_dir" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DZLIB_USE_STATIC_LIBS=ON \
  > "$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j"$(nproc)" > "$work/build.log" 2>&1 || { tail -40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" > /dev/null
# The licence files of the library and of the code it carries, for the
# package's notices.
mkdir -p "$prefix/share/licenses/libxlsxwriter"
cp "$source_dir/License.txt" "$prefix/share/licenses/libxlsxwriter/"
echo "libxlsxwriter: built into $prefix"
