#!/usr/bin/env python3
"""Prints what a built program's size is made of.

    pe_size.py PROGRAM

The installer carries its package (resource type "INSTALL") and its skin images
(type "PNG"); what is left is the program itself, the figure its size budget is about.
Prints one line: the whole file, those resources, and the rest, in bytes.
"""
import struct
import sys
from pathlib import Path

CARRIED = ("INSTALL", "PNG")  # resource types that are data the program carries


def resources(data):
    """(type, bytes) of every resource, the type a name or a number."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    rsrc_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    if not rsrc_rva:
        return []
    table = optional + optional_size
    for i in range(sections):
        _, vsize, va, raw_size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if va <= rsrc_rva < va + max(vsize, raw_size):
            base = raw + rsrc_rva - va
            break
    else:
        raise ValueError("resource directory outside every section")

    def entries(offset):
        named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
        for k in range(named + numbered):
            yield struct.unpack_from("<II", data, base + offset + 16 + 8 * k)

    def name_of(name):
        if not name & 0x80000000:
            return name
        at = base + (name & 0x7FFFFFFF)
        length = struct.unpack_from("<H", data, at)[0]
        return data[at + 2:at + 2 + 2 * length].decode("utf-16-le")

    def leaves(target, depth):
        if not target & 0x80000000:
            rva, size = struct.unpack_from("<II", data, base + target)
            start = base + rva - rsrc_rva
            yield data[start:start + size]
        elif depth < 3:
            for _, t in entries(target & 0x7FFFFFFF):
                yield from leaves(t, depth + 1)

    return [(name_of(name), blob) for name, target in entries(0) for blob in leaves(target, 1)]


def resource_sizes(data):
    """Total size of the resources of each type."""
    sizes = {}
    for kind, blob in resources(data):
        sizes[kind] = sizes.get(kind, 0) + len(blob)
    return sizes


def main():
    path = Path(sys.argv[1])
    data = path.read_bytes()
    sizes = resource_sizes(data)
    carried = {t: sizes[t] for t in CARRIED if t in sizes}
    line = f"{path.name}: {len(data):,} bytes"
    if carried:
        rest = len(data) - sum(carried.values())
        parts = ", ".join(f"{t} resources {n:,}" for t, n in carried.items())
        line += f"; {parts}; the program without them {rest:,} bytes ({rest / 1024:.1f} KiB)"
    print(line)


if __name__ == "__main__":
    main()
