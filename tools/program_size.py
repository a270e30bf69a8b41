#!/usr/bin/env python3
"""The size of the program file, and where it goes.

    tools/program_size.py PROGRAM.exe [--map PROGRAM.map] [--limit BYTES] [--top N]
                          [--linked MEMBER]... [--not-linked MEMBER]...

Prints the file's size and, from the linker's map (written beside the program by every
build), the objects and library members that take the most room in the file. With
--limit it fails (exit status 1) when the file is larger: a change that links a large
piece of a library is then seen at once, with the culprits listed.

--linked and --not-linked name archive members (LibraryErrors.cpp.obj, functexcept.o)
that the link must or must not have taken, as the map's first section lists them: it
fails when one of ours that stands in for a library file is gone, or the library's own
file is back.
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


# "libstdc++.a(functexcept.o)" at the start of a line of the first section: a member linked.
MEMBER_LINE = re.compile(r"^\S*\.a\(([^)]+)\)")


def linked_members(map_path):
    """The archive members the link took, by their own names."""
    members = set()
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith("Linker script and memory map") or line.startswith("Discarded"):
                break
            match = MEMBER_LINE.match(line)
            if match:
                members.add(match.group(1))
    return members


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--map", help="the linker's map (default: PROGRAM with .map)")
    parser.add_argument("--limit", type=int, help="fail when the file is larger (bytes)")
    parser.add_argument("--top", type=int, default=15)
    parser.add_argument("--linked", action="append", default=[], metavar="MEMBER",
                        help="fail unless the link took this archive member")
    parser.add_argument("--not-linked", action="append", default=[], metavar="MEMBER",
                        help="fail when the link took this archive member")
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
        if args.linked or args.not_linked:
            print("FAIL the members linked cannot be checked without the map")
            return 1
    wrong = []
    if args.linked or args.not_linked:
        members = linked_members(map_path)
        wrong += [f"{m} is not linked" for m in args.linked if m not in members]
        wrong += [f"{m} is linked" for m in args.not_linked if m in members]
        for line in wrong:
            print(f"FAIL {line}")
        if not wrong:
            print("linked: " + ", ".join(args.linked) +
                  "; not linked: " + ", ".join(args.not_linked))
    return 1 if over or wrong else 0


if __name__ == "__main__":
    sys.exit(main())
