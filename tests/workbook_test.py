#!/usr/bin/env python3
"""The workbook (--format xlsx) read back by three independent readers.

For boards whose names a spreadsheet would take for numbers, dates or
formulas (01, 1E3, 1-2, +3V3, =HYPERLINK("x"), TRUE, _x0041_ ...), read the
default way (Shift-JIS) and as UTF-8, and for every bundled board under the
option sets of the connection list's tests, the workbook's sheets hold,
request by request, the lines the connection list writes (each field a cell,
its quoting undone, decoded to Unicode) and then the pin table of --format
pins, every cell a string and none a formula: read by openpyxl and by
pandas.read_excel, and by LibreOffice (converted headless to CSV for the
text and to flat ODS for the cells' types). The same run gives the same
bytes; --bom writes no mark into a workbook; "-" gets the file's bytes; a
run that reaches no request writes the pins sheet alone. A comparison's
workbook holds one sheet, changes, whose rows are its CSV change list's,
each name decoded by the reading of the log it comes from.

    tests/workbook_test.py TAVRIN_CSV SOURCE_DIR

Exit status 77 (a skip) when openpyxl, pandas or LibreOffice is missing,
unless TAVRIN_REQUIRE_TOOLS is set.
"""

import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

try:
    import openpyxl
    import pandas
except ImportError as missing:
    # The distribution's modules are its own Python's, which need not be the
    # first python3 on the PATH.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("missing: %s (python3-openpyxl, python3-pandas)" % missing.name)
    sys.exit(1 if os.environ.get("TAVRIN_REQUIRE_TOOLS") else 77)
SOFFICE = shutil.which("soffice")
if SOFFICE is None:
    print("missing: LibreOffice (libreoffice-calc-nogui)")
    sys.exit(1 if os.environ.get("TAVRIN_REQUIRE_TOOLS") else 77)

TOOL, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
WAVE_DASH = "\u301c"
ESCAPE = re.compile("_x([0-9A-Fa-f]{4})_")

# Names a spreadsheet would change, in both readings; a comma and a quote.
HOSTILE = [
    "#node,+3V3", "#con,U1,01,R1,1.10,\"=HYPERLINK(\"\"x\"\")\",1E3,@SUM(A1),007",
    "#node,-12V", "#con,U1,1-2,TRUE,1,\"a,b\",\"p\"\"q\",_x0041_,_x005F_",
    "#node,=1+1", "#con,U1,x,R1,2,C1,1,C2,1,C3,1,C4,1,C5,1",
]
JAPANESE = ["#node,\u56de\u8def", "#con,\u62b5\u6297,1,\u773c\u3044,2,U1,y"]


def failed(what):
    print("FAIL: " + what)
    sys.exit(1)


def run(args, cwd):
    done = subprocess.run([TOOL, "-q"] + args, cwd=cwd, capture_output=True)
    if done.returncode != 0:
        failed("%s: exit %d: %s" % (" ".join(args), done.returncode, done.stdout + done.stderr))
    return done


def decode_field(field, utf8):
    """A field of the list format as the workbook shows it."""
    if utf8:
        return field.decode("utf-8")
    text = ""
    i = 0
    while i < len(field):
        c = field[i]
        if c >= 0x80 and i + 1 < len(field):
            try:
                text += field[i:i + 2].decode("cp932")
            except UnicodeDecodeError:
                text += "\ufffd"
            i += 2
        else:
            text += chr(c) if c < 0x80 else "\ufffd"
            i += 1
    return text


def expected_rows(text, utf8, most_entries):
    """The connection list's (or pin table's) lines as rows of cells."""
    rows = []
    for line in text.split(b"\n")[:-1]:
        fields = next(csv.reader([line.decode("latin-1")]))
        fields = [f.encode("latin-1") for f in fields]
        cells = [decode_field(f, utf8) for f in fields]
        if (most_entries > 0 and len(fields) == 5 + most_entries and fields[1] == b"#port"):
            cells[-1] = WAVE_DASH
        while cells and cells[-1] == "":
            cells.pop()
        rows.append(cells)
    return rows


