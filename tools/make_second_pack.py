#!/usr/bin/env python3
"""Writes the files of the test suite's second pack, a made-up party in German:
its 1,234-line text, its ANSI banner (colours, iCE, a SAUCE record) and its
module in the FastTracker 2 format (XM); and the same tune as Scream Tracker 3
(S3M) and Impulse Tracker (IT) modules, for the tests of each format. Run from
the repository's top folder:
    tools/make_second_pack.py tests/second_pack tests/modules
The other files of the pack (pack.ini, credits.txt, timetable.txt) are edited by hand.
    tools/make_second_pack.py --lines 32767 FOLDER
writes a whole pack of the same party with a text of that many lines (the
kit's limit, for the figures), named pixelsommer-long."""

import math
import struct
import sys
from pathlib import Path

LINES = 1234
NAME = "Pixelsommer 2027"

# ---------------------------------------------------------------- the text

DAYS = ["Freitag", "Samstag", "Sonntag"]
TOPICS = ["Grafik", "Musik", "Demo", "Intro (4 KB)", "Pixelkunst", "Wild", "Textkunst"]


def text_lines(count=LINES):
    lines = [
        "\u2554" + "\u2550" * 78 + "\u2557",
        "\u2551" + f"{NAME} - Sommer-Demoparty am Hafen".center(78) + "\u2551",
        "\u255a" + "\u2550" * 78 + "\u255d",
        "",
        "Willkommen! Diese Datei erklärt alles, was Ihr über die Party wissen müsst.",
        "Größe, Öffnungszeiten, Wettbewerbe und Regeln: bitte bis zum Ende lesen.",
        "",
        "Inhalt:\t1. Anreise\t2. Zeitplan\t3. Wettbewerbe\t4. Regeln",
        "",
    ]
    section = 0
    while len(lines) < count - 2:
        section += 1
        day = DAYS[section % len(DAYS)]
        lines += ["", "\u2588" * 4 + f" Abschnitt {section}: {day} " + "\u2580" * 20, ""]
        for hour in range(10, 24):
            if len(lines) >= count - 2:
                break
            topic = TOPICS[(section + hour) % len(TOPICS)]
            lines.append(f"  {hour:02d}:00\t{topic:<16}\tAbgabe bis {hour - 1:02d}:30, Bühne {section % 3 + 1}")
            if hour % 4 == 0 and len(lines) < count - 2:
                lines.append("\t\u2591\u2592\u2593 Grüße an alle Gäste aus Köln, Lübeck und Århus \u2593\u2592\u2591")
    lines += ["", "Ende der Information. Viel Spaß auf der Party!"]
    assert len(lines) == count, len(lines)
    return lines


# ---------------------------------------------------------------- the banner

# Big letters, 5 rows high, "#" a block.
GLYPHS = {
    "P": ["####", "#  #", "####", "#   ", "#   "],
    "I": ["###", " # ", " # ", " # ", "###"],
    "X": ["#   #", " # # ", "  #  ", " # # ", "#   #"],
    "E": ["####", "#   ", "### ", "#   ", "####"],
    "L": ["#   ", "#   ", "#   ", "#   ", "####"],
    "S": [" ###", "#   ", " ## ", "   #", "### "],
    "O": [" ## ", "#  #", "#  #", "#  #", " ## "],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #"],
    "R": ["### ", "#  #", "### ", "# # ", "#  #"],
}
WORD = "PIXELSOMMER"
ESC = "\x1b["


def banner_bytes():
    rows = []
    # Row 0: a shaded bar, bright blue on blue, then a cursor move across.
    rows.append(ESC + "0;1;34;44m" + "\xb0\xb1\xb2" * 10 + ESC + "0m" + ESC + "20C" +
                ESC + "1;33;41m" + "\xb2\xb1\xb0" * 10)
    colours = ["1;31", "1;33", "1;32", "1;36", "1;35", "0;37", "1;34", "1;31", "1;33", "1;32", "1;36"]
    for line in range(5):
        row = ESC + "0;40m" + "  "
        for index, letter in enumerate(WORD):
            glyph = GLYPHS[letter][line]
            row += ESC + colours[index] + "m"
            row += "".join("\xdb" if c == "#" else " " for c in glyph) + " "
        rows.append(row)
    # Row 6: the date on a blinking background, a bright one under iCE colours.
    rows.append(ESC + "0;5;30;46m" + " 14.-16. August 2027 \xfa Kiel, Halle am Hafen \xfa Eintritt frei ".center(78) +
                ESC + "0m")
    picture = "\r\n".join(rows).encode("latin-1") + b"\r\n" + (ESC + "0m").encode()
    return picture


