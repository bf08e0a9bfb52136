#!/usr/bin/env python3
"""Writes a synthetic board netlist log for benchmarking tavrin_csv.

    gen_netlist.py --parts N [--seed S] [-o OUT]
    gen_netlist.py --hostile-names N [--seed S] [-o OUT]
    gen_netlist.py --explosive SHAPE --size N [--plain] [--seed S] [-o OUT]

Board mode (--parts N) draws a board whose part mix, pin counts and net sizes
follow the real board logs: mostly 2-pin passives (about 45% capacitors, 25%
resistors, plus inductors, ferrite beads, diodes, fuses, test points), some
3-8 pin transistors, regulators and small logic, ICs of 8-100 pins, and a few
large BGAs, FPGAs and connectors of 100-500 pins. The board is laid out in
hierarchical sheets; most signal nets stay inside one sheet. Every pin lies on
exactly one net and no (part, pin) pair repeats, so a run reports nothing.

Power: GND touches about 70% of the parts (every capacitor's pin 2, several
pins of each IC, most connectors...), and a handful of rails (+3V3, +1V8,
+1V2...) touch fewer; some sheets have local rails of their own
(/fpga_io/VCCIO_B3). By default each power net is one batch, one #node and all
its #con records, as a CAD tool writes one big ground net (--one-ground);
--split-power K writes each power net as batches of at most K pins instead,
each batch again under the rail's name.

Records: nets in name order, each as #node,NAME then #con records of up to 8
pairs; then one #nolist naming the power nets, one #list of the ten parts with
the most pins, and one #all_list.

Hostile mode (--hostile-names N) writes N distinct part names in scrambled
order, one pin each, 8 parts to a net (#node,H<k> then one #con of 8 pairs),
then the same trailer. It has almost no wiring: what it measures is the cost
of looking up and adding many distinct names.

Explosive mode (--explosive SHAPE --size N) writes one of the inputs whose
cost explodes in a careless engine, N being its size (list-growing,
list-excluded, wide-table, crowded-names and one-net-batches are hostile
end-to-end tests too, at one size each; crowded-names chooses the same names
as the test):

  list-growing     a part U gains a pin on a net of its own before each of N
                   tables of a one-pin part R on U's first net: each table is
                   two lines, but one that looks at all of U's pins costs N^2.
  list-nets        N nets of one one-pin part each, then N #list records that
                   name no part: tables that cost the whole model each.
  list-excluded    a part B of N pins on the net G, which #nolist excludes,
                   then N tables of B: each is its header alone, but one that
                   walks all of B's pins to find none that starts a row costs
                   N^2.
  wide-table       one #list naming one part N times: a table of N columns
                   and no rows (its net is in #nolist); memory per column.
  crowded-names    N part names crafted against the part-name index's hash as
                   it was before it was seeded, eight one-pin parts to a net,
                   then N more pins of the last of them and a table of it.
                   The names are "Q<number>" whose slot in the index's final
                   table lies in its first sixteenth (one in sixteen numbers),
                   so that linear probing joins them into one run that every
                   new name and every lookup of a late one walks. --plain
                   writes names from the same range of numbers without the
                   choice: ordinary names, as many, of the same lengths.
  one-net-batches  the net N named again before each of N pins of a part U, so
                   that each pin is a batch of its own, then #all_list: a
                   listing that walks U's pins on the net once per batch
                   costs N^2.
  colliding-nets   N nets, each with a pin of a part U and a one-pin part of
                   its own, then #all_list; the net names are spelled from the
                   pairs of colliding_blocks.txt (see collide_names.cc), so
                   that all of them have the same unseeded hash: a table of
                   U's pins by net hash then has one run of N entries to walk.
                   At most 2^(pairs) nets (65,536). --plain writes random
                   names of the same length instead.

A summary of what was written goes to standard error. Python 3 standard
library only; the same seed and options give the same file.
"""

import argparse
import math
import os
import random
import sys

MAIN_RAILS = ["GND", "+3V3", "+1V8", "+1V2", "+5V", "+1V0", "+2V5", "+12V",
              "VBAT", "+3V3_SB"]

SHEET_WORDS = ["mcu", "usb", "power", "ddr", "eth", "audio", "sensors", "fpga",
               "clocking", "adc", "dac", "hdmi", "pcie", "sata", "wifi", "can",
               "rs485", "motor", "led", "debug", "flash", "emmc", "sdcard",
               "camera", "lcd", "touch", "battery", "charger", "codec", "phy"]
