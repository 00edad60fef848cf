#!/usr/bin/env python3
"""Writes the zip a Windows user downloads and its checksums, the same bytes every time
for the same inputs: entries in name order, every entry time the one given, fixed
attributes, nothing taken from the files' own times or owners.

Usage: package.py --version 1.1.0 --time EPOCH --readme README.md --out DIR EXE...

DIR gets quenlo-<version>-win32.zip (the executables, 使用说明.txt and README.txt) and
SHA256SUMS (the zip and every file in it, as `sha256sum -c` reads it; CR LF, so that
Notepad shows it too).

Names that are not ASCII are stored in GBK, as Explorer on Chinese Windows reads a zip
entry without the UTF-8 flag (Windows 7 and 8 read no other way), with the Info-ZIP
Unicode path field beside them for programs that look for it (7-Zip, unzip).
"""
import argparse
import hashlib
import os
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readme_text  # noqa: E402

ATTRIBUTE_ARCHIVE = 0x20  # FILE_ATTRIBUTE_ARCHIVE: what Windows gives a file it writes
MADE_BY_DOS = 20          # version 2.0, host 0 (MS-DOS and Windows attributes)


def dos_time(epoch):
    """The (time, date) words of an entry for a moment, as UTC (zip times carry no zone)."""
    t = time.gmtime(max(epoch, 315532800))  # nothing before 1980, the format's first year
    return ((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec // 2),
            ((t.tm_year - 1980) << 9) | (t.tm_mon << 5) | t.tm_mday)


def stored_name(name):
    """The name's bytes in the headers and, for a name that is not ASCII, the Unicode
    path extra field."""
    if name.isascii():
        return name.encode("ascii"), b""
    header = name.encode("gbk")
    utf8 = name.encode("utf-8")
    field = struct.pack("<BI", 1, zlib.crc32(header)) + utf8
    return header, struct.pack("<HH", 0x7075, len(field)) + field


def deflate(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    return packer.compress(data) + packer.flush()


def write_zip(path, entries, epoch):
    """entries: (name, bytes, is_text)."""
    mtime, mdate = dos_time(epoch)
    body, directory = b"", b""
    for name, data, is_text in sorted(entries, key=lambda e: e[0].encode("utf-8")):
        header_name, extra = stored_name(name)
        packed = deflate(data)
        method = 8
        if len(packed) >= len(data):
            packed, method = data, 0
        crc = zlib.crc32(data)
        fields = struct.pack("<HHHHHIIIHH", 20, 0, method, mtime, mdate, crc, len(packed), len(data),
                             len(header_name), len(extra))
        offset = len(body)
        body += b"PK\x03\x04" + fields + header_name + extra + packed
        directory += (b"PK\x01\x02" + struct.pack("<H", MADE_BY_DOS) + fields +
                      struct.pack("<HHHII", 0, 0, 1 if is_text else 0, ATTRIBUTE_ARCHIVE, offset) +
                      header_name + extra)
    end = b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, len(entries), len(entries), len(directory), len(body), 0)
    with open(path, "wb") as f:
        f.write(body + directory + end)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--time", type=int, required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("executables", nargs="+")
    args = parser.parse_args()

    with open(args.readme, encoding="utf-8") as f:
        readme = f.read()
    entries = []
    for path in args.executables:
        with open(path, "rb") as f:
            entries.append((os.path.basename(path), f.read(), False))
    entries.append(("使用说明.txt", readme_text.to_text(readme, "zh", f"Quenlo {args.version} 使用说明").encode("utf-8"),
                    True))
    entries.append(("README.txt", readme_text.to_text(readme, "en", f"Quenlo {args.version}").encode("utf-8"), True))

    os.makedirs(args.out, exist_ok=True)
    zip_name = f"quenlo-{args.version}-win32.zip"
    zip_path = os.path.join(args.out, zip_name)
    write_zip(zip_path, entries, args.time)
    with open(zip_path, "rb") as f:
        sums = [(hashlib.sha256(f.read()).hexdigest(), zip_name)]
    sums += [(hashlib.sha256(data).hexdigest(), name)
             for name, data, _ in sorted(entries, key=lambda e: e[0].encode("utf-8"))]
    with open(os.path.join(args.out, "SHA256SUMS"), "wb") as f:
        f.write("".join(f"{digest}  {name}\r\n" for digest, name in sums).encode("utf-8"))
    print(f"{zip_path}\n{sums[0][0]}")


if __name__ == "__main__":
    main()
