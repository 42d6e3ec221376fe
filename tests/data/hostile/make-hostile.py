#!/usr/bin/env python3
"""Writes the hostile sheet archives of this folder: every kind of bad sheet another user could upload.

Run it from anywhere; it rewrites the *.zip files beside itself. The archives are built byte by byte
(a small ZIP writer of our own) so that names, sizes, offsets and flags can lie where the ZIP writers
we use for real sheets never would. Each archive carries one kind of fault; README.md lists them.
"""
import json
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# An absolute path that a traversal entry aims at; the loading test checks that it never appears.
ABSOLUTE_TARGET = "/tmp/sketra-hostile-absolute-target.txt"


def deflate(data, level=9):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


class Entry:
    def __init__(self, name, data, method=8, declared_size=None, crc=None, flags=0, external=0,
                 compressed=None, version_made=20):
        self.name = name.encode("utf-8") if isinstance(name, str) else name
        self.data = data
        self.method = method
        self.compressed = compressed if compressed is not None else (deflate(data) if method == 8 else data)
        self.size = len(data) if declared_size is None else declared_size
        self.crc = zlib.crc32(data) if crc is None else crc
        self.flags = flags | 0x800  # names are UTF-8
        self.external = external
        self.version_made = version_made
        self.offset = 0


def local_header(e):
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, e.flags, e.method, 0, 0x21, e.crc,
                       len(e.compressed), e.size, len(e.name), 0) + e.name


def central_record(e, offset=None, name=None):
    name = e.name if name is None else name
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, e.version_made, 20, e.flags, e.method, 0, 0x21,
                       e.crc, len(e.compressed), e.size, len(name), 0, 0, 0, 0, e.external,
                       e.offset if offset is None else offset) + name


def end_record(count, cd_size, cd_offset, total=None):
    total = count if total is None else total
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, total, cd_size, cd_offset, 0)


def build(entries, extra_central=(), count=None, total=None):
    """The archive of the entries in order; extra_central adds central records (entry, offset, name)."""
    out = bytearray()
    for e in entries:
        e.offset = len(out)
        out += local_header(e) + e.compressed
    cd_offset = len(out)
    records = [central_record(e) for e in entries]
    records += [central_record(e, offset, name) for e, offset, name in extra_central]
    cd = b"".join(records)
    out += cd
    n = len(records) if count is None else count
    out += end_record(n, len(cd), cd_offset, total)
    return bytes(out)


def version():
    return Entry("version", struct.pack("<i", 2), method=0)


def pen_style():
    return Entry("config.json", b'{"pencolor": "4294901760", "thickness": 3}')


def item(position, kind, fields):
    text = fields if isinstance(fields, (bytes, bytearray)) else json.dumps(fields).encode("utf-8")
    return Entry("%d_%d.json" % (position, kind), text)


RECT = {"thickness": 3, "pencolor": "4278190335", "left": 20, "top": 20, "right": 120, "bottom": 90, "angle": 0}


def bmp(width, height, rows=None, bpp=32, header_size=40, compression=0, offset=None, file_size=None,
        pixels=None):
    """A BMP with a BITMAPINFOHEADER; rows=None writes width x height pixels of ink."""
    if pixels is None:
        count = abs(width * height) if rows is None else abs(width) * rows
        count = min(count, 128 * 128)
        pixels = b"\x00\x00\xff\xff" * count
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bpp, compression, len(pixels), 2835,
                       2835, 0, 0)
    # A header size that lies beyond the file claims its size but carries no padding.
    if header_size < 40:
        info = info[:header_size]
    elif header_size <= 1024:
        info += b"\x00" * (header_size - 40)
    head_len = 14 + len(info)
    off = head_len if offset is None else offset
    size = head_len + len(pixels) if file_size is None else file_size
    return b"BM" + struct.pack("<IHHI", size, 0, 0, off) + info + pixels