SPACED_SHEETS = ["Power Supply", "QSGMII PHY", "Front Panel", "Analog In",
                 "Standby Rails", "DDR3 SDRAM"]
COMMA_SHEETS = ["USB&HDMI,WiFi", "NAND Flash , eMMC"]

SIGNALS = ["SDA", "SCL", "D+", "D-", "TX", "RX", "CLK", "~RESET", "EN", "INT#",
           "MISO", "MOSI", "SCK", "CS", "LED", "ADC_IN", "DQ", "DQS_P", "DQS_N",
           "A", "BA", "CKE", "ODT", "PGOOD", "FB", "SW", "BOOT", "TXD_P",
           "TXD_N", "RXD_P", "RXD_N", "MDIO", "MDC", "PWM", "SENSE_HI",
           "SENSE_LO", "VREF", "XTAL_IN", "XTAL_OUT", "GPIO", "IRQ", "WAKE"]

LOCAL_RAILS = ["VCCIO", "VDDA", "AVDD", "VCC_PLL", "VREF_DDR", "VDD_CORE",
               "A2V5", "A1V0"]

# JEDEC ball rows: letters without I, O, Q, S, X, Z, then two-letter rows.
BALL_ROWS = [c for c in "ABCDEFGHJKLMNPRTUVWY"]
BALL_ROWS += [a + b for a in "A" for b in BALL_ROWS]


def ball_names(count):
    side = int(math.ceil(math.sqrt(count)))
    names = []
    for row in BALL_ROWS:
        for col in range(1, side + 1):
            names.append("%s%d" % (row, col))
            if len(names) == count:
                return names
    raise ValueError("too many balls")


def edge_names(count):
    half = (count + 1) // 2
    names = ["A%d" % i for i in range(1, half + 1)]
    names += ["B%d" % i for i in range(1, count - half + 1)]
    return names


def field(name):
    if "," in name or '"' in name:
        return '"' + name.replace('"', '""') + '"'
    return name


class Part:
    __slots__ = ("ref", "kind", "pins", "sheet")

    def __init__(self, ref, kind, pins, sheet):
        self.ref = ref
        self.kind = kind
        self.pins = pins
        self.sheet = sheet


