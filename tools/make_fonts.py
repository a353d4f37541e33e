#!/usr/bin/env python3
"""Writes data/rom_font.inc, data/screen_font.inc and data/cp852_font.inc from a
VGA BIOS image.

The base is the public-domain 8x16 font inside Debian's seabios package
(/usr/share/seabios/vgabios-stdvga.bin). The table is found by its glyphs, so
another build of the image serves as well. Run from the repository's top:
    python3 tools/make_fonts.py [image]
The code page 852 font is made of the other two: their glyphs where they have
the letter, else a base letter with an accent drawn here. Without the image:
    python3 tools/make_fonts.py --cp852
makes it from the committed data/rom_font.inc and data/screen_font.inc.
"""

import re
import sys
import unicodedata
from pathlib import Path

IMAGE = Path("/usr/share/seabios/vgabios-stdvga.bin")
GLYPH = 16
FONT = 256 * GLYPH

# Glyphs that any code page 437 VGA 8x16 font draws this way: blank at 00h and
# 20h, the full block at DBh, the left and right half blocks at DDh and DEh.
KNOWN_GLYPHS = {
    0x00: bytes(16),
    0x20: bytes(16),
    0xDB: b"\xff" * 16,
    0xDD: b"\xf0" * 16,
    0xDE: b"\x0f" * 16,
}

# The Polish letters as drawn on the classic VGA letters: code, base letter,
# the scan lines of the diacritic, whether the body moves down one line
# (shortened by one: N), and the 16 bytes.
POLISH = [
    (0x86, "a", range(12, 14), False, "00 00 00 00 00 78 0C 7C CC CC CC 76 0C 06 00 00"),
    (0x8D, "c", range(3, 5), False, "00 00 00 0C 18 7C C6 C0 C0 C0 C6 7C 00 00 00 00"),
    (0x8F, "A", range(12, 14), False, "00 00 10 38 6C C6 C6 FE C6 C6 C6 C6 06 03 00 00"),
    (0x90, "E", range(12, 14), False, "00 00 FE 66 62 68 78 68 60 62 66 FE 0C 06 00 00"),
    (0x91, "e", range(12, 14), False, "00 00 00 00 00 7C C6 FE C0 C0 C6 7C 0C 06 00 00"),
    (0x92, "l", range(6, 8), False, "00 00 38 18 18 18 1C 38 18 18 18 3C 00 00 00 00"),
    (0x95, "C", range(0, 2), False, "06 0C 3C 66 C2 C0 C0 C0 C0 C2 66 3C 00 00 00 00"),
    (0x98, "S", range(0, 2), False, "0C 18 7C C6 C6 60 38 0C 06 C6 C6 7C 00 00 00 00"),
    (0x9C, "L", range(5, 9), False, "00 00 F0 60 60 70 70 E0 E0 62 66 FE 00 00 00 00"),
    (0x9E, "s", range(3, 5), False, "00 00 00 0C 18 7C C6 60 38 0C C6 7C 00 00 00 00"),
    (0xA0, "Z", range(0, 2), False, "0C 18 FE C6 86 0C 18 30 60 C2 C6 FE 00 00 00 00"),
    (0xA1, "Z", range(0, 1), False, "1C 00 FE C6 86 0C 18 30 60 C2 C6 FE 00 00 00 00"),
    (0xA2, "o", range(3, 5), False, "00 00 00 0C 18 7C C6 C6 C6 C6 C6 7C 00 00 00 00"),
    (0xA3, "O", range(1, 3), False, "00 06 3C 6C C6 C6 C6 C6 C6 C6 6C 38 00 00 00 00"),
    (0xA4, "n", range(3, 5), False, "00 00 00 0C 18 DC 66 66 66 66 66 66 00 00 00 00"),
    (0xA5, "N", range(1, 3), True, "00 0C 18 C6 E6 F6 FE DE CE C6 C6 C6 00 00 00 00"),
    (0xA6, "z", range(3, 5), False, "00 00 00 0C 18 FE CC 18 30 60 C6 FE 00 00 00 00"),
    (0xA7, "z", range(3, 4), False, "00 00 00 38 00 FE CC 18 30 60 C6 FE 00 00 00 00"),
]