def shown(value):
    """A string cell as a spreadsheet shows it: _xHHHH_ read as U+HHHH."""
    return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), value)


def trimmed(cells):
    cells = list(cells)
    while cells and cells[-1] == "":
        cells.pop()
    return cells


def openpyxl_sheets(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book:
        rows = []
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None and (cell.data_type != "s" or not isinstance(cell.value, str)):
                    failed("%s %s: openpyxl reads a %s cell" % (sheet.title, cell.coordinate, cell.data_type))
            rows.append(trimmed("" if c.value is None else shown(c.value) for c in row))
        sheets.append((sheet.title, rows))
    return sheets


def pandas_sheets(path):
    frames = pandas.read_excel(path, sheet_name=None, header=None, dtype=str, keep_default_na=False)
    return [(name, [trimmed(shown(v) for v in row) for row in frame.values.tolist()])
            for name, frame in frames.items()]


def libreoffice_sheets(path, scratch):
    """The text of every sheet (as CSV, UTF-8) and the type of every cell
    (as flat ODS: string, and no formula)."""
    csv_filter = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"
    for target in (csv_filter, "fods"):
        subprocess.run([SOFFICE, "--headless", "--convert-to", target, "--outdir", scratch, path],
                       capture_output=True, timeout=300, check=True)
    stem = os.path.splitext(os.path.basename(path))[0]
    tree = ET.parse(os.path.join(scratch, stem + ".fods"))
    table_ns = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
    office_ns = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
    sheets = []
    for table in tree.iter(table_ns + "table"):
        name = table.get(table_ns + "name")
        for cell in table.iter(table_ns + "table-cell"):
            if cell.get(table_ns + "formula") is not None:
                failed("%s: LibreOffice reads a formula" % name)
            kind = cell.get(office_ns + "value-type")
            if kind not in (None, "string"):
                failed("%s: LibreOffice reads a %s cell" % (name, kind))
        with open(os.path.join(scratch, "%s-%s.csv" % (stem, name)), newline="", encoding="utf-8") as f:
            rows = [trimmed(row) for row in csv.reader(f)]
        while rows and rows[-1] == []:
            rows.pop()
        sheets.append((name, rows))
    return sheets


def read_sheets(reader, book, scratch):
    """The sheets of `book` as `reader` (openpyxl, pandas, libreoffice) reads them."""
    if reader == "openpyxl":
        return openpyxl_sheets(book)
    if reader == "pandas":
        return pandas_sheets(book)
    return libreoffice_sheets(book, scratch)


def check(sheets, requests, listing, pins, reader, label):
    """`sheets` against the requests' lines `listing` then the `pins` rows."""
    names = [name for name, _ in sheets]
    expected_names = ["%s %d" % (kind, line) for kind, line in requests] + ["pins"]
    if names != expected_names:
        failed("%s %s: sheets %s, not %s" % (label, reader, names, expected_names))
    rows = [row for _, sheet in sheets[:-1] for row in sheet]
    if rows != listing:
        for i, (got, want) in enumerate(zip(rows, listing)):
            if got != want:
                failed("%s %s: row %d is %r, not %r" % (label, reader, i, got, want))
        failed("%s %s: %d rows, not %d" % (label, reader, len(rows), len(listing)))
    if sheets[-1][1] != pins:
        failed("%s %s: the pins sheet %r, not %r" % (label, reader, sheets[-1][1][:3], pins[:3]))
    # Each pin's request is the line of a request, in the order of the
    # requests.
    lines = [str(line) for _, line in requests]
    firsts = [row[0] for row in sheets[-1][1][1:]]
    if any(first not in lines for first in firsts) or firsts != sorted(firsts, key=lines.index):
        failed("%s %s: the pins' requests %r are not the requests' lines %r"
               % (label, reader, sorted(set(firsts)), lines))


def requests_of(log, utf8):
    lines = log.split(b"\n")
    found = []
    for number, line in enumerate(lines, 1):
        first = line.split(b",")[0].strip()
        if first in (b"#list", b"#all_list"):
            found.append((first.decode()[1:], number))
    return found


def compare(log, options, label, scratch, readers):
    with open(os.path.join(scratch, "in.csv"), "wb") as f:
        f.write(log)
    utf8 = "--utf8" in options or "--bom" in options or log.startswith(b"\xef\xbb\xbf")
    most = 5
    for i, option in enumerate(options):
        if option == "--max-entries":
            most = int(options[i + 1])
    listing = run(options + ["in.csv", "-"], scratch).stdout
    pins = run(options + ["--format", "pins", "in.csv", "-"], scratch).stdout
    if listing.startswith(b"\xef\xbb\xbf"):
        listing, pins = listing[3:], pins[3:]
    run(options + ["--format", "xlsx", "in.csv", "out.xlsx"], scratch)
    book = os.path.join(scratch, "out.xlsx")
    want_listing = expected_rows(listing, utf8, most)
    want_pins = expected_rows(pins, utf8, 0) or [["request", "part", "pin", "net"]]
    requests = requests_of(log, utf8)
    for reader in readers:
        sheets = read_sheets(reader, book, scratch)
        check(sheets, requests, want_listing, want_pins, reader, label)


def change_rows(text, earlier_utf8, later_utf8):
    """The CSV change list's lines as the changes sheet's rows: each name
    decoded by the reading of the log it comes from (the old net and a
    removed pin's part and pin by the earlier log's)."""
    rows = []
    for line in text.split(b"\n")[:-1]:
        fields = [f.encode("latin-1") for f in next(csv.reader([line.decode("latin-1")]))]
        earlier = [False, fields[0] == b"removed", fields[0] == b"removed", True, False]
        rows.append(trimmed(decode_field(f, earlier_utf8 if e else later_utf8)
                            for f, e in zip(fields, earlier)))
    return rows


def compare_revisions(old, new, readings, label, scratch, readers):
    """The workbook of a comparison (--compare --format xlsx): one sheet,
    changes, holding the CSV change list's rows, its header frozen with an
    autofilter over them."""
    for name, log in (("old.csv", old), ("new.csv", new)):
        with open(os.path.join(scratch, name), "wb") as f:
            f.write(log)
    changes = run(["--compare", "old.csv", "new.csv", "-"], scratch).stdout
    run(["--format", "xlsx", "--compare", "old.csv", "new.csv", "changes.xlsx"], scratch)
    book = os.path.join(scratch, "changes.xlsx")
    want = change_rows(changes, *readings)
    if len(want) < 2:
        failed("%s: the comparison found no change to read back" % label)
    for reader in readers:
        sheets = read_sheets(reader, book, scratch)
        if sheets != [("changes", want)]:
            failed("%s %s: %r, not %r" % (label, reader, sheets, [("changes", want)]))
    sheet = openpyxl.load_workbook(book)["changes"]
    if sheet.freeze_panes != "A2" or sheet.auto_filter.ref != "A1:E%d" % len(want):
        failed("%s: header frozen at %s, autofilter %s" % (label, sheet.freeze_panes, sheet.auto_filter.ref))


def main():
    scratch = tempfile.mkdtemp()
    try:
        everyone = ["openpyxl", "pandas", "libreoffice"]
        trailer = ["#list,U1,R1", "#all_list"]
        utf8_board = "\n".join(HOSTILE + JAPANESE + trailer).encode("utf-8") + b"\n"
        sjis_board = "\n".join(HOSTILE + JAPANESE + trailer).encode("cp932") + b"\n#node,N\x85\x40\n#con,Q,1,U1,z\n#all_list\n"
        compare(utf8_board, ["--utf8"], "hostile names, UTF-8", scratch, everyone)
        compare(sjis_board, [], "hostile names, Shift-JIS", scratch, everyone)
        compare(utf8_board, ["--bom", "--max-entries", "2"], "hostile names, --bom", scratch, ["openpyxl"])
        option_sets = [[], ["--utf8"], ["--bom"], ["--max-entries", "0"], ["--max-entries", "1"],
                       ["--strict"]]
        examples = os.path.join(SOURCE, "examples")
        for name in sorted(os.listdir(examples)):
            if not name.endswith(".csv") or name.endswith(".expected.csv"):
                continue
            with open(os.path.join(examples, name), "rb") as f:
                log = f.read()
            for options in option_sets:
                compare(log, options, "%s %s" % (name, " ".join(options)), scratch,
                        ["openpyxl", "pandas"])
        print("workbook: every cell is the connection list's field, as text, in openpyxl, pandas and LibreOffice")
        # Two revisions read differently (UTF-16, Shift-JIS): the same names
        # in other bytes are other names, each shown as its own log reads it
        # (renamed, moved, added, removed); a net renamed to a formula's
        # text; a pin moved from a net of both onto a Japanese one.
        power = ["#node,\u96fb\u6e90", "#con,U2,1"]
        revision = HOSTILE + JAPANESE + power
        moves = {"#node,+3V3": "#node,=2+2", power[1]: power[1] + ",U1,x",
                 HOSTILE[5]: HOSTILE[5].replace("U1,x,", "")}
        edited = [moves.get(line, line) for line in revision]
        compare_revisions(("\n".join(revision) + "\n").encode("utf-16"),
                          ("\n".join(edited) + "\n").encode("cp932"), (True, False),
                          "changes, UTF-16 against Shift-JIS", scratch, everyone)
        with open(os.path.join(examples, "olimex-teres-i-main.csv"), "rb") as f:
            board = f.read()
        with open(os.path.join(examples, "led-driver.csv"), "rb") as f:
            other = f.read()
        compare_revisions(board, other, (False, False), "changes, two bundled boards", scratch,
                          ["openpyxl", "pandas"])
        print("workbook: a comparison's changes sheet holds its change list, as text, in openpyxl, pandas and LibreOffice")
        finish(scratch, utf8_board)
    finally:
        shutil.rmtree(scratch)


def finish(scratch, board):
    """The bytes of a workbook: the same for the same run, to "-" as to a
    file, without a byte-order mark; the pins sheet alone with no request."""
    with open(os.path.join(scratch, "in.csv"), "wb") as f:
        f.write(board)
    first = run(["--format", "xlsx", "in.csv", "a.xlsx"], scratch)
    run(["--bom", "--format", "xlsx", "in.csv", "b.xlsx"], scratch)
    to_stdout = run(["--utf8", "--format", "xlsx", "in.csv", "-"], scratch).stdout
    with open(os.path.join(scratch, "a.xlsx"), "rb") as a, open(os.path.join(scratch, "b.xlsx"), "rb") as b:
        a_bytes, b_bytes = a.read(), b.read()
    if not b_bytes.startswith(b"PK\x03\x04") or b_bytes != to_stdout:
        failed("--bom wrote into the workbook, or - got other bytes than a file")
    run(["--format", "xlsx", "in.csv", "c.xlsx"], scratch)
    with open(os.path.join(scratch, "c.xlsx"), "rb") as c:
        if c.read() != a_bytes:
            failed("two runs of one input gave different workbooks")
    with open(os.path.join(scratch, "in.csv"), "wb") as f:
        f.write(b"#node,N\n#con,A,1\n")
    done = subprocess.run([TOOL, "-q", "--format", "xlsx", "in.csv", "empty.xlsx"], cwd=scratch,
                          capture_output=True)
    sheets = openpyxl_sheets(os.path.join(scratch, "empty.xlsx"))
    if done.returncode != 0 or sheets != [("pins", [["request", "part", "pin", "net"]])]:
        failed("a run without a request: %r %r" % (done, sheets))
    if b"nothing written" not in done.stdout:
        failed("a run without a request does not say so: %r" % done.stdout)
    print("workbook: the same bytes for the same run, to - too, no byte-order mark, the pins sheet alone")


main()
