#!/usr/bin/env python3
"""Writes random netlist logs that reach the corners of tavrin_csv.

    random_logs.py --count N [--seed S] --out DIR

Writes DIR/rnd-00000.csv up to DIR/rnd-<N-1>.csv. Log i depends only on the
seed and on i, so a larger count gives the same first logs. Most logs are
small (up to a few dozen parts), some have hundreds of parts and a few have
one to four thousand. Python 3 standard library only.

What the logs hold, each corner in a good share of them:

- names (of parts, pins and nets) with commas and double quotes, written as
  quoted items with doubled quotes, or now and then carelessly unquoted;
  blanks and tabs around items, empty items (,, and ""), quoted command
  words, command words with blanks around them;
- names that differ only in case, names that are prefixes of others, names
  that share a long prefix or exactly their first 7, 8 or 9 bytes (the
  converter compares the first eight bytes of a name as one integer), very
  long names, names of one byte, names that look like command words;
- bytes: CR (dropped), TAB, NUL and other control bytes, 0x7F, Shift-JIS
  pairs (82 A0, 81 60 ...), lone bytes above 0x7F, UTF-8 sequences well
  formed and ill-formed, a UTF-8 byte-order mark at the start of some files
  (and in the middle of names), a 0x1A byte that ends the input early, CRLF
  and mixed line ends, a last line without LF;
- records: #con before any #node, #node without a name (or with its name
  after empty items), an odd item count on #con, duplicate pins in one
  record and in later batches, very long #con records (columns past Z and
  past ZZ), net names repeated in separate batches, #con after a #list or
  #all_list without a new #node, #nolist anywhere and repeated, misspelled
  command words, blank lines and lines of commas;
- listings: #list tables in the middle and at the end, of unknown parts, of
  one part twice, of no parts, of more than 26 columns; runs of 260 to 700
  tables in a row (past the wrap of an 8-bit table counter, with parts named
  exactly 254, 255 and 256 tables apart); a #list of more than 700 names;
  #all_list absent, in the middle, repeated;
- wiring: two parts of 100 to 700 pins on the same nets, several of their
  pins on one net, nets of hundreds of members, ground nets split into
  batches of one name, parts whose every pin in a batch is a duplicate;
- a few logs of random bytes and command words, and degenerate files (empty,
  a byte-order mark alone, blank lines only).

A summary goes to standard error.
"""

import argparse
import os
import random
import sys

SJIS_PAIRS = [b"\x82\xa0", b"\x81\x60", b"\x93\xfa", b"\x96\x7b", b"\x83\x41",
              b"\xe0\x40", b"\x9f\xfc", b"\x88\x9f", b"\xea\xa4", b"\x81\x5c"]
LONE_HIGH = [b"\x80", b"\xa0", b"\xa5", b"\xdf", b"\xfd", b"\xfe", b"\xff",
             b"\xf0", b"\x81"]
UTF8_GOOD = [s.encode("utf-8") for s in
             ["\u00b5", "\u03a9", "\u00e9", "\u30cf", "\u301c", "\u20ac",
              "\U0001f600", "\u00a0", "\ufeff", "\u00ff", "\u0100", "\U0010ffff"]]
UTF8_BAD = [b"\xc3", b"\xe3\x81", b"\xf0\x9f\x98", b"\xc0\xaf", b"\xc1\xbf",
            b"\xe0\x80\xaf", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xf5\x80",
            b"\x80\x80", b"\xbf", b"\xe0\x9f\x80", b"\xf0\x8f\xbf\xbf"]
CONTROL = [b"\t", b"\x00", b"\x01", b"\x1b", b"\x7f", b"\r", b"\x0b", b"\x0c",
           b"\x1f", b"\x08"]
WORDS = [b"#node", b"#con", b"#nolist", b"#list", b"#all_list"]
MISSPELLED = [b"#Node", b"#NODE", b"#nodes", b"#nod", b"node", b"# node",
              b"#con_", b"#co", b"#Con", b"#cons", b"con", b"#c on",
              b"#List", b"#lists", b"#lis", b"#nolists", b"#no_list",
              b"#NoList", b"#all_lists", b"#all-list", b"#alllist",
              b"#All_list", b"#all_lis", b"##node", b"#", b"#node#",
              b"#\x82\xa0node", b"#con\x00x", b"#li\xffst"]
