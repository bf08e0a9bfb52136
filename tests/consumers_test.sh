#!/usr/bin/env bash
# The pin table as the tools of data work read it: for every bundled board,
# each request's table (its header to the next header) read by Python's csv
# module, pandas, Miller and csvkit has every row of three fields and as many
# rows as the same request shows pins in the connection list. Then the
# README's recipes, as written there.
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
  # The tables apart, and how many pins each request shows in the list.
  "$python" - "$board" <<'EOF'
import csv, sys

pins = open("pins.csv", newline="", encoding="latin-1").read()
tables = []
for line in pins.splitlines(keepends=True):
    if line == "part,pin,net\n":
        tables.append("")
    tables[-1] += line
for number, table in enumerate(tables, 1):
    with open("table%d.csv" % number, "w", newline="", encoding="latin-1") as out:
        out.write(table)

# The pins each request shows in the connection list: a table's cells
# (several joined with |) and pairs, a listing's port lines.
requests = [line.split(",")[0].strip() for line in open(sys.argv[1], encoding="latin-1")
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
assert len(counts) == len(requests) == len(tables), (counts, requests, len(tables))
for number, table in enumerate(tables, 1):
    rows = list(csv.reader(table.splitlines(keepends=True)))
    assert rows[0] == ["part", "pin", "net"], rows[0]
    assert all(len(row) == 3 for row in rows), "a row of other than three fields"
    assert len(rows) - 1 == counts[number - 1], (number, len(rows) - 1, counts[number - 1])
with open("counts.txt", "w") as out:
    out.write("\n".join(str(count) for count in counts) + "\n")
EOF
  number=0
  while read -r count; do
    number=$((number + 1))
    table=table$number.csv
    # pandas: every row, three columns, read as text.
    "$python" -c "
import pandas, sys
frame = pandas.read_csv('$table', dtype=str, keep_default_na=False, encoding='latin-1')
assert list(frame.columns) == ['part', 'pin', 'net'], list(frame.columns)
assert len(frame) == $count, (len(frame), $count)
"
    # Miller: as many records, each with the three fields.
    records=$(mlr --icsv --ojson --ifs , cat "$table" | grep -c '"net":' || true)
    [ "$records" -eq "$count" ] || { echo "FAIL: $name table $number: Miller reads $records of $count"; exit 1; }
    [ -z "$(mlr --icsv --onidx filter 'is_absent($net) || is_absent($pin)' "$table")" ] ||
      { echo "FAIL: $name table $number: Miller finds a short row"; exit 1; }
    # csvkit: read whole, and the count of its rows.
    csvlook -e latin-1 "$table" > /dev/null
    rows=$(csvcut -e latin-1 -c part,pin,net "$table" | tail -n +2 | wc -l)
    [ "$rows" -eq "$count" ] || { echo "FAIL: $name table $number: csvkit reads $rows of $count"; exit 1; }
  done < counts.txt
  echo "$name: $number tables read alike by csv, pandas, Miller and csvkit"
done

# The README's recipes, on the bundled example.
"$tool" -q --format pins "$source_dir/examples/led-driver.csv" pins.csv
awk '/^part,pin,net$/ { n++ } n == 2' pins.csv > second.csv
"$python" -c "
import pandas
pins = pandas.read_csv('second.csv', dtype=str, keep_default_na=False)
assert len(pins) == 13 and list(pins[pins.part == 'U1'].pin) == ['1', '2', '3'], pins
"
[ "$(mlr --icsv --opprint filter '$net == "GND"' second.csv | tail -n +2 | wc -l)" -eq 5 ] ||
  { echo "FAIL: the Miller recipe"; exit 1; }
[ "$(csvgrep -c net -m VIN second.csv | csvcut -c part,pin | tail -n +2 | tr '\n' ' ')" = "C1,1 J1,1 U1,1 " ] ||
  { echo "FAIL: the csvkit recipe"; exit 1; }
sed 's/#con,U1,3,C2,1,R1,1/#con,U1,3,C2,1/; s/#con,R1,2,D1,1/#con,R1,2,D1,1,R1,1/' \
  "$source_dir/examples/led-driver.csv" > new.csv
diff <("$tool" -q --format pins "$source_dir/examples/led-driver.csv" -) \
     <("$tool" -q --format pins new.csv -) > pins.diff || true
# R1's pin 1 moved from VOUT to LED_A: in the listing's table, one line
# changed.
grep -q '^< R1,1,VOUT$' pins.diff && grep -q '^> R1,1,LED_A$' pins.diff ||
  { echo "FAIL: the diff recipe:"; cat pins.diff; exit 1; }
echo "consumers: the pin table reads in csv, pandas, Miller and csvkit; the README's recipes work"
