#!/usr/bin/env bash
# The pin table as the tools of data work read it: for every bundled board,
# the one table read by Python's csv module, pandas, Miller and csvkit has
# every row of four fields, and for each request as many rows (picked by
# its `request` field) as the same request shows pins in the connection
# list. Then the README's recipes, as written there, on plain, --bom and
# CR LF output.
#
#   tests/consumers_test.sh TAVRIN_CSV SOURCE_DIR
#
# Exit status 77 (a skip) when pandas, Miller (mlr) or csvkit is missing,
# unless TAVRIN_REQUIRE_TOOLS is set; 2 when the program or the examples
# are missing.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: tests/consumers_test.sh TAVRIN_CSV SOURCE_DIR" >&2; exit 2; }
[ -f "$1" ] && [ -x "$1" ] || { echo "tests/consumers_test.sh: no such program: $1" >&2; exit 2; }
compgen -G "$2/examples/*.csv" > /dev/null ||
  { echo "tests/consumers_test.sh: no example logs in $2/examples" >&2; exit 2; }
tool=$(realpath "$1")
source_dir=$(cd "$2" && pwd)

# The distribution's pandas is its own Python's, which need not be the
# first python3 on the PATH.
python=""
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c "import pandas" 2> /dev/null; then
    python=$candidate
    break
  fi
done
missing=""
[ -n "$python" ] || missing+=" pandas (python3-pandas)"
command -v mlr > /dev/null || missing+=" Miller (miller)"
command -v csvlook > /dev/null || missing+=" csvkit (csvkit)"
if [ -n "$missing" ]; then
  echo "missing:$missing"
  [ -n "${TAVRIN_REQUIRE_TOOLS:-}" ] && exit 1
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

