#!/usr/bin/env python3
"""Prints the tables of a bench/run.sh run from its results file.

    report.py RESULTS.tsv

RESULTS.tsv holds one line per measured command, tab-separated:
    label group size path bytes records tool status wall_s rss_kb runs extra
    [out_bytes]
group is real, scaled, board or hostile, or x-SHAPE (x-SHAPE-plain) for an
explosive shape of gen_netlist.py (its ordinary counterpart); size the part
count (board), the name count (hostile), the copy count (scaled), the
explosive size, or "-"; tool is conv, cat, wc or phase-read, phase-build,
phase-lists, whose extra is the Google Benchmark JSON file (for conv, extra is
the number of error reports the run printed); out_bytes, the size of the
output file (explosive shapes only; "-" otherwise). Python 3 standard library
only.
"""

import json
import math
import os
import sys


def load(path):
    rows = []
    with open(path) as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 12:
                continue
            r = dict(zip(["label", "group", "size", "path", "bytes", "records",
                          "tool", "status", "wall", "rss", "runs", "extra"], cols))
            r["bytes"] = int(r["bytes"])
            r["records"] = int(r["records"])
            r["wall"] = float(r["wall"])
            r["rss"] = int(r["rss"])
            r["runs"] = int(r["runs"])
            out = cols[12] if len(cols) > 12 else "-"
            r["out_bytes"] = int(out) if out.isdigit() else None
            rows.append(r)
    return rows


def table(headers, rows, right=None):
    right = right or set(range(1, len(headers)))
    widths = [len(h) for h in headers]
    for row in rows:
        for i, cell in enumerate(row):
            widths[i] = max(widths[i], len(cell))
    def fmt(row):
        cells = [(c.rjust(widths[i]) if i in right else c.ljust(widths[i]))
                 for i, c in enumerate(row)]
        return "| " + " | ".join(cells) + " |"
    print(fmt(headers))
    print("|" + "|".join(("-" * (w + 1) + ":") if i in right else ("-" * (w + 2))
                         for i, w in enumerate(widths)) + "|")
    for row in rows:
        print(fmt(row))
    print()


def seconds(s):
    if s >= 100:
        return "%.0f" % s
    if s >= 10:
        return "%.1f" % s
    if s >= 0.1:
        return "%.2f" % s
    if s >= 0.001:
        return "%.4f" % s
    return "%.6f" % s


def rate(x, unit=""):
    for scale, suffix in ((1e9, "G"), (1e6, "M"), (1e3, "k")):
        if x >= scale:
            return "%.3g%s%s" % (x / scale, suffix, unit)
    return "%.3g%s" % (x, unit)


def status_text(r):
    s = r["status"]
    if s == "ok":
        return "ok"
    if s == "memory":
        return "killed (memory) at %s s" % seconds(r["wall"])
    if s == "timeout":
        return "timeout (%s s)" % seconds(r["wall"])
    if s == "skipped":
        return "skipped (the whole run did not finish)"
    return "%s at %s s" % (s, seconds(r["wall"]))


def explosive_group(r):
    return r["group"].startswith("x-")


def whole_runs(rows):
    conv = [r for r in rows if r["tool"] == "conv" and not explosive_group(r)]
    if not conv:
        return
    by = {(r["label"], r["tool"]): r for r in rows}
    out = []
    for r in conv:
        cat = by.get((r["label"], "cat"))
        wc = by.get((r["label"], "wc"))
        ok = r["status"] == "ok"
        mb = r["bytes"] / 1e6
        out.append([
            r["label"], "{:,}".format(r["bytes"]), "{:,}".format(r["records"]),
            str(r["runs"]),
            seconds(r["wall"]) if ok else ">" + seconds(r["wall"]),
            ("%.3g" % (mb / r["wall"])) if ok else "-",
            rate(r["records"] / r["wall"]) if ok else "-",
            "%.1f" % (r["rss"] / 1024.0),
            ("%.0f" % (r["wall"] / cat["wall"])) if ok and cat and cat["status"] == "ok" else "-",
            ("%.0f" % (r["wall"] / wc["wall"])) if ok and wc and wc["status"] == "ok" else "-",
            r["extra"] if r["extra"] not in ("", "-") else "0",
            status_text(r)])
    print("Whole runs (best of RUNS; peak = largest resident size; xcat and xwc: this "
          "run's time over that of cat FILE > /dev/null and wc -l FILE, best of as "
          "many runs)\n")
    table(["input", "bytes", "records", "runs", "wall s", "MB/s", "records/s",
           "peak MB", "xcat", "xwc", "reports", "status"], out, right=set(range(1, 11)))