def find_font(image):
    for start in range(len(image) - FONT + 1):
        if all(image[start + code * GLYPH:start + (code + 1) * GLYPH] == glyph
               for code, glyph in KNOWN_GLYPHS.items()):
            return image[start:start + FONT]
    sys.exit(f"{IMAGE}: no 8x16 font table found")


def glyph_of(font, code):
    return font[code * GLYPH:(code + 1) * GLYPH]


def body(base, moves_down):
    """The base letter where the Polish glyph draws it: as it is, or one line
    lower with its last line dropped."""
    if not moves_down:
        return bytes(base)
    last = max(line for line in range(GLYPH) if base[line])
    return bytes([0]) + base[:last] + bytes(GLYPH - last)


def polish_glyph(font, base_letter, diacritic_lines, moves_down, table):
    """The table's glyph when its letter is this font's letter, else the
    table's diacritic drawn over this font's letter; and which it was."""
    letter = body(glyph_of(font, ord(base_letter)), moves_down)
    same_letter = all(letter[line] == table[line]
                      for line in range(GLYPH) if line not in diacritic_lines)
    if same_letter:
        return table, True
    built = bytearray(letter)
    for line in diacritic_lines:
        built[line] |= table[line]
    return bytes(built), False


def screen_font(rom):
    font = bytearray(rom)
    for blank in (0x00, 0x20, 0xFF):
        font[blank * GLYPH:(blank + 1) * GLYPH] = bytes(GLYPH)
    report = []
    for code, base, lines, moves_down, table_hex in POLISH:
        glyph, from_table = polish_glyph(rom, base, lines, moves_down, bytes.fromhex(table_hex))
        font[code * GLYPH:(code + 1) * GLYPH] = glyph
        report.append(f"{code:02X}h on {base}: {'table' if from_table else 'rebuilt'}")
    return bytes(font), report


# Accents over a letter: three rows over a small letter (a gap below them, as the
# VGA letters have), two over a capital or a tall letter.
ABOVE = {
    "\u0301": ("0C 18 30", "0C 18"),  # acute
    "\u0302": ("10 38 6C", "38 6C"),  # circumflex
    "\u0306": ("00 66 3C", "66 3C"),  # breve
    "\u0307": ("00 00 18", "18 00"),  # dot
    "\u0308": ("00 6C 00", "6C 00"),  # diaeresis
    "\u030A": ("38 6C 38", "38 28"),  # ring
    "\u030B": ("1B 36 6C", "36 6C"),  # double acute
    "\u030C": ("6C 38 10", "6C 38"),  # caron
}
# Below the letter, from its bottom row down.
BELOW = {
    "\u0327": "18 0C 38",  # cedilla
    "\u0328": "0C 06",  # ogonek
}
# The caron of a tall small letter and of L: a stroke at its top right.
CARON_BESIDE = {"d": "03 06", "l": "03 06", "t": "06 0C", "L": "06 0C"}
# Letters of no base and accent, and signs, drawn whole; the spacing accents are
# drawn in the cap-height rows.
DRAWN = {
    "\u0111": "00 00 1C 0C 3E 0C 7C CC CC CC CC 76 00 00 00 00",  # d with stroke
    "\u0110": "00 00 F8 6C 66 66 F6 66 66 66 6C F8 00 00 00 00",  # D with stroke
    "\u00A4": "00 00 00 00 C6 7C 6C 6C 7C C6 00 00 00 00 00 00",  # currency sign
    "\u00D7": "00 00 00 00 00 C6 6C 38 6C C6 00 00 00 00 00 00",  # multiplication
    "\u00AD": "00 00 00 00 00 00 00 FE 00 00 00 00 00 00 00 00",  # soft hyphen
    "\u00B4": "00 0C 18 30 00 00 00 00 00 00 00 00 00 00 00 00",
    "\u02DD": "00 1B 36 6C 00 00 00 00 00 00 00 00 00 00 00 00",
    "\u02C7": "00 6C 38 10 00 00 00 00 00 00 00 00 00 00 00 00",
    "\u02D8": "00 66 3C 00 00 00 00 00 00 00 00 00 00 00 00 00",
    "\u02D9": "00 18 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
    "\u00A8": "00 6C 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
    "\u02DB": "00 00 00 00 00 00 00 00 00 00 00 30 18 0C 00 00",
    "\u00B8": "00 00 00 00 00 00 00 00 00 00 00 18 0C 38 00 00",
}