# Command words that still read as themselves: blanks and control bytes
# around them are trimmed, quotes are removed.
SPELLED_OFF = [b" %s", b"%s ", b"\t%s", b"%s\t", b"\"%s\"", b" \"%s\" ",
               b"%s\x00", b"\x01%s", b"%s\r"]
PREFIXES = [b"R", b"C", b"U", b"L", b"D", b"J", b"Q", b"TP", b"FB", b"SW",
            b"Y", b"RN", b"IC", b"F", b"K", b"P", b"X"]
SHEETS = [b"/mcu/", b"/power/", b"/USB&HDMI,WiFi/", b"/Front Panel/",
          b"/ddr3/byte_lane_0/", b"/eth\"phy\"/", b"/"]
RAILS = [b"GND", b"+3V3", b"+1V8", b"VCC", b"AGND", b"GNDA", b"gnd", b"GND ",
         b"+5V", b"VBAT"]
SIGNALS = [b"SDA", b"SCL", b"D+", b"D-", b"CLK", b"~RESET", b"INT#", b"TX",
           b"RX", b"EN", b"A", b"DQ", b"MISO", b"MOSI"]


class Names:
    """Distinct names of one kind (parts, pins or nets) of one log."""

    def __init__(self):
        self.index = {}
        self.names = []

    def add(self, name):
        if not name or name in self.index:
            return False
        self.index[name] = len(self.names)
        self.names.append(name)
        return True

    def __contains__(self, name):
        return name in self.index

    def __len__(self):
        return len(self.names)


def pick_bytes(rng, table):
    return table[rng.randrange(len(table))]


# Counts drawn by one roll: rows of (the roll's bound, a count or an
# inclusive range of counts), the bounds rising to 1.
PINS_PER_PART = [(0.12, 1), (0.72, 2), (0.87, (3, 8)), (0.97, (9, 24)), (1.0, (25, 100))]
PINS_PER_NET = [(0.05, 1), (0.6, 2), (0.92, (3, 8)), (1.0, (9, 64))]


def pick_count(rng, table):
    """A count from `table` (see PINS_PER_PART) for one roll of `rng`."""
    roll = rng.random()
    for bound, count in table:
        if roll < bound:
            break
    return rng.randint(*count) if isinstance(count, tuple) else count


def insert_at(rng, base, piece):
    at = rng.randint(0, len(base))
    return base[:at] + piece + base[at:]


def random_word(rng, low, high):
    letters = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_/-+.~#"
    return bytes(rng.choice(letters) for _ in range(rng.randint(low, high)))