def growth(rows):
    conv = {r["label"]: r for r in rows if r["tool"] == "conv"}
    pairs = []
    boards = sorted((int(r["size"]), r) for r in conv.values() if r["group"] == "board")
    sizes = {n: r for n, r in boards}
    for n, r in boards:
        if 10 * n in sizes:
            pairs.append((r, sizes[10 * n]))
    scaled = sorted((int(r["size"]), r) for r in conv.values() if r["group"] == "scaled")
    for (_, a), (_, b) in zip(scaled, scaled[1:]):
        pairs.append((a, b))
    hostile = sorted((int(r["size"]), r) for r in conv.values() if r["group"] == "hostile")
    for (_, a), (_, b) in zip(hostile, hostile[1:]):
        pairs.append((a, b))
    if not pairs:
        return
    out = []
    for a, b in pairs:
        bx = b["bytes"] / a["bytes"]
        if a["status"] != "ok":
            out.append([a["label"] + " -> " + b["label"], "%.1f" % bx, "-", "-", "-",
                        "smaller run did not finish"])
            continue
        tx = b["wall"] / a["wall"]
        mx = b["rss"] / a["rss"]
        bound = "" if b["status"] == "ok" else ">="
        note = "" if b["status"] == "ok" else "larger run: " + status_text(b)
        exp = math.log(tx) / math.log(bx) if bx > 1 and tx > 0 else float("nan")
        out.append([a["label"] + " -> " + b["label"], "%.1f" % bx,
                    bound + "%.1f" % tx, bound + "%.1f" % mx,
                    bound + "%.2f" % exp, note])
    print("Growth (larger over smaller input; exponent: log(time ratio) / log(bytes "
          "ratio), 1 = linear, 2 = quadratic; >= when the larger run was stopped)\n")
    table(["inputs", "bytes x", "time x", "memory x", "exponent", "note"], out,
          right={1, 2, 3, 4})


def extrapolate(rows, target=100000):
    hostile = sorted((int(r["size"]), r) for r in rows
                     if r["tool"] == "conv" and r["group"] == "hostile" and r["status"] == "ok")
    if len(hostile) < 2:
        return
    (n1, a), (n2, b) = hostile[-2], hostile[-1]
    kt = math.log(b["wall"] / a["wall"]) / math.log(n2 / n1)
    km = math.log(b["rss"] / a["rss"]) / math.log(n2 / n1)
    t = b["wall"] * (target / n2) ** kt
    m = b["rss"] * (target / n2) ** km
    print("Distinct names: from %d and %d names, time grows as n^%.2f and peak memory "
          "as n^%.2f; at %d names that gives about %s s and %.0f MB.\n" % (
              n1, n2, kt, km, target, seconds(t), m / 1024.0))


def phases(rows):
    out = []
    for label in dict.fromkeys(r["label"] for r in rows if r["tool"].startswith("phase-")):
        cells = {}
        notes = []
        for r in rows:
            if r["label"] != label or not r["tool"].startswith("phase-"):
                continue
            if r["status"] != "ok":
                notes.append("%s: %s" % (r["tool"][6:], status_text(r)))
                continue
            if r["status"] == "ok" and os.path.exists(r["extra"]):
                with open(r["extra"]) as f:
                    try:
                        data = json.load(f)
                    except ValueError:
                        notes.append("%s: unreadable output" % r["tool"][6:])
                        continue
                for b in data.get("benchmarks", []):
                    phase = b["name"].split("/")[0]
                    if b.get("error_occurred"):
                        notes.append("%s: %s" % (phase, b.get("error_message", "error")))
                        continue
                    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
                    cells[phase] = (b["real_time"] * scale, b)
        def ms(phase):
            if phase not in cells:
                return "-"
            return seconds(cells[phase][0] * 1000)
        def per(phase, key, unit=""):
            if phase not in cells or key not in cells[phase][1]:
                return "-"
            return rate(cells[phase][1][key], unit)
        free = "-"
        if "build" in cells and "free_s" in cells["build"][1]:
            free = seconds(cells["build"][1]["free_s"] * 1000)
        out.append([label,
                    ms("read"), per("read", "bytes_per_second", "B/s"),
                    per("read", "items_per_second"),
                    ms("build"), per("build", "items_per_second"), free,
                    ms("list"), per("list", "items_per_second"),
                    ms("all_list"), per("all_list", "bytes_per_second", "B/s"),
                    "; ".join(notes)])
    if not out:
        return
    print("Phases (Google Benchmark, time per pass in ms; read: records read and split; "
          "build: model records dispatched and the last batch committed, reading not "
          "counted; free: destroying the model; list: the file's #list table, lines/s; "
          "all_list: the listing, output bytes/s)\n")
    table(["input", "read ms", "read B/s", "read rec/s", "build ms", "build rec/s",
           "free ms", "list ms", "list lines/s", "all_list ms", "all_list out B/s",
           "note"], out, right=set(range(1, 11)))


