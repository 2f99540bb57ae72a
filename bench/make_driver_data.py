#!/usr/bin/env python3
"""Writes a folder of driver-like files whose package (each file zlib-compressed at the
default level, as the package builder packs them) comes to about SIZE megabytes:
modules of machine-code-like bytes for both architectures, printer description and
INF texts, and help files. The same arguments always give the same files.

  make_driver_data.py SIZE_MB FOLDER
"""
import random
import sys
import zlib
from pathlib import Path

BLOCK = 4096


def code_pool(rng, blocks=512):
    """Blocks of instruction-like bytes: short snippets drawn from a skewed vocabulary."""
    vocab = [bytes(rng.randrange(256) for _ in range(rng.randrange(1, 8))) for _ in range(3000)]
    weights = [1.0 / (i + 1) ** 0.9 for i in range(len(vocab))]
    pool = []
    for _ in range(blocks):
        out = bytearray()
        while len(out) < BLOCK:
            out += b"".join(rng.choices(vocab, weights, k=256))
        pool.append(bytes(out[:BLOCK]))
    return pool


def module(rng, pool, size):
    """A module: a header, code blocks patched with addresses, and a zero-padded data part."""
    out = bytearray(b"MZ" + bytes(62) + b"PE\0\0" + bytes(BLOCK - 68))
    code_end = size * 4 // 5
    while len(out) < code_end:
        block = bytearray(rng.choice(pool))
        for _ in range(12):
            at = rng.randrange(BLOCK - 4)
            block[at:at + 4] = rng.getrandbits(32).to_bytes(4, "little")
        out += block
    while len(out) < size:
        table = bytearray(BLOCK)
        for at in range(0, BLOCK, 16):
            table[at:at + 4] = rng.getrandbits(20).to_bytes(4, "little")
        out += table
    return bytes(out[:size])


def description(rng, size):
    """Printer description text: features, options and commands with numbers."""
    lines = []
    n = 0
    while n < size:
        k = rng.randrange(1000)
        line = rng.choice([
            f'*Option: OPT_{k:04d} {{ *Name: "Media {k}" *Command: CmdSelect{k % 37} *Order: {rng.randrange(99)} }}',
            f"*Feature: FEAT_{k:04d} {{ *Default: OPT_{rng.randrange(1000):04d} *ConflictPriority: {k % 9} }}",
            f"HKR,,Resolution{k},0x00010001,{rng.choice((203, 300, 600))},{rng.randrange(65536)}",
            f'*Command: CmdSendBlockData {{ *Cmd: "<1B>*b" %d{{NumOfDataBytes}}"W" *Param: {k} }}',
            f"; model {k} paper {rng.randrange(20, 120)} x {rng.randrange(20, 300)} mm, gap {rng.randrange(1, 5)}",
        ])
        lines.append(line)
        n += len(line) + 2
    return ("\r\n".join(lines) + "\r\n").encode()[:size]


def main():
    size_mb, folder = float(sys.argv[1]), Path(sys.argv[2])
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    rng = random.Random(20240613)
    pool = code_pool(rng)
    target = int(size_mb * 1024 * 1024)
    packed = 0
    i = 0
    while packed < target:
        kind = i % 6
        if kind in (0, 1, 2):
            name = f"drv{i // 6:02d}{'.dll.x64' if kind == 1 else '.dll'}" if kind < 2 else f"mon{i // 6:02d}.dll"
            data = module(rng, pool, rng.randrange(256, 2048) * 1024)
        elif kind in (3, 4):
            name = f"model{i // 6:02d}.{'gpd' if kind == 3 else 'inf'}"
            data = description(rng, rng.randrange(64, 1024) * 1024)
        else:
            name = f"help{i // 6:02d}.hlp"
            data = description(rng, rng.randrange(32, 256) * 1024) + bytes(rng.randrange(16, 128) * 1024)
        (folder / name).write_bytes(data)
        packed += len(zlib.compress(data, 6)) + 8 + len(name)
        i += 1
    print(f"{i} files, about {packed / 1048576:.1f} MB packed, in {folder}")


if __name__ == "__main__":
    main()