def sauce_record(picture_bytes):
    def field(text, size):
        return text.encode("ascii").ljust(size, b" ")

    return (b"\x1a" + b"SAUCE00" + field(NAME, 35) + field("Pixelgruppe", 20) +
            field("Hafenkinder", 20) + b"20270701" + struct.pack("<I", picture_bytes) +
            bytes([1, 1]) + struct.pack("<HHHH", 80, 7, 0, 0) + bytes([0, 0x01]) +
            field("IBM VGA", 22).replace(b" ", b"\0"))


# ---------------------------------------------------------------- the module


def xm_module():
    channels, rows = 4, 64
    melody = [49, 53, 56, 61, 56, 53, 51, 54, 58, 63, 58, 54]  # C-4 = 49

    def pattern(transpose):
        data = bytearray()
        for row in range(rows):
            for channel in range(channels):
                if channel == 0 and row % 4 == 0:
                    note = melody[(row // 4) % len(melody)] + transpose
                    data += bytes([0x80 | 0x01 | 0x02 | 0x04, note, 1, 0x10 + 40])
                elif channel == 1 and row % 16 == 0:
                    data += bytes([0x80 | 0x01 | 0x02, 25 + transpose, 1])
                else:
                    data += b"\x80"
        return struct.pack("<IBHH", 9, 0, rows, len(data)) + bytes(data)

    patterns = [pattern(0), pattern(5)]
    orders = [0, 0, 1, 0]
    header = (b"Extended Module: " + NAME.encode().ljust(20, b"\0") + b"\x1a" +
              b"make_second_pack.py".ljust(20, b"\0") + struct.pack("<H", 0x0104) +
              struct.pack("<IHHHHHHHH", 276, len(orders), 0, channels, len(patterns), 1, 1, 6, 125) +
              bytes(orders).ljust(256, b"\0"))
    # One instrument: a looped wave of 64 samples, a little square in its sine.
    wave = [int(90 * math.sin(2 * math.pi * i / 64) + (20 if i < 32 else -20)) for i in range(64)]
    deltas, previous = bytearray(), 0
    for value in wave:
        deltas.append((value - previous) & 0xFF)
        previous = value
    instrument = (struct.pack("<I", 263) + b"Welle".ljust(22, b"\0") + bytes([0]) +
                  struct.pack("<H", 1) + struct.pack("<I", 40) + bytes(96) + bytes(48) + bytes(48) +
                  bytes(8) + bytes(2) + bytes(4) + struct.pack("<H", 0) + bytes(22))
    assert len(instrument) == 263, len(instrument)
    sample = (struct.pack("<III", len(wave), 0, len(wave)) + bytes([48, 0, 1, 128, 24, 0]) +
              b"Welle".ljust(22, b"\0"))
    return header + b"".join(patterns) + instrument + sample + bytes(deltas)


WAVE = [int(90 * math.sin(2 * math.pi * i / 64) + (20 if i < 32 else -20)) for i in range(64)]
MELODY = [49, 53, 56, 61, 56, 53, 51, 54, 58, 63, 58, 54]  # C-4 = 49, as XM counts


def paragraphs(data):
    return data + bytes(-len(data) % 16)


def s3m_module():
    rows = 64
    pattern = bytearray()
    for row in range(rows):
        if row % 4 == 0:
            note = MELODY[(row // 4) % len(MELODY)] - 1  # from C-0 = 0
            pattern += bytes([0x20 | 0, (note // 12) << 4 | note % 12, 1])
        pattern += b"\0"
    pattern = struct.pack("<H", len(pattern) + 2) + bytes(pattern)
    header = (NAME.encode().ljust(28, b"\0") + bytes([0x1A, 16, 0, 0]) +
              struct.pack("<HHHHHH", 2, 1, 1, 0, 0x1320, 2) + b"SCRM" +
              bytes([64, 6, 125, 0xB0, 0, 0]) + bytes(8) + struct.pack("<H", 0) +
              bytes([0, 8, 1, 9] + [255] * 28))
    orders = bytes([0, 255])
    table_end = len(header) + len(orders) + 2 + 2
    instrument_at = (table_end + 15) // 16 * 16
    pattern_at = instrument_at + 0x50
    samples_at = (pattern_at + len(pattern) + 15) // 16 * 16
    instrument = (bytes([1]) + b"welle.smp".ljust(12, b"\0") +
                  bytes([(samples_at >> 4) >> 16]) + struct.pack("<H", (samples_at >> 4) & 0xFFFF) +
                  struct.pack("<III", len(WAVE), 0, len(WAVE)) + bytes([48, 0, 0, 1]) +
                  struct.pack("<I", 8363) + bytes(12) + b"Welle".ljust(28, b"\0") + b"SCRS")
    assert len(instrument) == 0x50
    tables = orders + struct.pack("<H", instrument_at >> 4) + struct.pack("<H", pattern_at >> 4)
    start = paragraphs(header + tables)
    assert len(start) == instrument_at
    body = paragraphs(start + instrument + pattern)
    return body + bytes((value + 128) & 0xFF for value in WAVE)


def it_module():
    rows = 64
    pattern = bytearray()
    for row in range(rows):
        if row % 4 == 0:
            note = MELODY[(row // 4) % len(MELODY)] - 1 + 12  # C-5 = 60
            pattern += bytes([1 | 0x80, 0x01 | 0x02, note, 1])
        pattern += b"\0"
    pattern = struct.pack("<HH", len(pattern), rows) + bytes(4) + bytes(pattern)
    orders = bytes([0, 255])
    header = (b"IMPM" + NAME.encode().ljust(26, b"\0") + struct.pack("<H", 0x1004) +
              struct.pack("<HHHH", len(orders), 0, 1, 1) + struct.pack("<HHHH", 0x0214, 0x0200, 1, 0) +
              bytes([128, 48, 6, 125, 128, 0]) + struct.pack("<HII", 0, 0, 0) +
              bytes([32] * 4 + [160] * 60) + bytes([64] * 64))
    assert len(header) == 0xC0
    sample_at = len(header) + len(orders) + 4 + 4
    pattern_at = sample_at + 0x50
    data_at = pattern_at + len(pattern)
    sample = (b"IMPS" + b"welle.smp".ljust(12, b"\0") + bytes([0, 64, 0x01 | 0x10, 64]) +
              b"Welle".ljust(26, b"\0") + bytes([1, 0]) +
              struct.pack("<IIIIIII", len(WAVE), 0, len(WAVE), 8363, 0, 0, data_at) + bytes(4))
    assert len(sample) == 0x50
    return (header + orders + struct.pack("<I", sample_at) + struct.pack("<I", pattern_at) +
            sample + pattern + bytes(value & 0xFF for value in WAVE))


def write_pack_files(folder, lines):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "info.txt").write_text("\n".join(text_lines(lines)) + "\n", encoding="utf-8")
    picture = banner_bytes()
    (folder / "banner.ans").write_bytes(picture + sauce_record(len(picture)))
    (folder / "music.xm").write_bytes(xm_module())


# The second pack's hand-edited files beside the long text, under a name of its own.
def write_long_pack(folder, lines):
    write_pack_files(folder, lines)
    second_pack = Path(__file__).resolve().parent.parent / "tests" / "second_pack"
    ini = (second_pack / "pack.ini").read_text(encoding="utf-8")
    (folder / "pack.ini").write_text(ini.replace("name = pixelsommer\n", "name = pixelsommer-long\n"),
                                     encoding="utf-8")
    (folder / "credits.txt").write_bytes((second_pack / "credits.txt").read_bytes())


def main():
    if sys.argv[1] == "--lines":
        write_long_pack(Path(sys.argv[3]), int(sys.argv[2]))
        return
    write_pack_files(Path(sys.argv[1]), LINES)
    modules = Path(sys.argv[2])
    modules.mkdir(parents=True, exist_ok=True)
    (modules / "tune.s3m").write_bytes(s3m_module())
    (modules / "tune.it").write_bytes(it_module())


if __name__ == "__main__":
    main()