def explosive(rows):
    conv = [r for r in rows if r["tool"] == "conv" and explosive_group(r)]
    if not conv:
        return
    groups = list(dict.fromkeys(r["group"] for r in conv))
    out = []
    for group in groups:
        runs = sorted((int(r["size"]), r) for r in conv if r["group"] == group)
        previous = None
        for n, r in runs:
            ok = r["status"] == "ok"
            io = r["bytes"] + (r["out_bytes"] or 0)
            peak = r["rss"] * 1024.0
            tx = mx = exp = "-"
            if previous is not None and previous["status"] == "ok":
                bound = "" if ok else ">="
                t = r["wall"] / previous["wall"]
                m = r["rss"] / previous["rss"]
                bx = r["bytes"] / previous["bytes"]
                tx = bound + "%.1f" % t
                mx = bound + "%.1f" % m
                if bx > 1 and t > 0:
                    exp = bound + "%.2f" % (math.log(t) / math.log(bx))
            out.append([group[2:], "{:,}".format(n), "{:,}".format(r["bytes"]),
                        "{:,}".format(r["out_bytes"]) if r["out_bytes"] is not None else "-",
                        seconds(r["wall"]) if ok else ">" + seconds(r["wall"]),
                        "%.1f" % (r["rss"] / 1024.0),
                        "%.1f" % (peak / io) if io else "-",
                        tx, mx, exp, status_text(r)])
            previous = r
    print("Explosive inputs (gen_netlist.py --explosive; each size twice the one before: "
          "time x and memory x over the size before, exponent log(time x) / log(bytes x), "
          "1 = linear, 2 = quadratic; peak / io: peak resident bytes over input plus "
          "output bytes)\n")
    table(["shape", "size", "bytes", "out bytes", "wall s", "peak MB", "peak / io",
           "time x", "memory x", "exponent", "status"], out, right=set(range(1, 10)))

    pairs = []
    for group in groups:
        if group.endswith("-plain"):
            continue
        plain = {int(r["size"]): r for r in conv if r["group"] == group + "-plain"}
        for n, r in sorted((int(r["size"]), r) for r in conv if r["group"] == group):
            p = plain.get(n)
            if p is None:
                continue
            both = r["status"] == "ok" and p["status"] == "ok"
            ratio = "-"
            if p["status"] == "ok" and p["wall"] > 0:
                ratio = ("" if r["status"] == "ok" else ">=") + "%.0f" % (r["wall"] / p["wall"])
            pairs.append([group[2:], "{:,}".format(n),
                          seconds(r["wall"]) if r["status"] == "ok" else ">" + seconds(r["wall"]),
                          seconds(p["wall"]) if p["status"] == "ok" else ">" + seconds(p["wall"]),
                          ratio, "" if both else "; ".join(
                              "%s: %s" % (k, status_text(x)) for k, x in (("crafted", r), ("plain", p))
                              if x["status"] != "ok")])
    if pairs:
        print("Crafted names against as many plain ones (wall s; ratio: crafted over plain)\n")
        table(["shape", "size", "crafted s", "plain s", "ratio", "note"], pairs,
              right={1, 2, 3, 4})


def main():
    rows = load(sys.argv[1])
    whole_runs(rows)
    growth(rows)
    extrapolate(rows)
    phases(rows)
    explosive(rows)


if __name__ == "__main__":
    main()
