#!/usr/bin/env python3
"""Builds the game's five text pictures from their editable layers.

Each picture lives in src/shell/screens/<name>.screen as plain UTF-8 text in three sections:

    image TitleImage            the C++ name of the picture (one of the five in text_screen_image.h)

    chars                       25 rows of the character layer, each 80 code page 437 glyphs between bars:
    |░░░░ ... ░░░░|             box drawing shows as box drawing. The blank FFh, which looks like a space
                                on the PC, is written as the visible stand-in U+2423 (the open box);
                                the plain no-break space U+00A0 is refused so that it cannot hide in a diff.
    attrs                       25 rows of the attribute layer, each 80 one-character codes between bars.
    |....ssss....|

    legend                      one line per code: the code, the attribute byte in hex, and a note.
    .  09  LightBlue on Black: the background texture

Lines starting with # are comments; blank lines are ignored. The bars keep trailing blanks visible and safe
from editors that trim line ends.

The script checks every layer (25 rows of exactly 80 cells, every glyph in code page 437, every code in the
legend) and writes the pictures as the PC kept them: a 6-byte header (columns 80, rows 25, byte count 4000,
little-endian) and then character, attribute for each of the 2000 cells, row 1 first.

    make_screens.py [--cpp OUT.cpp] [--bin-dir DIR] [--ansi] LAYER_FILE...

--cpp writes a C++ source defining the pictures; --bin-dir writes <ImageName>.bin (4006 bytes) for each;
--ansi previews the pictures in a terminal with ANSI colours (blinking cells underlined).
"""

import argparse
import os
import sys

COLUMNS = 80
ROWS = 25
CELL_BYTES = COLUMNS * ROWS * 2
IMAGE_NAMES = ("TitleImage", "SignInImage", "RulesImage", "FarewellImage", "HighScoreImage")

# The blank FFh shows nothing on the PC; the layers write it as this visible stand-in.
BLANK_FF_STAND_IN = "\u2423"

# The glyphs of codes 01h-1Fh and 7Fh as the PC's screen shows them; 20h-7Eh are ASCII and 80h-FFh come
# from Python's own cp437 table. Code 00h has no glyph of its own and is not used by the pictures.
_LOW_GLYPHS = "\u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C" \
              "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC"


def _glyph_table():
    glyphs = {}
    for code, glyph in enumerate(_LOW_GLYPHS, start=1):
        glyphs[glyph] = code
    for code in range(0x20, 0x7F):
        glyphs[chr(code)] = code
    glyphs["\u2302"] = 0x7F
    for code in range(0x80, 0xFF):
        glyphs[bytes([code]).decode("cp437")] = code
    glyphs[BLANK_FF_STAND_IN] = 0xFF
    return glyphs


GLYPH_TO_CODE = _glyph_table()
CODE_TO_GLYPH = {code: glyph for glyph, code in GLYPH_TO_CODE.items()}


class LayerError(Exception):
    pass


