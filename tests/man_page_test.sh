#!/usr/bin/env bash
# The manual page: groff formats it without a single warning, on a UTF-8 and
# on a plain ASCII terminal, and it quotes every fixed piece of every message
# that the program prints (the literal text of each format in src/, split at
# its conversions and line ends).
#
#   tests/man_page_test.sh PAGE SOURCE_DIR
#
# Exit status 77 (a skip) when groff is missing, unless TAVRIN_REQUIRE_TOOLS
# is set; 2 when the page or the sources are missing.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: tests/man_page_test.sh PAGE SOURCE_DIR" >&2; exit 2; }
page=$1
source_dir=$2
[ -f "$page" ] || { echo "tests/man_page_test.sh: no such manual page: $page" >&2; exit 2; }
for folder in "$source_dir/src" "$source_dir/src/velmo"; do
  compgen -G "$folder/*.cc" > /dev/null ||
    { echo "tests/man_page_test.sh: no sources (*.cc) in $folder" >&2; exit 2; }
done

if ! command -v groff > /dev/null; then
  echo "groff is missing: install groff-base to check the manual page"
  [ -n "${TAVRIN_REQUIRE_TOOLS:-}" ] && exit 1
  exit 77
fi

status=0
for device in utf8 ascii; do
  warnings=$(groff -man -T"$device" -ww "$page" 2>&1 > /dev/null) || status=1
  if [ -n "$warnings" ]; then
    echo "groff -T$device warns about $page:"
    echo "$warnings"
    status=1
  fi
done

# Plain text, no bold or underline, lines wide enough that no tag is broken.
text=$(groff -man -Tascii -P-cbou -rLL=200n "$page" 2> /dev/null)

formats=$(grep -ohE '\b(printf|Printf|fputs|Error)\("([^"\\]|\\.)*"|\bfprintf\([^,"]+, "([^"\\]|\\.)*"' \
  "$source_dir"/src/*.cc "$source_dir"/src/velmo/*.cc |
  sed -E 's/^fprintf\([^,"]+, "//; s/^[A-Za-z]+\("//; s/"$//')
if [ -z "$formats" ]; then
  echo "no message formats found under $source_dir/src"
  exit 1
fi
checked=0
while IFS= read -r format; do
  # Each conversion (%s, %c, %d, %lld) and each \n ends a fixed piece.
  pieces=$(printf '%s\n' "$format" | sed -E 's/\\n|%(ll)?[scd]/\n/g')
  while IFS= read -r piece; do
    [ -z "$piece" ] && continue
    checked=$((checked + 1))
    if ! grep -qF -- "$piece" <<< "$text"; then
      echo "$page does not show the message text '$piece' (from \"$format\")"
      status=1
    fi
  done <<< "$pieces"
done <<< "$formats"

[ "$status" -eq 0 ] && echo "$page: no warnings; all $checked message pieces found"
exit "$status"