def rows(hex_rows):
    return bytes.fromhex(hex_rows)


def accented(rom, base, mark):
    """The base letter (a dotless i for an accented i) with the mark over, beside
    or under it."""
    letter = bytearray(glyph_of(rom, ord(base)))
    if base == "i":
        letter[:5] = bytes(5)
    top = min(line for line in range(GLYPH) if letter[line])
    bottom = max(line for line in range(GLYPH) if letter[line])
    if mark == "\u030C" and base in CARON_BESIDE:
        placed, start = rows(CARON_BESIDE[base]), top
    elif mark in BELOW:
        placed, start = rows(BELOW[mark]), bottom + 1
    else:
        three, two = ABOVE[mark]
        placed = rows(three) if top >= 5 else rows(two)
        start = top - 4 if top >= 5 else top - 2
    for line, bits in enumerate(placed):
        letter[start + line] |= bits
    return bytes(letter)


def code_pages():
    """The letters at their code page 437 and Mazovia codes, as data/codepage.h has
    them (Python's cp437 has control characters where the ROM font draws signs)."""
    header = (Path(__file__).resolve().parent.parent / "data" / "codepage.h").read_text()
    cp437 = header.split("kCp437 = {", 1)[1].split("};", 1)[0]
    letters = re.findall(r"0x([0-9A-F]{4})", cp437)
    assert len(letters) == 256, len(letters)
    polish = re.findall(r"\{0x([0-9A-F]{2}), U'(.)'\}", header)
    return ({chr(int(letter, 16)): code for code, letter in enumerate(letters) if code},
            {letter: int(code, 16) for code, letter in polish})


def cp852_font(rom, screen):
    """Code page 852 on the ROM font: the glyph of each letter that code page 437
    or Mazovia has, else one composed or drawn here; and which were made."""
    font = bytearray(screen[:128 * GLYPH] + bytes(128 * GLYPH))
    cp437, mazovia = code_pages()
    made = []
    for code in range(128, 256):
        letter = bytes([code]).decode("cp852")
        if letter in mazovia:
            glyph = glyph_of(screen, mazovia[letter])
        elif letter in cp437:
            glyph = glyph_of(rom, cp437[letter])
        elif letter in DRAWN:
            glyph = rows(DRAWN[letter])
            made.append(f"{code:02X}h {letter}: drawn")
        else:
            base, mark = unicodedata.normalize("NFD", letter)
            glyph = accented(rom, base, mark)
            made.append(f"{code:02X}h {letter}: {base} and U+{ord(mark):04X}")
        font[code * GLYPH:(code + 1) * GLYPH] = glyph
    return bytes(font), made


def read_table(path):
    """A font as write_table wrote it."""
    text = path.read_text().split("= {", 1)[1]
    return bytes(int(byte, 16) for byte in re.findall(r"0x([0-9A-F]{2})", text))


def write_table(path, name, comment, font):
    lines = [f"// Generated by tools/make_fonts.py from {IMAGE.name}; do not edit.",
             f"// {comment}",
             f"inline constexpr std::array<std::uint8_t, {FONT}> {name} = {{"]
    for code in range(256):
        glyph = ", ".join(f"0x{byte:02X}" for byte in glyph_of(font, code))
        lines.append(f"    {glyph},  // {code:02X}")
    lines.append("};")
    path.write_text("\n".join(lines) + "\n")


def main():
    data = Path(__file__).resolve().parent.parent / "data"
    if sys.argv[1:] == ["--cp852"]:
        rom, font, report = read_table(data / "rom_font.inc"), read_table(data / "screen_font.inc"), []
    else:
        image = Path(sys.argv[1]) if len(sys.argv) > 1 else IMAGE
        rom = find_font(image.read_bytes())
        font, report = screen_font(rom)
        write_table(data / "rom_font.inc", "kRomFont",
                    "The VGA 8x16 font as the BIOS has it: code page 437.", rom)
        write_table(data / "screen_font.inc", "kScreenFont",
                    "The same font with the Polish letters at their Mazovia positions.", font)
    cp852, made = cp852_font(rom, font)
    write_table(data / "cp852_font.inc", "kCp852Font",
                "The same font in code page 852, its other letters composed by make_fonts.py.",
                cp852)
    print("\n".join(report + made))


if __name__ == "__main__":
    main()