def parse_layers(path):
    """Reads one layer file and returns (image name, 4000 cell bytes)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")

    name = None
    sections = {"chars": [], "attrs": [], "legend": []}
    section = None
    for number, line in enumerate(lines, start=1):
        where = f"{path}:{number}"
        if line.startswith("#") or not line.strip():
            continue
        if section in ("chars", "attrs") and line.startswith("|"):
            if not line.endswith("|") or len(line) < 2:
                raise LayerError(f"{where}: a row must end with a bar")
            sections[section].append((where, line[1:-1]))
            continue
        word = line.split()[0]
        if word == "image":
            parts = line.split()
            if len(parts) != 2 or parts[1] not in IMAGE_NAMES:
                raise LayerError(f"{where}: expected 'image <one of {', '.join(IMAGE_NAMES)}>'")
            name = parts[1]
            section = None
        elif word in sections and line.strip() == word:
            section = word
        elif section == "legend":
            sections["legend"].append((where, line))
        else:
            raise LayerError(f"{where}: unexpected line {line!r}")

    if name is None:
        raise LayerError(f"{path}: no 'image' line")

    legend = {}
    for where, line in sections["legend"]:
        parts = line.split(None, 2)
        if len(parts) < 2 or len(parts[0]) != 1:
            raise LayerError(f"{where}: a legend line is '<code> <hex attribute> [note]'")
        code, value = parts[0], parts[1]
        try:
            attribute = int(value, 16)
        except ValueError:
            attribute = -1
        if not 0 <= attribute <= 0xFF or len(value) != 2:
            raise LayerError(f"{where}: {value!r} is not a two-digit hex attribute")
        if code in legend:
            raise LayerError(f"{where}: code {code!r} is defined twice")
        legend[code] = attribute

    for layer in ("chars", "attrs"):
        rows = sections[layer]
        if len(rows) != ROWS:
            raise LayerError(f"{path}: the {layer} layer has {len(rows)} rows, not {ROWS}")
        for where, row in rows:
            if len(row) != COLUMNS:
                raise LayerError(f"{where}: the {layer} row has {len(row)} cells, not {COLUMNS}")

    cells = bytearray()
    for (char_where, char_row), (attr_where, attr_row) in zip(sections["chars"], sections["attrs"]):
        for column, (glyph, code) in enumerate(zip(char_row, attr_row), start=1):
            if glyph not in GLYPH_TO_CODE:
                hint = f" (write the blank FFh as {BLANK_FF_STAND_IN})" if glyph == "\u00A0" else ""
                raise LayerError(f"{char_where}: column {column}: {glyph!r} is not a code page 437 glyph{hint}")
            if code not in legend:
                raise LayerError(f"{attr_where}: column {column}: code {code!r} is not in the legend")
            cells.append(GLYPH_TO_CODE[glyph])
            cells.append(legend[code])
    assert len(cells) == CELL_BYTES
    return name, bytes(cells)


def image_bytes(cells):
    header = COLUMNS.to_bytes(2, "little") + ROWS.to_bytes(2, "little") + CELL_BYTES.to_bytes(2, "little")
    return header + cells


def write_cpp(path, images, sources):
    out = [
        "// Generated by tools/make_screens.py from " + ", ".join(sources) + ".",
        "// Edit those layer files, not this one.",
        '#include "shell/screens/text_screen_image.h"',
        "",
        "namespace zelmor {",
        "",
    ]
    for name, data in images:
        out.append(f"const TextScreenImage {name} = {{{{")
        for start in range(0, len(data), 16):
            out.append("    " + ", ".join(f"0x{b:02X}" for b in data[start:start + 16]) + ",")
        out.append("}};")
        out.append("")
    out.append("}  // namespace zelmor")
    text = "\n".join(out) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# Terminal colour numbers of the PC's sixteen colours (the PC's order is blue-green-red, the ANSI one
# red-green-blue).
_ANSI = (0, 4, 2, 6, 1, 5, 3, 7)


def ansi_preview(name, cells):
    lines = [name]
    for row in range(ROWS):
        parts = []
        for column in range(COLUMNS):
            code, attribute = cells[2 * (row * COLUMNS + column)], cells[2 * (row * COLUMNS + column) + 1]
            fg, bg, blink = attribute & 0x0F, (attribute >> 4) & 0x07, attribute & 0x80
            sgr = [str(30 + _ANSI[fg & 7] + (60 if fg & 8 else 0)), str(40 + _ANSI[bg])]
            if blink:
                sgr.append("4")
            glyph = CODE_TO_GLYPH.get(code, " ")
            if code == 0xFF:
                glyph = " "
            parts.append(f"\x1b[0;{';'.join(sgr)}m{glyph}")
        lines.append("".join(parts) + "\x1b[0m")
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("layers", nargs="+", help="the .screen layer files")
    parser.add_argument("--cpp", help="write the pictures as a C++ source file")
    parser.add_argument("--bin-dir", help="write <ImageName>.bin, the 4006-byte picture, into this directory")
    parser.add_argument("--ansi", action="store_true", help="show the pictures in the terminal")
    args = parser.parse_args(argv)

    images = []
    try:
        for path in args.layers:
            name, cells = parse_layers(path)
            if any(name == other for other, _ in images):
                raise LayerError(f"{path}: {name} is defined by two layer files")
            images.append((name, image_bytes(cells)))
    except (LayerError, OSError, UnicodeDecodeError) as error:
        print(f"make_screens.py: {error}", file=sys.stderr)
        return 1

    if args.cpp:
        write_cpp(args.cpp, images, [os.path.basename(p) for p in args.layers])
    if args.bin_dir:
        os.makedirs(args.bin_dir, exist_ok=True)
        for name, data in images:
            with open(os.path.join(args.bin_dir, name + ".bin"), "wb") as f:
                f.write(data)
    if args.ansi:
        for name, data in images:
            print(ansi_preview(name, data[6:]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