class Board:
    def __init__(self, parts, seed, split_power):
        self.rng = random.Random(seed)
        self.target = parts
        self.split_power = split_power
        self.counters = {}
        self.parts = []
        self.nets = {}          # name -> list of (ref, pin)
        self.power = []         # power net names, main rails first
        self.used_names = set()

    def ref(self, prefix):
        n = self.counters.get(prefix, 0) + 1
        self.counters[prefix] = n
        return "%s%d" % (prefix, n)

    # ---- parts -----------------------------------------------------------

    # Cumulative mix, close to the real boards of the data folder: up to
    # which draw, the reference prefix, the kind, and the pin count (a list
    # to choose from, or one number). Past the last row come the large parts.
    PART_MIX = (
        (0.45, "C", "C", 2),
        (0.70, "R", "R", 2),
        (0.73, "FB", "L", 2),
        (0.745, "L", "L", 2),
        (0.77, "D", "D", 2),
        (0.78, "F", "L", 2),
        (0.82, "TP", "TP", 2),
        (0.835, "Q", "Q", 3),
        (0.86, "U", "REG", [3, 5, 5, 6, 8, 8]),
        (0.87, "RN", "RN", [4, 8, 8]),
        (0.875, "Y", "Y", 4),
        (0.94, "U", "IC", [8, 8, 10, 14, 16, 16, 20, 24, 28, 32, 32, 36,
                           40, 44, 48, 48, 56, 64, 64, 80, 100]),
        (0.965, "J", "J", [2, 3, 4, 4, 6, 8, 10, 12, 16, 20, 24, 40]),
        (0.996, "D", "D", [2, 3, 4, 5, 6]),
    )

    def draw_part(self, sheet):
        r = self.rng.random()
        for upto, prefix, kind, pins in self.PART_MIX:
            if r < upto:
                n = pins if isinstance(pins, int) else self.rng.choice(pins)
                return Part(self.ref(prefix), kind, [str(i) for i in range(1, n + 1)], sheet)
        return self.draw_large(sheet)

    def draw_large(self, sheet):
        r = self.rng.random()
        if r < 0.65:
            n = self.rng.choice([121, 144, 196, 256, 256, 324, 400, 484])
            return Part(self.ref("U"), "BGA", ball_names(n), sheet)
        if r < 0.8:
            n = self.rng.choice([100, 128, 144, 176, 208])
            return Part(self.ref("U"), "BIG", [str(i) for i in range(1, n + 1)], sheet)
        n = self.rng.choice([120, 164, 200, 260, 314, 500])
        pins = edge_names(n) if self.rng.random() < 0.5 else [str(i) for i in range(1, n + 1)]
        return Part(self.ref("J"), "BIG", pins, sheet)

    def sheet_names(self, count):
        names = []
        seen = set()
        for i in range(count):
            depth = self.rng.choice([1, 1, 2, 2, 3])
            for attempt in range(100):
                parts = []
                for d in range(depth):
                    r = self.rng.random()
                    if r < 0.06:
                        parts.append(self.rng.choice(SPACED_SHEETS))
                    elif r < 0.07:
                        parts.append(self.rng.choice(COMMA_SHEETS))
                    else:
                        w = self.rng.choice(SHEET_WORDS)
                        if count > 20:
                            w += str(self.rng.randrange(1, 1 + count // 10 + 1))
                        parts.append(w)
                name = "/" + "/".join(parts) + "/"
                if name not in seen:
                    break
            else:
                name = "/sheet%d/" % i
            seen.add(name)
            names.append(name)
        return names

    # ---- nets ------------------------------------------------------------

    def build(self):
        rng = self.rng
        sheet_count = max(1, self.target // 40)
        sheets = self.sheet_names(sheet_count)
        rail_count = min(len(MAIN_RAILS), 5 + int(math.log10(max(10, self.target))))
        rails = MAIN_RAILS[:rail_count]
        supplies = rails[1:]
        # Rail popularity: +3V3 carries most logic, the others less.
        weights = [8, 4, 3, 2, 2, 1, 1, 1, 1][:len(supplies)]

        power_pins = {name: [] for name in rails}
        self.used_names.update(rails)
        local = {}              # sheet index -> list of local rail names
        signal_by_sheet = [[] for _ in sheets]

        # Sheets get runs of parts of 15-80, the whole board self.target.
        parts_per_sheet = [0] * sheet_count
        for i in range(self.target):
            parts_per_sheet[rng.randrange(sheet_count)] += 1
        for s in range(sheet_count):
            if rng.random() < 0.15:
                count = rng.randint(1, 2)
                local[s] = [sheets[s] + w for w in rng.sample(LOCAL_RAILS, count)]
                for name in local[s]:
                    power_pins[name] = []
                    self.used_names.add(name)
            sheet_rail = rng.choices(supplies, weights)[0]
            for _ in range(parts_per_sheet[s]):
                part = self.draw_part(s)
                self.parts.append(part)
                self.wire_part(part, sheet_rail, supplies, weights, power_pins,
                               local.get(s), signal_by_sheet[s])

        # Signal nets: mostly within a sheet; about one pin in eight joins
        # a board-wide net (buses, clocks, resets).
        crossing = []
        for s, pool in enumerate(signal_by_sheet):
            rng.shuffle(pool)
            keep = []
            for pin in pool:
                (crossing if rng.random() < 0.12 else keep).append(pin)
            self.cut_nets(keep, sheets[s])
        rng.shuffle(crossing)
        self.cut_nets(crossing, "/")

        # Every power net is kept, even when it got no pin: a rail with
        # fewer than two pins gets one extra capacitor to GND per pin short.
        for name, pins in power_pins.items():
            while len(pins) < 2:
                part = Part(self.ref("C"), "C", ["1", "2"], 0)
                self.parts.append(part)
                pins.append((part.ref, "1"))
                power_pins["GND"].append((part.ref, "2"))
        for name, pins in power_pins.items():
            self.nets[name] = pins
            self.power.append(name)

    def wire_part(self, part, sheet_rail, supplies, weights, power_pins,
                  local_rails, signals):
        rng = self.rng
        ref = part.ref
        kind = part.kind
        pins = part.pins
        rail = sheet_rail
        if local_rails and rng.random() < 0.5:
            rail = rng.choice(local_rails)

        def to(net, pin):
            power_pins[net].append((ref, pin))

        if kind == "C":
            r = rng.random()
            if r < 0.78:
                to(rail, "1")
                to("GND", "2")
            elif r < 0.92:
                signals.append((ref, "1"))
                to("GND", "2")
            else:
                signals.append((ref, "1"))
                signals.append((ref, "2"))
            return
        if kind == "R":
            r = rng.random()
            if r < 0.18:
                to(rail, "1")
                signals.append((ref, "2"))
            elif r < 0.26:
                signals.append((ref, "1"))
                to("GND", "2")
            else:
                signals.append((ref, "1"))
                signals.append((ref, "2"))
            return
        if kind in ("L", "D", "TP", "Y", "RN", "Q"):
            gnd = {"L": 0.05, "D": 0.3, "TP": 0.5, "Y": 0.5, "RN": 0.1, "Q": 0.4}[kind]
            for i, pin in enumerate(pins):
                if i == len(pins) - 1 and rng.random() < gnd:
                    to("GND", pin)
                elif kind == "TP" and rng.random() < 0.2:
                    to(rng.choices(supplies, weights)[0], pin)
                else:
                    signals.append((ref, pin))
            return
        if kind == "J":
            grounds = set(pin for pin in pins if rng.random() < 0.2)
            if not grounds and len(pins) >= 2 and rng.random() < 0.8:
                # Most connectors carry a ground.
                grounds.add(pins[-1])
            for pin in pins:
                if pin in grounds:
                    to("GND", pin)
                elif rng.random() < 0.07:
                    to(rail, pin)
                else:
                    signals.append((ref, pin))
            return
        # ICs, regulators and the large parts: several ground and supply
        # pins, the rest signals. BGAs carry a larger share of both.
        n = len(pins)
        gnd_share = 0.22 if kind == "BGA" else 0.14
        supply_share = 0.16 if kind == "BGA" else 0.1
        grounds = max(1, int(round(n * gnd_share)))
        supplies_n = max(1, int(round(n * supply_share)))
        order = list(range(n))
        rng.shuffle(order)
        core = supplies[:4]
        own_rails = [rail] + rng.sample(core, min(len(core), 1 + n // 150))
        for k, idx in enumerate(order):
            pin = pins[idx]
            if k < grounds:
                to("GND", pin)
            elif k < grounds + supplies_n:
                to(own_rails[k % len(own_rails)], pin)
            else:
                signals.append((ref, pin))

    def net_size(self):
        r = self.rng.random()
        if r < 0.55:
            return 2
        if r < 0.8:
            return self.rng.randint(3, 4)
        if r < 0.93:
            return self.rng.randint(5, 8)
        if r < 0.995:
            return self.rng.randint(9, 64)
        return self.rng.randint(65, 300)

    def cut_nets(self, pool, sheet):
        i = 0
        while i < len(pool):
            size = self.net_size()
            if len(pool) - (i + size) < 2:
                size = len(pool) - i
            members = pool[i:i + size]
            i += size
            self.nets[self.net_name(sheet, members)] = members

    def net_name(self, sheet, members):
        rng = self.rng
        r = rng.random()
        if r < 0.45:
            ref, pin = members[0]
            name = "Net-(%s-Pad%s)" % (ref, pin)
        else:
            base = rng.choice(SIGNALS)
            prefix = sheet if r < 0.9 else ""
            name = prefix + base
            k = 0
            while name in self.used_names:
                k += 1
                name = "%s%s%d" % (prefix, base, k)
        self.used_names.add(name)
        return name

    # ---- output ----------------------------------------------------------

    def write(self, out):
        lines = 0
        rng = self.rng
        for name in sorted(self.nets):
            members = self.nets[name]
            rng.shuffle(members)
            batch = len(members)
            if name in self.power and self.split_power:
                batch = self.split_power
            for start in range(0, len(members), batch):
                out.write("#node,%s\n" % field(name))
                lines += 1
                chunk = members[start:start + batch]
                for j in range(0, len(chunk), 8):
                    pairs = chunk[j:j + 8]
                    out.write("#con," + ",".join(
                        "%s,%s" % (field(r), field(p)) for r, p in pairs) + "\n")
                    lines += 1
        lines += write_trailer(out, self.power, self.parts)
        return lines


def write_trailer(out, power, parts):
    out.write("#nolist," + ",".join(field(n) for n in power) + "\n")
    top = sorted(parts, key=lambda p: (-len(p.pins), p.ref))[:10]
    out.write("#list," + ",".join(field(p.ref) for p in top) + "\n")
    out.write("#all_list\n")
    return 3


def write_hostile(out, count, seed, net_pins):
    rng = random.Random(seed)
    prefixes = ["R", "C", "U", "J", "D", "L", "Q", "TP", "FB", "RN"]
    names = set()
    width = max(6, len(str(count)) + 2)
    while len(names) < count:
        names.add("%s%d" % (rng.choice(prefixes), rng.randrange(10 ** width)))
    order = sorted(names)
    rng.shuffle(order)
    lines = 0
    for k in range(0, count, net_pins):
        out.write("#node,H%d\n" % (k // net_pins + 1))
        lines += 1
        group = order[k:k + net_pins]
        for j in range(0, len(group), 8):
            out.write("#con," + ",".join("%s,1" % n for n in group[j:j + 8]) + "\n")
            lines += 1
    parts = [Part(n, "H", ["1"], 0) for n in order[:10]]
    lines += write_trailer(out, ["H1"], parts)
    return lines, count


# ---- explosive shapes -----------------------------------------------------

MASK64 = (1 << 64) - 1


def unseeded_name_hash(name):
    """The part-name index's hash as it was before it was seeded (HashName in
    src/name_index.cc then): FNV-1a over the bytes, then a fixed mix. Kept
    here so that crafted names stay crafted against that code."""
    h = 0xcbf29ce484222325
    for byte in name.encode():
        h = ((h ^ byte) * 0x100000001b3) & MASK64
    h ^= h >> 29
    h = (h * 0xbf58476d1ce4e5b9) & MASK64
    return h ^ (h >> 32)


def index_slots(names):
    """Slots of the unseeded index once it holds `names` names: 64, doubled
    whenever an insert would fill more than four fifths."""
    slots = 64
    while names * 5 > slots * 4:
        slots *= 2
    return slots


def crowded_names(count, plain):
    if plain:
        # The same range of numbers as the crowded names, so the same
        # lengths, but every sixteenth number whatever its hash.
        return ["Q%d" % (16 * i + 7) for i in range(count)]
    slots = index_slots(count)
    names = []
    number = 0
    while len(names) < count:
        name = "Q%d" % number
        number += 1
        if unseeded_name_hash(name) & (slots - 1) < slots // 16:
            names.append(name)
    return names


def write_list_growing(out, n):
    out.write("#node,N0\n#con,U,0,R,1\n")
    for k in range(1, n + 1):
        out.write("#node,N%d\n#con,U,%d\n#list,R\n" % (k, k))
    return 2 + 3 * n, "%d tables, U growing to %d pins" % (n, n + 1)


def write_list_nets(out, n):
    for k in range(n):
        out.write("#node,N%d\n#con,R%d,1\n" % (k, k))
    for k in range(n):
        out.write("#list\n")
    return 3 * n, "%d nets, %d tables naming no part" % (n, n)


def write_list_excluded(out, n):
    width = len(str(n))
    out.write("#node,G\n")
    lines = 1
    for k in range(0, n, 8):
        out.write("#con," + ",".join("B,P%0*d" % (width, j) for j in range(k, min(n, k + 8))) + "\n")
        lines += 1
    out.write("#nolist,G\n")
    for k in range(n):
        out.write("#list,B\n")
    return lines + 1 + n, "%d tables of a part of %d pins on an excluded net" % (n, n)


def write_wide_table(out, n):
    out.write("#node,G\n#con,U,1\n#nolist,G\n#list" + ",U" * n + "\n")
    return 4, "a table of %d columns" % n


def write_crowded_names(out, n, plain):
    names = crowded_names(n, plain)
    lines = 0
    for k in range(0, n, 8):
        out.write("#node,H%d\n#con," % (k // 8) +
                  ",".join("%s,1" % name for name in names[k:k + 8]) + "\n")
        lines += 2
    last = names[-1]
    width = len(str(n))
    out.write("#node,L\n")
    for k in range(0, n, 8):
        out.write("#con," + ",".join("%s,P%0*d" % (last, width, j)
                                     for j in range(k, min(n, k + 8))) + "\n")
        lines += 1
    out.write("#list,%s\n" % last)
    return lines + 2, "%d %s names (index of %d slots), then %d pins of %s" % (
        n, "plain" if plain else "crowded", index_slots(n), n, last)


def write_one_net_batches(out, n):
    width = len(str(n))
    for k in range(n):
        out.write("#node,N\n#con,U,P%0*d\n" % (width, k))
    out.write("#all_list\n")
    return 2 * n + 1, "%d batches of one pin of U on N" % n


def colliding_net_names(n, plain, seed):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "colliding_blocks.txt")
    with open(path) as f:
        pairs = [line.split() for line in f if line.strip() and not line.startswith("#")]
    k = max(1, (n - 1).bit_length())
    if k > len(pairs):
        raise SystemExit("colliding-nets: at most %d nets (%d pairs in %s)" % (
            1 << len(pairs), len(pairs), path))
    if not plain:
        return ["".join(pairs[j][(i >> j) & 1] for j in range(k)) for i in range(n)]
    rng = random.Random(seed)
    alphabet = "".join(sorted(set("".join(a + b for a, b in pairs))))
    length = sum(len(pairs[j][0]) for j in range(k))
    names = set()
    while len(names) < n:
        names.add("".join(rng.choice(alphabet) for _ in range(length)))
    return sorted(names)


def write_colliding_nets(out, n, plain, seed):
    nets = colliding_net_names(n, plain, seed)
    for k, net in enumerate(nets):
        out.write("#node,%s\n#con,U,%d,R%d,1\n" % (net, k, k))
    out.write("#all_list\n")
    return 2 * n + 1, "%d %s net names of %d bytes" % (
        n, "random" if plain else "colliding", len(nets[0]))


EXPLOSIVE = ("list-growing", "list-nets", "list-excluded", "wide-table", "crowded-names",
             "one-net-batches", "colliding-nets")


def write_explosive(out, shape, n, plain, seed):
    if shape == "list-growing":
        return write_list_growing(out, n)
    if shape == "list-nets":
        return write_list_nets(out, n)
    if shape == "list-excluded":
        return write_list_excluded(out, n)
    if shape == "wide-table":
        return write_wide_table(out, n)
    if shape == "crowded-names":
        return write_crowded_names(out, n, plain)
    if shape == "one-net-batches":
        return write_one_net_batches(out, n)
    return write_colliding_nets(out, n, plain, seed)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    mode = ap.add_mutually_exclusive_group(required=True)
    mode.add_argument("--parts", type=int, help="board with about N parts")
    mode.add_argument("--hostile-names", type=int, metavar="N",
                      help="N distinct part names in scrambled order")
    mode.add_argument("--explosive", choices=EXPLOSIVE, metavar="SHAPE",
                      help="an explosive input: " + ", ".join(EXPLOSIVE))
    ap.add_argument("--size", type=int, metavar="N", help="explosive mode: its size")
    ap.add_argument("--plain", action="store_true",
                    help="crowded-names, colliding-nets: the ordinary counterpart")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--one-ground", action="store_true",
                    help="each power net as one batch (the default)")
    ap.add_argument("--split-power", type=int, default=0, metavar="K",
                    help="write each power net as batches of at most K pins")
    ap.add_argument("--hostile-net-pins", type=int, default=8, metavar="K",
                    help="hostile mode: parts that share one net (default 8)")
    ap.add_argument("-o", "--output", default="-")
    args = ap.parse_args()
    if args.one_ground and args.split_power:
        ap.error("--one-ground and --split-power exclude each other")
    if args.split_power < 0 or (args.parts is not None and args.parts < 1) \
            or (args.hostile_names is not None and args.hostile_names < 1) \
            or args.hostile_net_pins < 1:
        ap.error("counts must be positive")
    if args.explosive is not None and (args.size is None or args.size < 1):
        ap.error("--explosive needs a positive --size")
    if args.plain and args.explosive not in ("crowded-names", "colliding-nets"):
        ap.error("--plain is for --explosive crowded-names and colliding-nets")

    out = sys.stdout if args.output == "-" else open(args.output, "w", newline="\n")
    try:
        if args.explosive is not None:
            lines, what = write_explosive(out, args.explosive, args.size, args.plain,
                                          args.seed)
            summary = "%s: %s, %d records" % (args.explosive, what, lines)
        elif args.hostile_names is not None:
            lines, names = write_hostile(out, args.hostile_names, args.seed,
                                         args.hostile_net_pins)
            summary = "hostile: %d names, %d records" % (names, lines)
        else:
            board = Board(args.parts, args.seed, args.split_power)
            board.build()
            lines = board.write(out)
            pins = sum(len(p.pins) for p in board.parts)
            gnd = board.nets["GND"]
            biggest = sorted(board.nets.items(), key=lambda kv: -len(kv[1]))[:3]
            summary = ("board: %d parts, %d pins, %d nets, %d records; "
                       "GND %d pins on %d parts; largest nets %s" % (
                           len(board.parts), pins, len(board.nets), lines,
                           len(gnd), len(set(r for r, _ in gnd)),
                           ", ".join("%s %d" % (n, len(m)) for n, m in biggest)))
    finally:
        if out is not sys.stdout:
            out.close()
    print(summary, file=sys.stderr)


if __name__ == "__main__":
    main()