for board in "$source_dir"/examples/*.csv; do
  case "$board" in *.expected.csv) continue ;; esac
  name=$(basename "$board" .csv)
  "$tool" -q --format pins "$board" pins.csv
  "$tool" -q "$board" list.csv
  # How many pins each request shows in the connection list, and the pin
  # table read by Python's csv module.
  "$python" - "$board" <<'EOF'
import csv, sys

# The pins each request shows in the connection list: a table's cells
# (several joined with |) and pairs, a listing's port lines.
requests = [number for number, line in enumerate(open(sys.argv[1], encoding="latin-1"), 1)
            if line.split(",")[0].strip() in ("#list", "#all_list")]
counts = []
columns = 0
previous = None
for row in csv.reader(open("list.csv", newline="", encoding="latin-1")):
    if row[0] == "#netname":
        counts.append(0)
        columns = len(row) - 1
        previous = None
    elif row[0] == "#module":
        if previous is None or row[1] <= previous:
            counts.append(0)  # a listing begins
        previous = row[1]
    elif len(row) > 1 and row[1] == "#port":
        counts[-1] += 1
    else:
        cells = row[1:1 + columns]
        counts[-1] += sum(len(cell.split("|")) for cell in cells if cell)
        counts[-1] += (len(row) - 1 - columns) // 2
assert len(counts) == len(requests), (counts, requests)
rows = list(csv.reader(open("pins.csv", newline="", encoding="latin-1")))
assert rows[0] == ["request", "part", "pin", "net"], rows[0]
assert all(len(row) == 4 for row in rows), "a row of other than four fields"
for request, count in zip(requests, counts):
    assert sum(1 for row in rows[1:] if row[0] == str(request)) == count, (request, count)
with open("counts.txt", "w") as out:
    out.write("".join("%d %d\n" % pair for pair in zip(requests, counts)))
EOF
  number=0
  while read -r request count; do
    number=$((number + 1))
    # pandas: every row, four columns, read as text.
    "$python" -c "
import pandas
frame = pandas.read_csv('pins.csv', dtype=str, keep_default_na=False, encoding='latin-1')
assert list(frame.columns) == ['request', 'part', 'pin', 'net'], list(frame.columns)
assert len(frame[frame.request == '$request']) == $count, (len(frame), $count)
"
    # Miller: as many records of the request, each with the four fields.
    records=$(mlr --icsv --ojson filter '$request == '"$request" pins.csv | grep -c '"net":' || true)
    [ "$records" -eq "$count" ] ||
      { echo "FAIL: $name request $request: Miller reads $records of $count"; exit 1; }
    [ -z "$(mlr --icsv --onidx filter 'is_absent($net) || is_absent($pin)' pins.csv)" ] ||
      { echo "FAIL: $name: Miller finds a short row"; exit 1; }
    # csvkit: read whole, and the count of the request's rows.
    csvlook -e latin-1 pins.csv > /dev/null
    rows=$(csvgrep -e latin-1 -c request -r "^$request\$" pins.csv | tail -n +2 | wc -l)
    [ "$rows" -eq "$count" ] ||
      { echo "FAIL: $name request $request: csvkit reads $rows of $count"; exit 1; }
  done < counts.txt
  echo "$name: $number requests read alike by csv, pandas, Miller and csvkit"
done

# The README's recipes, as written there, on the bundled example: as it is
# written, with --bom, and with the Windows build's CR LF line ends.
example=$source_dir/examples/led-driver.csv
"$tool" -q --format pins "$example" plain.csv
"$tool" -q --bom --format pins "$example" bom.csv
perl -pe 's/\n/\r\n/' plain.csv > crlf.csv
perl -pe 's/\n/\r\n/' bom.csv > bom-crlf.csv
for variant in plain bom crlf bom-crlf; do
  cp "$variant.csv" pins.csv
  "$python" - <<'EOF' || { echo "FAIL: the Python recipes ($variant)"; exit 1; }
import csv
rows = [r for r in csv.DictReader(open("pins.csv", newline="", encoding="utf-8-sig")) if r["request"] == "11"]
assert len(rows) == 13, rows
assert rows[0] == {"request": "11", "part": "C1", "pin": "1", "net": "VIN"}, rows
import pandas
pins = pandas.read_csv("pins.csv", dtype=str, keep_default_na=False, encoding="utf-8-sig")
listing = pins[pins.request == "11"]
assert len(listing) == 13 and list(listing[listing.part == "U1"].pin) == ["1", "2", "3"], listing
EOF
  [ "$(mlr --icsv --opprint filter '$request == 11 && $net == "GND"' pins.csv | tail -n +2 | wc -l)" -eq 5 ] ||
    { echo "FAIL: the Miller recipe ($variant)"; exit 1; }
  found=$(csvgrep -c request -r '^11$' pins.csv | csvgrep -c net -m VIN | csvcut -c part,pin |
          tr -d '\r' | tail -n +2 | tr '\n' ' ')
  [ "$found" = "C1,1 J1,1 U1,1 " ] || { echo "FAIL: the csvkit recipe ($variant): $found"; exit 1; }
done
# A revision whose R1 pin 1 moved from VOUT to LED_A, and a line inserted
# before its requests, which moves their line numbers: the diff drops the
# request field first, and shows the moved pin alone.
sed 's/#con,U1,3,C2,1,R1,1/#con,U1,3,C2,1/; s/#con,R1,2,D1,1/#con,R1,2,D1,1,R1,1/; 1i #node,UNUSED' \
  "$example" > new.csv
cp "$example" old.csv
diff <("$tool" -q --format pins old.csv - | cut -d, -f2-) \
     <("$tool" -q --format pins new.csv - | cut -d, -f2-) > pins.diff || true
# In the table R1,1 leaves VOUT's row; in the listing it changes net.
[ "$(grep -c '^< R1,1,VOUT$' pins.diff)" -eq 2 ] && [ "$(grep -c '^> R1,1,LED_A$' pins.diff)" -eq 1 ] &&
  [ "$(grep -c '^[<>]' pins.diff)" -eq 3 ] ||
  { echo "FAIL: the diff recipe:"; cat pins.diff; exit 1; }
echo "consumers: the pin table reads in csv, pandas, Miller and csvkit; the README's recipes work"