def tricky(rng, base, others):
    """A name made from `base` (bytes) to hit one corner; `others` are
    names already made, to make relatives of."""
    kind = rng.randrange(20)
    if kind == 0:
        return base.swapcase() if base.swapcase() != base else base.lower() + b"x"
    if kind == 1:
        if others:
            other = pick_bytes(rng, others)
            return rng.choice([other + b"0", other + b"_", other[:-1] or b"Z",
                               other + other[-1:], other.swapcase()])
        return base + b"0"
    if kind == 2:
        return b"/a_rather_long_sheet_name/sub_sheet/" + base
    if kind == 3:
        stem = b"ABCDEFGHIJ"[:rng.choice([6, 7, 8, 9])]
        return stem + rng.choice([b"", b"1", b"2", b"A", b"a", b"\x82\xa0", b" x"])
    if kind == 4:
        return rng.choice([base + b"," + random_word(rng, 1, 4), b"," + base,
                           base + b",", b"A,,B", b",", base + b", " + base])
    if kind == 5:
        return rng.choice([base + b"\"", b"\"" + base, b"a\"\"b", b"\"",
                           b"\"" + base + b"\"", base + b"\",\"" + base,
                           b"\"\"", base + b"\"x"])
    if kind == 6:
        return insert_at(rng, base, rng.choice([b" ", b"  ", b" , "]))
    if kind == 7:
        return insert_at(rng, base, pick_bytes(rng, SJIS_PAIRS))
    if kind == 8:
        return insert_at(rng, base, pick_bytes(rng, LONE_HIGH))
    if kind == 9:
        return insert_at(rng, base, pick_bytes(rng, UTF8_GOOD))
    if kind == 10:
        return insert_at(rng, base, pick_bytes(rng, UTF8_BAD))
    if kind == 11:
        return insert_at(rng, base, pick_bytes(rng, CONTROL))
    if kind == 12:
        if rng.random() < 0.5:
            return (base * (rng.randint(300, 3000) // max(len(base), 1) + 1))[:3000]
        return random_word(rng, 200, 2500)
    if kind == 13:
        return pick_bytes(rng, WORDS) + rng.choice([b"", b"1", b" x"])
    if kind == 14:
        return rng.choice([b"1", b"a", b".", b"|", b"-", b"0", b"#", b"~", b"_",
                           b"1.1", base + b"|" + base, base + b"." + base])
    if kind == 15:
        return insert_at(rng, base, b"\xef\xbb\xbf")
    if kind == 16:
        return rng.choice([b"\x82\xa0", b"\x82\xa0" + base, b"\xe3\x80\x9c" + base,
                           b"\xc2\xb5" + base, b"\xff" + base, b"\x7e" + base])
    if kind == 17:
        # Names that the default reading turns into one another: a byte
        # above 0x7F or a control byte becomes a blank, and blanks at the
        # ends are trimmed.
        return rng.choice([b"\xb5" + base, base + b"\x00", b"\t" + base,
                           b"\xc2\xb5" + base, base + b"\x80"])
    if kind == 18:
        return b"\xef\xbb\xbf" + base
    return random_word(rng, 1, 12)


class Style:
    """How one log is written: how often names are tricky, items padded,
    quoting sloppy and so on."""

    def __init__(self, rng):
        self.tricky = rng.choice([0.0, 0.0, 0.02, 0.05, 0.1, 0.25, 0.5])
        self.pin_tricky = rng.choice([0.0, 0.0, 0.02, 0.1])
        self.pad = rng.choice([0.0, 0.0, 0.05, 0.2])
        self.quote_any = rng.choice([0.0, 0.0, 0.02, 0.2])
        self.sloppy = rng.choice([0.0] * 6 + [0.05, 0.3])
        self.empty_items = rng.choice([0.0, 0.0, 0.02, 0.1])
        self.duplicates = rng.choice([0.0, 0.0, 0.01, 0.05, 0.2])
        self.odd = rng.choice([0.0, 0.0, 0.02, 0.2])
        self.noise_lines = rng.choice([0.0, 0.0, 0.01, 0.05])
        self.nolist_anywhere = rng.choice([0.0, 0.0, 0.01, 0.05])
        self.mid_listing = rng.choice([0.0, 0.0, 0.0, 0.005, 0.03])
        self.split_nets = rng.choice([0.0, 0.05, 0.2])
        self.list_inside = rng.choice([0.0, 0.0, 0.05])
        self.cr_inside = rng.choice([0.0] * 6 + [0.01])
        self.pairs_per_record = rng.choice([(1, 8), (1, 8), (8, 8), (1, 3), (1, 40)])
        self.line_end = rng.choice([b"\n"] * 8 + [b"\r\n", b"\r\n", "mixed"])


class Writer:
    """Turns records (lists of item bytes) into the lines of one log."""

    def __init__(self, rng, style):
        self.rng = rng
        self.style = style
        self.lines = []

    def item(self, name):
        rng = self.rng
        style = self.style
        needs_quotes = b"," in name or b"\"" in name
        if name and (needs_quotes or rng.random() < style.quote_any):
            if needs_quotes and rng.random() < style.sloppy:
                text = name  # unquoted: it splits, or starts quoting
            else:
                text = b"\"" + name.replace(b"\"", b"\"\"") + b"\""
        else:
            text = name
        if rng.random() < style.pad:
            text = (rng.choice([b" ", b"  ", b"\t", b" \t"]) + text
                    + rng.choice([b"", b" ", b"\t", b"   "]))
        return text

    def record(self, word, names, raw_word=False):
        rng = self.rng
        style = self.style
        if not raw_word and rng.random() < 0.01:
            word = pick_bytes(rng, SPELLED_OFF) % word
        items = [word]
        for name in names:
            if rng.random() < style.empty_items:
                items.append(rng.choice([b"", b"\"\"", b"  ", b"\t"]))
            items.append(self.item(name))
        if rng.random() < style.empty_items:
            items.append(b"")  # a trailing comma
        line = b",".join(items)
        if rng.random() < style.cr_inside:
            line = insert_at(rng, line, b"\r")
        self.lines.append(line)

    def raw(self, line):
        self.lines.append(line)

    def noise(self):
        rng = self.rng
        self.raw(rng.choice([
            b"", b"", b" ", b"\t", b",,,", b",#node,X", b"; comment",
            pick_bytes(rng, MISSPELLED) + b"," + random_word(rng, 1, 6) + b",1",
            pick_bytes(rng, MISSPELLED),
            b"\x82\xa0\x82\xa2", b"\xef\xbb\xbf#node,BOM_MID",
            b"\"#con\",QA,1", b" #con , QB , 2 ", b"\x00\x00",
        ]))

    def data(self):
        rng = self.rng
        end = self.style.line_end
        out = bytearray()
        for line in self.lines:
            out += line
            if end == "mixed":
                out += rng.choice([b"\n", b"\r\n", b"\r\r\n", b"\n"])
            else:
                out += end
        if self.lines and rng.random() < 0.15:
            # The last line without its LF.
            while out.endswith(b"\n") or out.endswith(b"\r"):
                out.pop()
        return bytes(out)


def make_parts(rng, style, count):
    """Part names and their pins: a list of [name, [pin names]]."""
    names = Names()
    parts = []
    top = max(10, count * rng.choice([1, 2, 10]))
    while len(parts) < count:
        base = pick_bytes(rng, PREFIXES) + b"%d" % rng.randint(1, top)
        if rng.random() < style.tricky:
            name = tricky(rng, base, names.names)
        else:
            name = base
        if not names.add(name):
            continue
        pins = pick_count(rng, PINS_PER_PART)
        parts.append([name, pin_names(rng, style, pins)])
    return parts


def pin_names(rng, style, count):
    kind = rng.random()
    if kind < 0.75 or count < 4:
        pins = [b"%d" % i for i in range(1, count + 1)]
    elif kind < 0.9:
        rows = b"ABCDEFGHJKLMNPRTUVWY"
        side = 1
        while side * side < count:
            side += 1
        pins = [rows[r % 20:r % 20 + 1] + (b"A" if r >= 20 else b"") + b"%d" % c
                for r in range(side) for c in range(1, side + 1)][:count]
    else:
        pins = [b"%d.%d" % (i // 4 + 1, i % 4 + 1) for i in range(count)]
    if style.pin_tricky:
        seen = Names()
        out = []
        for pin in pins:
            if rng.random() < style.pin_tricky:
                pin = tricky(rng, pin, out)
            if seen.add(pin):
                out.append(pin)
        pins = out or [b"1"]
    if rng.random() < 0.05:
        rng.shuffle(pins)
    return pins


def net_name(rng, style, nets, serial):
    if rng.random() < 0.15:
        name = rng.choice(SHEETS) + pick_bytes(rng, SIGNALS) + b"%d" % rng.randint(0, 50)
    elif rng.random() < 0.3:
        name = b"Net-(%s%d-Pad%d)" % (pick_bytes(rng, PREFIXES), rng.randint(1, 99),
                                      rng.randint(1, 4))
    else:
        name = b"N%05d" % serial
    if rng.random() < style.tricky:
        name = tricky(rng, name, nets.names)
    return name


def carve_nets(rng, style, pins, large_nets):
    """Splits the (part, pin) pairs into nets: a list of lists of pairs."""
    rng.shuffle(pins)
    nets = []
    at = 0
    for size in large_nets:
        nets.append(pins[at:at + size])
        at += size
    while at < len(pins):
        size = pick_count(rng, PINS_PER_NET)
        nets.append(pins[at:at + size])
        at += size
    return [net for net in nets if net]


def big_pair(rng, parts, nets):
    """Two parts of 100 to 700 pins on the same nets, some with several of
    their pins on one net, with small parts beside them."""
    count = rng.choice([rng.randint(17, 120), rng.randint(100, 700)])
    names = [b"BIGA", b"BIGB"] if rng.random() < 0.5 else [b"U1000", b"U1001"]
    if rng.random() < 0.3:
        names = [b"FPGA_BANK_A", b"FPGA_BANK_B"]  # the first eight bytes shared
    first = [names[0], [b"%d" % i for i in range(1, count + 1)]]
    second = [names[1], [b"%d" % i for i in range(1, count + 1)]]
    if rng.random() < 0.3:
        rng.shuffle(second[1])
    smalls = [part for part in parts if part[1]]
    parts.extend([first, second])
    a, b = len(parts) - 2, len(parts) - 1
    i = 0
    while i < count:
        if rng.random() < 0.15:
            run = rng.randint(2, 40)
        else:
            run = 1
        net = []
        for j in range(i, min(i + run, count)):
            net.append((a, j))
            net.append((b, j))
        extra = []
        for _ in range(rng.choice([0, 0, 1, 2, 5])):
            if smalls:
                extra.append(pick_bytes(rng, smalls))
        nets.append((net, extra))
        i += run


def make_log(rng, index):
    roll = rng.random()
    if roll < 0.01:
        return degenerate(rng)
    if roll < 0.04:
        return noise_log(rng)
    style = Style(rng)
    size = rng.random()
    if size < 0.55:
        count = rng.randint(1, 12)
    elif size < 0.85:
        count = rng.randint(12, 80)
    elif size < 0.97:
        count = rng.randint(80, 600)
    else:
        count = rng.randint(1000, 4000)
    parts = make_parts(rng, style, count)

    large_nets = []
    if rng.random() < 0.12:
        for _ in range(rng.randint(1, 3)):
            large_nets.append(rng.randint(100, 600))
        need = sum(large_nets)
        filler = 0
        while sum(len(p[1]) for p in parts) < need + 10:
            parts.append([b"CF%d" % filler, [b"1", b"2"]])
            filler += 1

    pins = [(k, j) for k, part in enumerate(parts) for j in range(len(part[1]))]
    carved = carve_nets(rng, style, pins, large_nets)
    nets = [(net, []) for net in carved]
    if rng.random() < 0.1:
        big_pair(rng, parts, nets)
    rng.shuffle(nets)

    writer = Writer(rng, style)
    net_names = Names()
    used = []  # pairs already written, for duplicates of later batches

    # A log that starts with #con before any #node: its pairs lie on the net
    # with no name.
    if rng.random() < 0.08:
        k = rng.randrange(len(parts))
        if parts[k][1]:
            writer.record(b"#con", [parts[k][0], parts[k][1][0], b"HEAD", b"1"])

    many_tables_at = None
    if rng.random() < 0.05:
        many_tables_at = rng.randint(len(nets) // 2, len(nets))
    wide_at = rng.randint(0, len(nets)) if rng.random() < 0.03 else None
    wired = Names()  # parts written so far
    batches = []  # the part names of each net written so far

    for serial, (net, extra) in enumerate(nets):
        if serial == many_tables_at:
            many_tables(rng, writer, parts, wired.names, batches)
        if serial == wide_at:
            wide(rng, writer)
        if rng.random() < 0.02 and net_names.names:
            name = pick_bytes(rng, net_names.names)  # a repeated net name
        else:
            name = net_name(rng, style, net_names, serial)
            net_names.add(name)
        pairs = [(parts[k][0], parts[k][1][j]) for k, j in net]
        for part in extra:
            pairs.append((part[0], rng.choice(part[1])))
        rng.shuffle(pairs)
        if rng.random() < style.duplicates and pairs:
            # A pin again: in the same batch or from an earlier one.
            for _ in range(rng.randint(1, 3)):
                if used and rng.random() < 0.5:
                    pairs.insert(rng.randint(0, len(pairs)), pick_bytes(rng, used))
                else:
                    at = rng.randrange(len(pairs))
                    pairs.insert(at, pairs[at])
        used.extend(pairs[:3])
        for part, _ in pairs:
            wired.add(part)
        if many_tables_at is not None:
            batches.append([part for part, _ in pairs])
        write_net(rng, style, writer, name, pairs, parts, net_names)
        if rng.random() < style.nolist_anywhere:
            nolist(rng, writer, net_names)
        if rng.random() < style.noise_lines:
            writer.noise()
        if rng.random() < style.mid_listing:
            listing(rng, writer, parts)
            if rng.random() < 0.5:
                # More pins after the listing, without a #node: a new batch
                # under the old net name.
                k = rng.randrange(len(parts))
                writer.record(b"#con", [parts[k][0], b"AFTER%d" % serial,
                                        b"LATE%d" % serial, b"1"])
    if many_tables_at is not None and many_tables_at >= len(nets):
        many_tables(rng, writer, parts, wired.names, batches)

    # The trailer.
    if rng.random() < 0.7:
        nolist(rng, writer, net_names)
    for _ in range(rng.choice([0, 1, 1, 1, 2, 3])):
        table(rng, writer, parts)
    for _ in range(rng.choice([0, 1, 1, 1, 1, 1, 2, 3])):
        writer.record(b"#all_list", [] if rng.random() < 0.9 else [b"X"])
    if rng.random() < 0.1:
        k = rng.randrange(len(parts))
        writer.record(b"#con", [parts[k][0], b"TAIL", b"TAILPART", b"1"])
    return finish(rng, writer.data())


def write_net(rng, style, writer, name, pairs, parts, net_names):
    roll = rng.random()
    if roll < 0.02:
        writer.record(b"#node", [])  # no name: the net keeps the old one
    elif roll < 0.03:
        writer.record(b"#node", rng.choice([[b""], [b"\"\""], [b" "], [b"", b""]]))
    elif roll < 0.05:
        writer.record(b"#node", [b"", name, b"IGNORED"])
    else:
        writer.record(b"#node", [name])
    low, high = style.pairs_per_record
    if rng.random() < 0.01:
        low, high = 14, 450  # one record of many items: columns past Z and ZZ
    at = 0
    while at < len(pairs):
        if rng.random() < style.split_nets and at > 0:
            # The rest of the net as a batch of its own under a new #node of
            # the same name.
            writer.record(b"#node", [name])
        elif rng.random() < style.list_inside and at > 0:
            # A table between the net's records: the #con records after it
            # make a new batch under the same name.
            table(rng, writer, parts)
        take = rng.randint(low, high)
        chunk = pairs[at:at + take]
        at += take
        items = []
        for part, pin in chunk:
            items.append(part)
            items.append(pin)
        if rng.random() < style.odd:
            items.append(rng.choice([parts[rng.randrange(len(parts))][0], b"ODD"]))
        writer.record(b"#con", items)


def nolist(rng, writer, net_names):
    names = []
    for _ in range(rng.randint(0, 6)):
        roll = rng.random()
        if roll < 0.6 and net_names.names:
            names.append(pick_bytes(rng, net_names.names))
        elif roll < 0.8:
            names.append(pick_bytes(rng, RAILS))
        else:
            names.append(random_word(rng, 1, 6))
    if names and rng.random() < 0.2:
        names.append(names[0])  # the same name twice
    writer.record(b"#nolist", names)


def table_names(rng, parts):
    names = []
    roll = rng.random()
    if roll < 0.05:
        return names  # no parts
    count = rng.choice([1, 1, 2, 2, 3, 4, 8]) if roll < 0.95 else rng.randint(27, 60)
    for _ in range(count):
        r = rng.random()
        if r < 0.8:
            names.append(parts[rng.randrange(len(parts))][0])
        elif r < 0.9:
            name = parts[rng.randrange(len(parts))][0]
            names.append(rng.choice([name.swapcase(), name + b"0", name[:-1] or b"?"]))
        else:
            names.append(random_word(rng, 1, 8))  # most likely no part
    big = [p[0] for p in parts if len(p[1]) > 16]
    if big and rng.random() < 0.5:
        names[0:0] = rng.sample(big, min(len(big), rng.randint(1, 2)))
    if names and rng.random() < 0.1:
        names.append(names[0])  # one part twice
    return names


def table(rng, writer, parts):
    writer.record(b"#list", table_names(rng, parts))


def listing(rng, writer, parts):
    if rng.random() < 0.6:
        table(rng, writer, parts)
    else:
        writer.record(b"#all_list", [])


def many_tables(rng, writer, parts, wired, batches):
    """260 to 700 tables in a row. Three parts already wired are each named
    in one of the first tables and again exactly 254, 255 and 256 tables
    later, and neither they nor a part that shares a net with them is named
    in the tables between: a table counter that wraps must not take the
    ports written by the first of them as written in the second. `batches`
    are the part names of each net written so far."""
    count = rng.randint(260, 700)
    pool = wired or [part[0] for part in parts]
    rares = rng.sample(pool, min(3, len(pool)))
    apart = {}
    for members in batches:
        if any(rare in members for rare in rares):
            for name in members:
                apart[name] = True
    for rare in rares:
        apart[rare] = True
    common = [name for name in pool if name not in apart]
    common = common[:rng.randint(1, 8)] or [b"NOPART"]
    others = [part for part in parts[:40] if part[0] not in apart] or [[b"NOPART", []]]
    plan = {}
    for rare, gap in zip(rares, [254, 255, 256]):
        first = rng.randint(0, 3)
        plan.setdefault(first, []).append(rare)
        plan.setdefault(first + gap, []).append(rare)
    for t in range(count):
        if t in plan:
            extra = [pick_bytes(rng, common)] if rng.random() < 0.5 else []
            writer.record(b"#list", plan[t] + extra)
        elif rng.random() < 0.8:
            writer.record(b"#list", rng.sample(common, rng.randint(1, len(common))))
        else:
            writer.record(b"#list", table_names(rng, others))


def wide(rng, writer):
    """One #con of 360 to 480 pairs with pins repeated late in it, and one
    #list of 700 to 760 names with unknown ones among the last: reports in
    columns past ZZ."""
    count = rng.randint(360, 480)
    names = [b"W%d" % i for i in range(count)]
    pairs = [[name, b"1"] for name in names]
    for _ in range(rng.randint(1, 4)):
        at = rng.randint(352, count - 1)
        pairs.insert(at, [names[rng.randrange(at)], b"1"])
    writer.record(b"#node", [b"WIDE"])
    writer.record(b"#con", [item for pair in pairs for item in pair])
    columns = [pick_bytes(rng, names) for _ in range(rng.randint(700, 760))]
    for _ in range(rng.randint(1, 3)):
        columns[rng.randint(702, len(columns) - 1)] = b"NOPART%d" % rng.randint(0, 9)
    writer.record(b"#list", columns)


def degenerate(rng):
    return rng.choice([b"", b"\xef\xbb\xbf", b"\xef\xbb", b"\n\n\n", b"   \r\n\t\n",
                       b"#all_list", b"#list\n#all_list\n", b"\xef\xbb\xbf#all_list\n",
                       b"#node\n#con\n#nolist\n#list\n#all_list\n", b"\x1a#node,A\n",
                       b"#con,A,1,B,2\n#all_list\n", b"\x00\x00\x00\n"])


def noise_log(rng):
    """Lines of random bytes, command words and names."""
    pieces = WORDS * 6 + [b",", b",", b",", b"\"", b"\"\"", b" ", b"\t", b"\r",
                          b"\x00", b"A", b"B", b"1", b"2", b"N", b"\x82\xa0",
                          b"\xff", b"\xc3\xa9", b"\xe3\x81", b"\xef\xbb\xbf", b"|",
                          b".", b"\x81\x60", b"#", b"\x7f"]
    lines = []
    for _ in range(rng.randint(1, 200)):
        lines.append(b"".join(rng.choice(pieces) for _ in range(rng.randint(0, 20))))
    data = b"\n".join(lines) + (b"\n" if rng.random() < 0.8 else b"")
    return finish(rng, data)


def finish(rng, data):
    """A byte-order mark before some files, a 0x1A in some."""
    if rng.random() < 0.08:
        data = b"\xef\xbb\xbf" + data
    roll = rng.random()
    if roll < 0.02 and data:
        at = rng.randrange(len(data))
        data = data[:at] + b"\x1a" + data[at:]  # the rest is never read
    elif roll < 0.04:
        data += b"\x1a"
    return data


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--count", type=int, required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    total = 0
    for index in range(args.count):
        rng = random.Random("tavrin-random-log/%d/%d" % (args.seed, index))
        data = make_log(rng, index)
        total += len(data)
        with open(os.path.join(args.out, "rnd-%05d.csv" % index), "wb") as out:
            out.write(data)
    print("%d logs, %d bytes, in %s" % (args.count, total, args.out), file=sys.stderr)


if __name__ == "__main__":
    main()
