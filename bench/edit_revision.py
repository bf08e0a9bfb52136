#!/usr/bin/env python3
"""Writes the next revision of a board: a netlist log edited at random.

    bench/edit_revision.py --moves 0.01 --renames 10 --parts 100 --seed 1 IN OUT

Reads the pins of IN (its #node and #con records; the first declaration of
a pin holds) and writes OUT with a share of the pins moved to other nets of
the board, nets renamed, parts removed and as many new parts added, each
with the pins of a removed one on the same nets: the board of a later
revision. OUT's nets come in IN's order of first declaration, each as one
batch in #con records of eight pairs, then IN's other records (#nolist,
#list, #all_list), so that converting OUT does the work converting IN does.
The counts of each kind of change are printed on standard error. Python 3
standard library only; the same seed gives the same file.
"""

import argparse
import csv
import random
import sys


def read_board(path):
    """The pins of the log as {(part, pin): net}, the nets in order, and
    the records that are neither #node nor #con."""
    pins = {}
    nets = []
    seen = set()
    other = []
    net = ""
    with open(path, newline="", encoding="latin-1") as log:
        for items in csv.reader(log, skipinitialspace=True):
            items = [item.strip() for item in items]
            if not items:
                continue
            if items[0] == "#node":
                names = [item for item in items[1:] if item]
                if names:
                    net = names[0]
            elif items[0] == "#con":
                present = [item for item in items[1:] if item]
                for part, pin in zip(present[0::2], present[1::2]):
                    if (part, pin) not in pins:
                        pins[(part, pin)] = net
                        if net not in seen:
                            seen.add(net)
                            nets.append(net)
            else:
                other.append(items)
    return pins, nets, other


def edit(pins, nets, moves, renames, parts, rng):
    """The edited pins and the counts of each change."""
    by_part = {}
    for (part, pin), net in pins.items():
        by_part.setdefault(part, []).append(pin)
    removed = rng.sample(sorted(by_part), parts)
    edited = {key: net for key, net in pins.items() if key[0] not in set(removed)}
    renamed = {}
    for net in rng.sample(nets, renames):
        renamed[net] = "%s_REV_B" % net
    edited = {key: renamed.get(net, net) for key, net in edited.items()}
    stable = [net for net in nets if net not in renamed]
    keys = sorted(key for key, net in edited.items() if net not in renamed.values())
    moved = 0
    for key in rng.sample(keys, int(len(pins) * moves)):
        to = rng.choice(stable)
        if to != edited[key]:
            edited[key] = to
            moved += 1
    added = 0
    for number, part in enumerate(removed):
        for pin in by_part[part]:
            edited[("NEW%d" % number, pin)] = renamed.get(pins[(part, pin)], pins[(part, pin)])
            added += 1
    counts = {"renamed": len(renamed), "moved": moved, "added": added,
              "removed": sum(len(by_part[part]) for part in removed)}
    return edited, [renamed.get(net, net) for net in nets], counts


def write_board(path, pins, nets, other):
    by_net = {}
    for (part, pin), net in sorted(pins.items()):
        by_net.setdefault(net, []).append((part, pin))
    order = [net for net in nets if net in by_net]
    order += sorted(net for net in by_net if net not in set(nets))
    with open(path, "w", newline="", encoding="latin-1") as out:
        writer = csv.writer(out, lineterminator="\n")
        for net in order:
            writer.writerow(["#node", net])
            members = by_net[net]
            for at in range(0, len(members), 8):
                row = ["#con"]
                for part, pin in members[at:at + 8]:
                    row += [part, pin]
                writer.writerow(row)
        for items in other:
            writer.writerow(items)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--moves", type=float, default=0.01, help="share of the pins moved")
    parser.add_argument("--renames", type=int, default=10, help="nets renamed")
    parser.add_argument("--parts", type=int, default=100, help="parts removed, and added")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("input")
    parser.add_argument("output")
    args = parser.parse_args()
    pins, nets, other = read_board(args.input)
    edited, names, counts = edit(pins, nets, args.moves, args.renames, args.parts,
                                 random.Random(args.seed))
    write_board(args.output, edited, names, other)
    print("edits: %(renamed)d renamed, %(moved)d moved, %(added)d added, %(removed)d removed"
          % counts, file=sys.stderr)


if __name__ == "__main__":
    main()
