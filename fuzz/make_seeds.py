#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets, one small archive of each
layout, built field by field from the archive formats.

    fuzz/make_seeds.py        # rewrites fuzz/corpus/directory and fuzz/corpus/extract
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent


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


def lay_out(header, record_size, records, build_record):
    """header + records + data, each entry's data after the directory."""
    pos = len(header) + record_size * len(records)
    directory, data = b"", b""
    for code, hz, d in records:
        directory += build_record(code, pos, len(d), hz)
        data += d
        pos += len(d)
    return header + directory + data


def plain_wlk(es):
    return lay_out(u16(len(es)), 14, es,
                   lambda c, s, l, hz: u16(c) + u32(s) + u32(l) + u32(hz))


def signed_wlk(es, extended):
    header = b"WLK" + b"\x01\x02\x03\x04\x05" + u16(len(es)) + u8(3 if extended else 0) + b"\xEE"
    tail = 8 + (12 if extended else 0)
    return lay_out(header, 14 + tail, es,
                   lambda c, s, l, hz: u16(c) + u32(s) + u32(l) + u32(hz) + b"\xA5" * tail)


def mlk(es):
    return lay_out(u8(len(es)), 9, es, lambda c, s, l, hz: b"\x90" + u32(s) + u32(l))


def dat(es):
    return lay_out(u16(len(es)) + b"\xFF\xFF", 12, es,
                   lambda c, s, l, hz: u32(c) + u32(s) + u32(l))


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
