#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` on a built tree makes one .deb whose
# control fields are filled in, whose files belong to root and lie where the
# system looks for them, and whose installed binary converts the example
# exactly as the built one does.
#
#   tests/package_test.sh BUILD_DIR SOURCE_DIR
#
# The package is made and unpacked in a scratch folder (the install step
# leaves only install_manifest.txt in the build folder). Exit status 77 (a skip) when dpkg-shlibdeps (dpkg-dev) is
# missing, unless TAVRIN_REQUIRE_TOOLS is set; 2 when the build folder is
# not a configured build or the source folder lacks what is packaged.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: tests/package_test.sh BUILD_DIR SOURCE_DIR" >&2; exit 2; }
[ -f "$1/CPackConfig.cmake" ] ||
  { echo "tests/package_test.sh: no configured build (CPackConfig.cmake) in $1" >&2; exit 2; }
for needed in CMakeLists.txt README.md doc/tavrin_csv.1 doc/copyright examples/NOTICE.md; do
  [ -f "$2/$needed" ] || { echo "tests/package_test.sh: no $needed in $2" >&2; exit 2; }
done
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)

for tool in dpkg-deb dpkg-shlibdeps cpack; do
  if ! command -v "$tool" > /dev/null; then
    echo "$tool is missing: install dpkg-dev to check the package"
    [ -n "${TAVRIN_REQUIRE_TOOLS:-}" ] && exit 1
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" \
    > "$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  fail "cpack -G DEB failed"
fi
version=$(sed -nE 's/^project\(tavrin_csv VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "no project version in $source_dir/CMakeLists.txt"
arch=$(dpkg --print-architecture)
deb="$scratch/out/tavrin-csv_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$scratch/out")"

# Control fields.
dpkg-deb -I "$deb" > "$scratch/info"
field() { sed -nE "s/^ $1: (.*)/\1/p" "$scratch/info"; }
[ "$(field Package)" = tavrin-csv ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = electronics ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
# Filled in by dpkg-shlibdeps from the libraries the binary links.
depends=$(field Depends)
[[ "$depends" =~ (^|, )libc6( |,|$) ]] || fail "Depends lacks libc6: $depends"
[[ "$depends" =~ (^|, )libstdc\+\+6( |,|$) ]] || fail "Depends lacks libstdc++6: $depends"
grep -q '^ Description: convert a netlist log into a connection list$' "$scratch/info" ||
  fail "no Description summary"

# Every member belongs to root.
owners=$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)
[ "$owners" = root/root ] || fail "members owned by: $owners"

# The files, where the system looks for them.
root="$scratch/root"
dpkg -x "$deb" "$root"
[ -x "$root/usr/bin/tavrin_csv" ] || fail "no executable usr/bin/tavrin_csv"
man_page="$root/usr/share/man/man1/tavrin_csv.1.gz"
[ -f "$man_page" ] || fail "no usr/share/man/man1/tavrin_csv.1.gz"
[ ! -e "${man_page%.gz}" ] || fail "an uncompressed manual page beside the gzipped one"
gzip -dc "$man_page" | cmp - "$source_dir/doc/tavrin_csv.1" || fail "installed man page differs"
doc="$root/usr/share/doc/tavrin-csv"
# The copyright file in the machine-readable format: its header, and a
# licence paragraph for every licence a Files paragraph names.
copyright="$doc/copyright"
[ -f "$copyright" ] || fail "no usr/share/doc/tavrin-csv/copyright"
head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright: not the machine-readable format"
grep -q '^Files: \*$' "$copyright" || fail "copyright: no paragraph for all files"
for licence in $(sed -n 's/^License: //p' "$copyright" | sort -u); do
  grep -qx "License: $licence" "$copyright" && awk -v l="License: $licence" '
    $0 == l { getline; if ($0 ~ /^ /) found = 1 } END { exit !found }' "$copyright" ||
    fail "copyright: no text for licence $licence"
done
for file in README.md:README.md NOTICE.md:examples/NOTICE.md Apache-2.0.txt:examples/Apache-2.0.txt; do
  cmp "$doc/${file%%:*}" "$source_dir/${file#*:}" || fail "usr/share/doc/tavrin-csv/${file%%:*}"
done
# The copyright file as the build made it: doc/copyright, then the notices
# of any library the binary links statically (cmake/Notices.cmake).
cmp "$copyright" "$build_dir/copyright" || fail "usr/share/doc/tavrin-csv/copyright is not the build's"
head -c "$(stat -c %s "$source_dir/doc/copyright")" "$copyright" | cmp - "$source_dir/doc/copyright" ||
  fail "usr/share/doc/tavrin-csv/copyright does not begin with doc/copyright"
for example in "$source_dir"/examples/*.csv; do
  cmp "$doc/examples/$(basename "$example")" "$example" ||
    fail "usr/share/doc/tavrin-csv/examples/$(basename "$example")"
done

# The installed binary converts the example byte for byte as expected.
mkdir "$scratch/run"
input="$source_dir/examples/led-driver.csv"
status=0
(cd "$scratch/run" && "$root/usr/bin/tavrin_csv" "$input" out.csv > stdout) || status=$?
[ "$status" -eq 0 ] || fail "installed binary exited with $status"
printf 'CSV(netlist log) -> CSV(connect list) converter Ver 1.00\n\nconvert %s -> out.csv\n' "$input" |
  cmp - "$scratch/run/stdout" || fail "installed binary printed: $(cat "$scratch/run/stdout")"
cmp "$scratch/run/out.csv" "$source_dir/examples/led-driver.expected.csv" ||
  fail "installed binary's output differs from examples/led-driver.expected.csv"

echo "$(basename "$deb"): control fields, files and the installed binary as expected"
sed -nE 's/^ (Package|Version|Architecture|Section|Maintainer|Depends|Installed-Size): /  \1: /p' "$scratch/info"
