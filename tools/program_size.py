#!/usr/bin/env python3
"""The size of the program file, and where it goes.

    tools/program_size.py PROGRAM.exe [--map PROGRAM.map] [--limit BYTES] [--top N]

Prints the file's size and, from the linker's map (written beside the program by every
build), the objects and library members that take the most room in the file. With
--limit it fails (exit status 1) when the file is larger: a change that links a large
piece of a library is then seen at once, with the culprits listed.
"""
import argparse
import collections
import os
import re
import sys

# "Archive member included to satisfy reference by file (symbol)" and the like come
# before the memory map; only the map's input sections count.
SECTION_LINE = re.compile(r"^ (\.\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
SECTION_NAME_ONLY = re.compile(r"^ (\.\S+)$")
CONTINUED = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")


def contributors(map_path):
    """Bytes per object or library member, over the sections that reach the file."""
    sizes = collections.Counter()
    pending = None
    in_map = False
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith("Linker script and memory map"):
                in_map = True
                continue
            if not in_map:
                continue
            match = SECTION_LINE.match(line)
            if match:
                section, size, source = match.group(1), int(match.group(3), 16), match.group(4)
            else:
                only = SECTION_NAME_ONLY.match(line)
                if only:
                    pending = only.group(1)
                    continue
                cont = CONTINUED.match(line)
                if not (cont and pending):
                    pending = None
                    continue
                section, size, source = pending, int(cont.group(2), 16), cont.group(3)
            pending = None
            if section.startswith(".debug") or size == 0:
                continue
            sizes[os.path.basename(source.strip())] += size
    return sizes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--map", help="the linker's map (default: PROGRAM with .map)")
    parser.add_argument("--limit", type=int, help="fail when the file is larger (bytes)")
    parser.add_argument("--top", type=int, default=15)
    args = parser.parse_args()

    size = os.path.getsize(args.program)
    print(f"{args.program}: {size:,} bytes" +
          (f" (limit {args.limit:,})" if args.limit else ""))
    map_path = args.map or os.path.splitext(args.program)[0] + ".map"
    over = args.limit is not None and size > args.limit
    if over:
        print(f"FAIL the program file is {size - args.limit:,} bytes over its limit")
    if os.path.exists(map_path):
        print(f"largest pieces, from {map_path} (before stripping and alignment):")
        for source, bytes_ in contributors(map_path).most_common(args.top):
            print(f"  {bytes_:>8,}  {source}")
    else:
        print(f"no map at {map_path}: build the program to get one")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
