#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets, one small archive of each
layout, laid out from the kinds' description that the tool's build writes
beside it (kinds.json).

    fuzz/make_seeds.py [KINDS.json]   # rewrites fuzz/corpus/directory and fuzz/corpus/extract
"""
import json
import os
import pathlib
import struct
import sys

HERE = pathlib.Path(__file__).resolve().parent
KINDS_FILE = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                          os.environ.get("WMDSPLIT_KINDS", HERE.parent / "build" / "default" / "kinds.json"))
KINDS = json.loads(KINDS_FILE.read_text())

# Every byte value a careless reader might trip on, and never 3 (the variant
# byte of extended WLK entries).
JUNK = [0x11, 0x0A, 0x0D, 0xFF, 0x80, 0xEE, 0xA5, 0x1A]


def u8(v): return struct.pack("<B", v)
def u16(v): return struct.pack("<H", v)
def u32(v): return struct.pack("<I", v)


def entries(n, seed):
    """n short entries of distinct bytes, with sample-format codes and rates."""
    codes = [0x4000, 0x8000, 0x0000, 0xA1FF, 0x4001]
    out = []
    for i in range(n):
        data = bytes((seed + 7 * i + 13 * k) & 0xFF for k in range(3 + 5 * i))
        out.append((codes[i % len(codes)], 8000 + 1000 * i, data))
    return out


def put(b, base, field, value):
    if field:
        b[base + field["offset"]:base + field["offset"] + field["width"]] = \
            (value & (256 ** field["width"] - 1)).to_bytes(field["width"], "little")


def lay_out(kind_name, layout_name, es):
    """The header with its marks and count, the records, then each entry's data."""
    kind = KINDS[kind_name]
    layout = next(l for l in kind["layouts"] if l["name"] == layout_name)
    end = layout["firstRecord"] + layout["recordSize"] * len(es)
    b = bytearray(JUNK[i % len(JUNK)] for i in range(end))
    for m in layout["marks"]:
        b[m["offset"]:m["offset"] + len(m["bytes"])] = bytes(m["bytes"])
    put(b, 0, layout["count"], len(es))
    pos = end
    for i, (code, hz, data) in enumerate(es):
        at = layout["firstRecord"] + layout["recordSize"] * i
        fields = kind["fields"]
        put(b, at, fields.get("type"), code)
        put(b, at, fields.get("start"), pos)
        put(b, at, fields.get("length"), len(data))
        put(b, at, fields.get("sampleRate"), hz)
        pos += len(data)
    return bytes(b) + b"".join(data for _, _, data in es)


def plain_wlk(es):
    return lay_out("wlk", "plain", es)


def signed_wlk(es, extended):
    return lay_out("wlk", "extended" if extended else "signed", es)


def mlk(es):
    return lay_out("mlk", "plain", es)


def dat(es):
    return lay_out("dat", "plain", es)


def plain_one_entry_count_zero():
    """Count 0 with 0x10 at offset 4: an archive of one entry."""
    return u16(0) + u16(0) + u32(16) + u32(4) + u32(11025) + b"\x01\x0A\x0D\xFF"


ARCHIVES = {
    "plain_wlk": (b"W", plain_wlk(entries(3, 1))),
    "plain_wlk_one_entry": (b"W", plain_wlk(entries(1, 2))),
    "plain_wlk_count_zero_0x10": (b"w", plain_one_entry_count_zero()),
    "plain_wlk_empty_entry": (b"W", plain_wlk([(0, 8000, b""), (0x8000, 11025, b"\x00\x01")])),
    "signed_wlk": (b"W", signed_wlk(entries(3, 3), False)),
    "extended_wlk": (b"W", signed_wlk(entries(2, 4), True)),
    "mlk": (b"M", mlk(entries(3, 5))),
    "dat": (b"D", dat(entries(3, 6))),
    "dat_past_end": (b"d", u16(1) + b"\x00\x00" + u32(0) + u32(10) + u32(8) + b"\x01\x02"),
}


def extract_seed(letter, archive, control, stem, room, typed):
    return u8(control) + letter + u8(stem) + u8(room) + u8(len(typed)) + typed + archive


def main():
    directory = HERE / "corpus" / "directory"
    extract = HERE / "corpus" / "extract"
    for d in (directory, extract):
        d.mkdir(parents=True, exist_ok=True)
        for old in d.iterdir():
            old.unlink()
    for name, (letter, archive) in ARCHIVES.items():
        (directory / name).write_bytes(archive)
        # Argument mode by absolute path, by bare name, and typed at prompts;
        # one run on a disk that fills up inside the first file.
        (extract / f"{name}_argument").write_bytes(extract_seed(letter, archive, 1, 6, 0, b""))
        (extract / f"{name}_bare_long").write_bytes(extract_seed(letter, archive, 3, 12, 0, b""))
        (extract / f"{name}_typed").write_bytes(extract_seed(letter, archive, 0, 3, 0, b" TUNES"))
        (extract / f"{name}_full_disk").write_bytes(extract_seed(letter, archive, 1, 5, 0x81, b""))
    (extract / "unknown_kind").write_bytes(extract_seed(b"T", plain_wlk(entries(1, 9)), 1, 5, 0, b""))


if __name__ == "__main__":
    main()
