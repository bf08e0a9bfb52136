#!/usr/bin/env bash
# The Windows package: `cpack -G ZIP` on a built Windows tree makes one ZIP
# that holds exactly the program, its quick start, manual, licence and
# notices, and the examples with theirs; its text files end their lines
# with CR LF and hold what they are made from (the manual as groff formats
# the man page, the notices every licence file of what the program links);
# the example logs keep their bytes; the program carries its version
# resource and imports only DLLs that every Windows has; and, unpacked, it
# converts the example its quick start names, under wine.
#
#   tests/windows/package.sh BUILD_DIR SOURCE_DIR
#
# Exit status 2 when the build folder is not a configured Windows build.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: tests/windows/package.sh BUILD_DIR SOURCE_DIR" >&2; exit 2; }
[ -f "$1/CPackConfig.cmake" ] && [ -f "$1/tavrin_csv.exe" ] ||
  { echo "tests/windows/package.sh: no built Windows tree (CPackConfig.cmake, tavrin_csv.exe) in $1" >&2; exit 2; }
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
: "${WINE:=wine}"
export WINEPREFIX=${WINEPREFIX:-$build_dir/wine-prefix} WINEDEBUG=-all

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
crlf() { perl -pe 's/\r?\n/\r\n/' "$1"; }

if ! cpack -G ZIP --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" > "$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  fail "cpack -G ZIP failed"
fi
version=$(sed -nE 's/^project\(tavrin_csv VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")
top=tavrin-csv-$version-windows-x86_64
zip=$scratch/out/$top.zip
[ -f "$zip" ] || fail "no $top.zip among: $(ls "$scratch/out")"

# The files, and nothing else.
expected="examples/ examples/Apache-2.0.txt examples/NOTICE.txt examples/led-driver.csv
examples/led-driver.expected.csv examples/olimex-teres-i-main.csv
examples/olimex-teres-i-main.expected.csv LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt
tavrin_csv.exe tavrin_csv.txt"
listed=$(unzip -Z1 "$zip" | sed "s|^$top/||" | grep -v '^$' | sort | tr '\n' ' ')
[ "$listed" = "$(tr ' \n' '\n\n' <<< "$expected" | grep -v '^$' | sort | tr '\n' ' ')" ] ||
  fail "the ZIP holds: $listed"
unzip -q "$zip" -d "$scratch/unpacked"
package=$scratch/unpacked/$top

# Text files: CR LF, and what they are made from.
for text in README.txt tavrin_csv.txt LICENSE.txt THIRD-PARTY-NOTICES.txt examples/NOTICE.txt \
            examples/Apache-2.0.txt; do
  if perl -ne 'exit 1 if /(?<!\r)\n/ || /\r(?!\n)/' "$package/$text"; then :; else
    fail "$text has a line that does not end with CR LF"
  fi
done
for made in "README.txt packaging/windows/README.txt" "LICENSE.txt LICENSE" \
            "examples/NOTICE.txt examples/NOTICE.md" "examples/Apache-2.0.txt examples/Apache-2.0.txt"; do
  read -r file from <<< "$made"
  cmp -s <(crlf "$source_dir/$from") "$package/$file" || fail "$file is not $from with CR LF"
done
groff -man -Tutf8 -P-cbou "$source_dir/doc/tavrin_csv.1" 2> /dev/null > "$scratch/manual.txt"
cmp -s <(crlf "$scratch/manual.txt") "$package/tavrin_csv.txt" ||
  fail "tavrin_csv.txt is not the man page as groff formats it, with CR LF"
for example in "$source_dir"/examples/*.csv; do
  cmp -s "$example" "$package/examples/$(basename "$example")" ||
    fail "examples/$(basename "$example") is not the example's bytes"
done
# Every licence file the build took its notices from, whole.
list=$build_dir/package/THIRD-PARTY-NOTICES.txt.list
[ -s "$list" ] || fail "no list of notices in $list"
while IFS='|' read -r title file; do
  python3 - "$package/THIRD-PARTY-NOTICES.txt" "$file" <<'EOF' || fail "THIRD-PARTY-NOTICES.txt lacks $file ($title)"
import sys
notices = open(sys.argv[1], 'rb').read()
licence = open(sys.argv[2], 'rb').read().replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')
sys.exit(0 if licence in notices else 1)
EOF
done < "$list"
for library in winpthreads "GCC RUNTIME LIBRARY EXCEPTION" libxlsxwriter minizip zlib; do
  grep -aqF "$library" "$package/THIRD-PARTY-NOTICES.txt" ||
    fail "THIRD-PARTY-NOTICES.txt names no $library"
done

# The version resource, read back as Explorer reads it: each value after
# its name in the resource's UTF-16 strings.
x86_64-w64-mingw32-objcopy -O binary --only-section=.rsrc "$package/tavrin_csv.exe" "$scratch/rsrc"
python3 - "$scratch/rsrc" "$version" <<'EOF' || fail "the version resource lacks a value"
import re, sys
text = open(sys.argv[1], 'rb').read().decode('utf-16-le', 'replace')
expected = {'ProductName': 'tavrin_csv', 'FileVersion': sys.argv[2],
            'ProductVersion': sys.argv[2], 'OriginalFilename': 'tavrin_csv.exe'}
found = {}
for key in list(expected) + ['LegalCopyright']:
    value = re.search(key + '\0+([^\0]+)\0', text)
    found[key] = value.group(1) if value else None
bad = [key for key in expected if found.get(key) != expected[key]]
if 'Apache License 2.0' not in found.get('LegalCopyright', ''):
    bad.append('LegalCopyright')
for key in bad:
    print('  %s: %r' % (key, found.get(key)))
sys.exit(1 if bad else 0)
EOF

# Only DLLs that come with every Windows.
system_dlls=" advapi32.dll bcrypt.dll kernel32.dll msvcrt.dll shell32.dll user32.dll "
imports=$(x86_64-w64-mingw32-objdump -p "$package/tavrin_csv.exe" | sed -n 's/^\tDLL Name: //p' |
          tr 'A-Z' 'a-z')
[ -n "$imports" ] || fail "no imported DLL read from tavrin_csv.exe"
for dll in $imports; do
  [[ "$system_dlls" == *" $dll "* ]] || fail "tavrin_csv.exe imports $dll, no DLL of every Windows"
done

# Unpacked, the program converts the quick start's example beside it.
(cd "$package" && "$WINE" ./tavrin_csv.exe 'examples\led-driver.csv' > "$scratch/messages" 2>&1 \
   < /dev/null) || fail "the packaged program exited with $?: $(cat "$scratch/messages")"
cmp -s <(crlf "$source_dir/examples/led-driver.expected.csv") "$package/examples/led-driver.list.csv" ||
  fail "examples/led-driver.list.csv is not the expected output with CR LF"

echo "$top.zip: its files, line ends, notices, version resource and imports as expected"