def tile(index, data):
    return Entry("%d.linebuf" % index, data)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    # 1. Coordinates and sizes far beyond any picture, in every field that places an item.
    write("huge-coordinates.zip", build([version(), pen_style(),
        item(1, 7, dict(RECT, left=-2147483648, right=2147483647)),
        item(2, 10, dict(RECT, top=1e300, bottom=-1e300)),
        item(3, 9, dict(RECT, right=999999, bottom=999999, thickness=0)),
        item(4, 15, {"thickness": 3, "pencolor": "1", "left": 0, "top": 0, "right": 10, "bottom": 10,
                     "offsetx": 4e15, "offsety": -4e15, "basewidth": 1e308, "baseheight": 1,
                     "pointlist": "{\"collearray\": [{\"x\": 1e200, \"y\": -1e200}]}"}),
        item(5, 8, dict(RECT, angle=2147483647)),
    ]))
    # 2. Numbers that overflow to infinity, NaN spelled out, negative zero, exponents out of range.
    write("nan-inf-numbers.zip", build([version(),
        item(1, 7, b'{"left": 1e999, "top": -1e999, "right": 5, "bottom": 5, "thickness": 1}'),
        item(2, 7, b'{"left": NaN, "top": Infinity, "right": -Infinity, "bottom": 5}'),
        item(3, 10, b'{"left": -0.0, "top": 1e-400, "right": 1e+9999999999, "bottom": 5, "thickness": 1e400}'),
        item(4, 4, b'{"left": 0, "top": 0, "right": 5, "bottom": 5, "thickness": 2.5e-324, "angle": 1e20}'),
    ]))
    # 3. Nesting far deeper than the reader follows, in an item and in a stroke's point list.
    deep = b"[" * 200000 + b"]" * 200000
    write("deep-nesting.zip", build([version(),
        item(1, 7, b'{"left": 0, "top": 0, "right": 5, "bottom": 5, "x": ' + deep + b"}"),
        item(2, 15, b'{"left": 0, "top": 0, "right": 5, "bottom": 5, "pointlist": "' + b'{\\"a\\":' * 100000 + b"1" + b"}" * 100000 + b'"}'),
        Entry("config.json", b'{"a":' * 150000 + b"1" + b"}" * 150000),
    ]))
    # 4. Entry names that climb out of the project folder, absolute names, sub-folders, drive letters.
    evil = b"written where it must never be\n"
    write("path-traversal.zip", build([version(),
        Entry("../escape.txt", evil), Entry("../../escape-2.txt", evil), Entry(ABSOLUTE_TARGET, evil),
        Entry("sub/dir/inner.png", evil), Entry("..\\backslash.png", evil), Entry("C:drive.png", evil),
        Entry("./dot.png", evil), Entry("a/../../up.png", evil), Entry("..", evil), Entry("", evil),
        Entry("nul\x00byte.png", evil), Entry("line\nbreak.png", evil),
        item(1, 14, {"left": 0, "top": 0, "right": 50, "bottom": 50, "filename": "../escape.txt"}),
        item(2, 13, {"left": 0, "top": 0, "right": 86, "bottom": 34, "filename": ABSOLUTE_TARGET}),
    ]))
    # 5. A picture that inflates past the media ceiling (260 MB of zeros, deflated to about 250 KB).
    zeros = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk = b"\x00" * (1 << 20)
    stream = b"".join(zeros.compress(chunk) for _ in range(260)) + zeros.flush()
    write("zip-bomb-media.zip", build([version(),
        Entry("bomb.png", b"", compressed=stream, declared_size=260 << 20, crc=0),
        item(1, 14, {"left": 0, "top": 0, "right": 50, "bottom": 50, "filename": "bomb.png"}),
    ]))
    # 6. Entries that declare a few bytes and inflate to 8 MB: an item, the pen style and a tile.
    small = zlib.compressobj(9, zlib.DEFLATED, -15)
    spaces = small.compress(b"{" + b" " * (8 << 20) + b"}") + small.flush()
    write("zip-bomb-lying-sizes.zip", build([version(),
        Entry("1_7.json", b"", compressed=spaces, declared_size=12, crc=0),
        Entry("config.json", b"", compressed=spaces, declared_size=12, crc=0),
        Entry("0.linebuf", b"", compressed=spaces, declared_size=100, crc=0),
        Entry("big.png", b"", compressed=spaces, declared_size=0, crc=0),
    ]))
    # 7. The same name many times: items, tiles, version marks and a media file.
    write("duplicate-entries.zip", build([version(), version(),
        item(1, 7, RECT), item(1, 7, dict(RECT, left=30)), item(1, 10, RECT),
        tile(0, bmp(128, 128)), tile(0, bmp(128, 128)), tile(0, bmp(3, 3)),
        Entry("photo.png", b"first"), Entry("photo.png", b"second"), Entry("PHOTO.PNG", b"third"),
    ]))
    # 8. Central records that point into the same bytes: one local entry under four names, and a
    #    record whose offset lands inside another entry's data.
    base = [version(), item(1, 7, RECT), tile(0, bmp(128, 128))]
    write("overlapping-entries.zip", build(base, extra_central=[
        (base[1], None, b"2_7.json"), (base[1], None, b"3_10.json"), (base[2], None, b"1.linebuf"),
        (base[2], 40, b"2.linebuf"), (base[1], 5, b"4_7.json")]))
    # 9. Tiles cut short: inside the header, inside the rows, with no rows at all.
    full = bmp(128, 128)
    write("truncated-tiles.zip", build([version(),
        tile(0, full[:20]), tile(1, full[:54 + 128 * 4 * 10 + 7]), tile(2, full[:54]), tile(3, b""),
        tile(4, full[: len(full) - 1]),
    ]))
    # 10. Tile headers that lie: wrong depth, compression, header sizes, sizes of 2^31 pixels, offsets
    #     past the end, negative and zero edges.
    write("wrong-bmp-headers.zip", build([version(),
        tile(0, bmp(128, 128, bpp=24)), tile(1, bmp(128, 128, compression=1)),
        tile(2, bmp(128, 128, header_size=12)), tile(3, bmp(65536, 32768, rows=1)),
        tile(4, bmp(128, 128, offset=0x7FFFFFFF)), tile(5, bmp(-128, -128)),
        Entry("6.linebuf", b"XX" + bmp(128, 128)[2:]), tile(7, bmp(0, 128, pixels=b"")),
        tile(8, bmp(2147483647, -2147483648, rows=0, pixels=b"")),
        tile(9, bmp(128, 128, header_size=0xFFFFFFF0)), tile(10, bmp(128, 128, file_size=0xFFFFFFFF)),
        tile(11, bmp(128, 128, bpp=0)), tile(12, bmp(128, 128, compression=3)),
    ]))
    # 11. Counts of 2^31: a stroke over the point limit, widths and point fields at 2^31, a tile
    #     index past any picture.
    points = "{\"collearray\": [" + ",".join(["{}"] * 100001) + "]}"
    write("count-2-pow-31.zip", build([version(),
        item(1, 15, {"thickness": 2147483648, "pencolor": "4278190335", "left": 0, "top": 0, "right": 10,
                     "bottom": 10, "pointlist": points}),
        item(2, 15, {"thickness": 3, "pencolor": "4278190335", "left": 0, "top": 0, "right": 10, "bottom": 10,
                     "basewidth": 2147483648, "baseheight": 2147483648, "offsetx": -2147483649,
                     "pointlist": "{\"collearray\": [{\"x\": 2147483648, \"y\": 1}], \"count\": 2147483648}"}),
        item(3, 7, dict(RECT, thickness=2147483647)),
        item(4, 15, {"thickness": 3, "pencolor": "4278190335", "left": 0, "top": 0, "right": 10, "bottom": 10,
                     "pointlist": points}),
        tile(2147483648, bmp(128, 128)), tile(2147483647, bmp(128, 128)),
        Entry("99999999999999999999999.linebuf", bmp(128, 128)),
    ]))
    # 12. Voice notes whose sound ends inside a slot, is empty, or holds frames of every mode byte.
    frames = bytes((i % 16) << 3 | 4 if j == 0 else (i * 37 + j) & 0xFF for i in range(64) for j in range(32))
    write("voice-partial-slot.zip", build([version(),
        Entry("0.audio", b"\x3c" + b"\x55" * 31 + b"\x3c" * 17),
        Entry("1.audio", b""), Entry("2.audio", frames + b"\xff"),
        item(1, 13, {"left": 10, "top": 10, "right": 96, "bottom": 44, "filename": "0.audio"}),
        item(2, 13, {"left": 10, "top": 60, "right": 96, "bottom": 94, "filename": "1.audio"}),
        item(3, 13, {"left": 10, "top": 110, "right": 96, "bottom": 144, "filename": "2.audio"}),
        item(4, 13, {"left": 10, "top": 160, "right": 96, "bottom": 194, "filename": "missing.audio"}),
    ]))
    # 13. File names that are not strings.
    write("non-string-file-names.zip", build([version(), Entry("photo.png", b"not a picture"),
        item(1, 14, b'{"left": 0, "top": 0, "right": 50, "bottom": 50, "filename": 12345}'),
        item(2, 14, b'{"left": 0, "top": 0, "right": 50, "bottom": 50, "filename": ["photo.png"]}'),
        item(3, 13, b'{"left": 0, "top": 0, "right": 86, "bottom": 34, "FileName": {"name": "0.audio"}}'),
        item(4, 13, b'{"left": 0, "top": 0, "right": 86, "bottom": 34, "fileName": true}'),
        item(5, 14, b'{"left": 0, "top": 0, "right": 50, "bottom": 50, "filename": "photo.png", "FILENAME": 1e999}'),
    ]))
    # 14. Entry names the project folder keeps for itself: other sheets' archives and settings.
    write("protected-names.zip", build([version(),
        Entry("1.zip", b"replaced archive"), Entry("2.ZIP", b"x"), Entry("config.ini", b"[x]"),
        Entry("Setting.INI", b"[x]"), Entry("1_7.json.zip", b"x"),
    ]))
    # 15. Symbolic links and folders as entries (Unix modes in the external attributes).
    write("symlinks-and-folders.zip", build([version(),
        Entry("link.png", b"/etc/passwd", method=0, external=(0o120777 << 16), version_made=0x0314),
        Entry("0.audio", b"../../outside", method=0, external=(0o120777 << 16), version_made=0x0314),
        Entry("folder/", b"", method=0, external=(0o040755 << 16) | 0x10, version_made=0x0314),
        item(1, 14, {"left": 0, "top": 0, "right": 50, "bottom": 50, "filename": "link.png"}),
    ]))
    # 16. Names that promise kinds that do not exist and indexes that cannot be.
    write("unknown-kinds.zip", build([version(),
        item(1, 99, RECT), item(1, -5, RECT), item(1, 2147483648, RECT), item(0, 3, RECT), item(1, 6, RECT),
        Entry("1_7.JSON", json.dumps(RECT).encode()), Entry("-1.linebuf", bmp(128, 128)),
        Entry(".json", b"{}"), Entry("1_.json", b"{}"), Entry("_7.json", b"{}"), Entry("1_7_8.json", b"{}"),
    ]))
    # 17. Version marks that are not first, too short, or from the future; tiles then count for nothing.
    write("odd-version-marks.zip", build([
        item(1, 7, RECT), Entry("version", struct.pack("<i", 2)), tile(0, bmp(128, 128))]))
    write("future-version.zip", build([
        Entry("version", struct.pack("<i", 999999)), tile(0, bmp(128, 128)), item(1, 7, RECT)]))
    # 18. Entries the archive cannot give: unknown compression methods, an encrypted entry, a bad
    #     checksum, a deflate stream that is garbage.
    write("unknown-compression.zip", build([version(),
        Entry("1_7.json", json.dumps(RECT).encode(), method=99),
        Entry("5_7.json", json.dumps(RECT).encode(), method=12), tile(0, bmp(128, 128))]))
    write("encrypted-entry.zip", build([version(),
        Entry("2_7.json", json.dumps(RECT).encode(), flags=1), item(3, 7, RECT)]))
    write("bad-checksums.zip", build([version(),
        Entry("3_7.json", json.dumps(RECT).encode(), crc=0x12345678),
        Entry("4_7.json", b"", compressed=b"\xff" * 64, declared_size=30, crc=0),
        Entry("0.linebuf", bmp(128, 128), crc=0x1234), Entry("photo.png", b"x" * 100, crc=7)]))
    # 19. Directories that lie: more entries than there are, a central directory past the end, a
    #     file that stops half way, and bytes that are no archive at all.
    good = build([version(), item(1, 7, RECT), tile(0, bmp(128, 128))])
    eocd = good.rfind(b"PK\x05\x06")
    write("lying-entry-count.zip", good[:eocd + 8] + struct.pack("<HH", 65535, 65535) + good[eocd + 12:])
    write("central-directory-past-end.zip", good[:eocd + 16] + struct.pack("<I", 0x7FFFFFF0) + good[eocd + 20:])
    write("cut-in-half.zip", good[: len(good) // 2])
    write("not-an-archive.zip", b"This is a text file named like a sheet archive.\n" * 20)
    write("empty-file.zip", b"")
    # 20. Item JSON that is not an object, cut off, in another encoding, or with a huge text to lay out.
    write("bad-item-json.zip", build([version(),
        item(1, 7, b"[1, 2, 3]"), item(2, 7, b'{"left": 1, "top": '), item(3, 11, b"\xff\xfe{\x00}\x00"),
        item(4, 11, dict(RECT, text="\u666e" * 200000)), item(5, 7, b""), item(6, 7, b'"just a string"'),
        item(7, 11, b'{"left": 0, "top": 0, "right": 100, "bottom": 50, "text": "\xd5\xfd\xb3\xa3 GB18030"}'),
        item(8, 12, dict(RECT, text="x" * 300000, fontsize=2147483647)),
    ]))


if __name__ == "__main__":
    main()
