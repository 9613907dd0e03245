#!/usr/bin/env python3
"""Draws the artwork sources in artwork/: the banner, the two result icons and the
two sizes of the program icon. The PNG files are what the repository keeps; this script
is how they were made, for whoever wants to change them. Needs python3, ImageMagick's
convert and the DejaVu fonts (fonts-dejavu-core).

    tools/artwork/make_sources.py [SOURCES_DIRECTORY]

Afterwards run the artwork tool (see README) to write the texts and zarvona.ico.
"""

import math
import os
import subprocess
import sys

WINDOW_GREY = (0xF0, 0xF0, 0xF0)  # the button face behind the result icon's canvas


class Picture:
    def __init__(self, width, height, colour=(0, 0, 0), alpha=255):
        self.width = width
        self.height = height
        self.pixels = [[colour[0], colour[1], colour[2], alpha] for _ in range(width * height)]

    def put(self, x, y, colour, alpha=255):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y * self.width + x] = [colour[0], colour[1], colour[2], alpha]

    def get(self, x, y):
        return self.pixels[y * self.width + x]

    def rect(self, x0, y0, x1, y1, colour):
        """Fills x0..x1, y0..y1, both ends included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def blend(self, x, y, colour, coverage):
        if not (0 <= x < self.width and 0 <= y < self.height) or coverage <= 0:
            return
        p = self.get(x, y)
        for i in range(3):
            p[i] = round(p[i] + (colour[i] - p[i]) * min(coverage, 1.0))

    def save(self, path, with_alpha):
        kind = "RGB_ALPHA" if with_alpha else "RGB"
        depth = 4 if with_alpha else 3
        header = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n" % (
            self.width, self.height, depth, kind)
        body = bytearray()
        for p in self.pixels:
            body += bytes(p[:depth])
        output = ("PNG32:" if with_alpha else "PNG24:") + path
        subprocess.run(["convert", "pam:-", "-strip", output], input=header.encode() + bytes(body), check=True)


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


# ---------------------------------------------------------------------------------------
# Text: ImageMagick renders a grey coverage mask; the colour is blended in here, with the
# coverage rounded to a few steps so that the same shades come back and compress well.

def text_mask(text, font, size):
    result = subprocess.run(
        ["convert", "-background", "black", "-fill", "white", "-font", font, "-pointsize", str(size),
         "label:" + text, "-trim", "+repage", "-depth", "8", "gray:-"],
        capture_output=True, check=True)
    info = subprocess.run(
        ["convert", "-background", "black", "-fill", "white", "-font", font, "-pointsize", str(size),
         "label:" + text, "-trim", "+repage", "-format", "%w %h", "info:"],
        capture_output=True, check=True, text=True)
    width, height = map(int, info.stdout.split())
    data = result.stdout
    return width, height, [[data[y * width + x] / 255.0 for x in range(width)] for y in range(height)]


def draw_text(picture, text, font, size, left, top, colour, steps=6, shadow=None):
    width, height, mask = text_mask(text, font, size)
    if shadow:
        for y in range(height):
            for x in range(width):
                picture.blend(left + x + 1, top + y + 1, shadow, round(mask[y][x] * steps) / steps)
    for y in range(height):
        for x in range(width):
            picture.blend(left + x, top + y, colour, round(mask[y][x] * steps) / steps)
    return width, height


# ---------------------------------------------------------------------------------------
# The title: "ZARVONA" in a blocky letter set of its own, 7 x 9 cells per letter.

LETTERS = {
    "Z": ["#######",
          "#######",
          "....###",
          "...###.",
          "..###..",
          ".###...",
          "###....",
          "#######",
          "#######"],
    "A": ["..###..",
          ".#####.",
          "###.###",
          "##...##",
          "##...##",
          "#######",
          "#######",
          "##...##",
          "##...##"],
    "R": ["######.",
          "#######",
          "##...##",
          "##...##",
          "######.",
          "#####..",
          "##.###.",
          "##..###",
          "##...##"],
    "V": ["##...##",
          "##...##",
          "##...##",
          "##...##",
          "###.###",
          ".##.##.",
          ".#####.",
          "..###..",
          "...#..."],
    "O": [".#####.",
          "#######",
          "##...##",
          "##...##",
          "##...##",
          "##...##",
          "##...##",
          "#######",
          ".#####."],
    "N": ["##...##",
          "###..##",
          "####.##",
          "#######",
          "##.####",
          "##..###",
          "##...##",
          "##...##",
          "##...##"],
}


def title_cells(text):
    """The title on a grid of cells: 1 for a letter cell, 0 elsewhere, with a free cell all
    round for the outline and one more below and right for the shadow."""
    columns = len(text) * 8 - 1 + 3
    rows = 9 + 3
    cells = [[0] * columns for _ in range(rows)]
    for n, letter in enumerate(text):
        for y, line in enumerate(LETTERS[letter]):
            for x, c in enumerate(line):
                if c == "#":
                    cells[y + 1][n * 8 + x + 1] = 1
    return cells


def draw_title(picture, text, left, top, scale, fills, outline, shadow):
    cells = title_cells(text)
    rows, columns = len(cells), len(cells[0])

    def near(y, x, dy_range, dx_range):
        return any(0 <= y + dy < rows and 0 <= x + dx < columns and cells[y + dy][x + dx]
                   for dy in dy_range for dx in dx_range)

    for y in range(rows):
        for x in range(columns):
            if cells[y][x]:
                colour = fills[min((y - 1) * len(fills) // 9, len(fills) - 1)]
            elif near(y, x, (-1, 0, 1), (-1, 0, 1)):
                colour = outline
            elif near(y, x, (-2, -1, 0), (-2, -1, 0)):
                colour = shadow
            else:
                continue
            picture.rect(left + x * scale, top + y * scale, left + x * scale + scale - 1,
                         top + y * scale + scale - 1, colour)
    return columns * scale, rows * scale


# ---------------------------------------------------------------------------------------
# The handheld: a landscape game console drawn on a 32 x 32 and a 16 x 16 grid. The
# program icon is these grids; the banner shows the 32 x 32 one enlarged.

CONSOLE_COLOURS = {
    "K": hex_colour("#1B1538"),  # outline
    "B": hex_colour("#5A4CD0"),  # body
    "L": hex_colour("#8B7FF2"),  # lit edge
    "D": hex_colour("#3D31A0"),  # shaded edge
    "S": hex_colour("#26223F"),  # screen bezel
    "G": hex_colour("#9FE3C9"),  # screen
    "N": hex_colour("#2F4B9C"),  # dialogue box on the screen
    "W": hex_colour("#FFFFFF"),  # its text
    "P": hex_colour("#221B52"),  # pad and buttons
    "A": hex_colour("#E8475F"),  # the A and B buttons
}

CONSOLE_32 = [
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "...KKKKKK..............KKKKKK...",
    "..KLLLLLLKKKKKKKKKKKKKKLLLLLLK..",
    ".KLLBBBBBBLLLLLLLLLLLLBBBBBBLLK.",
    "KLBBBBBBBSSSSSSSSSSSSSSBBBBBBBLK",
    "KLBBBBBBBSGGGGGGGGGGGGSBBBBBBBBK",
    "KLBBBBBBBSGGGGGGGGGGGGSBBBBBBBBK",
    "KBBBBBBBBSGGGGGGGGGGGGSBBBBAAABK",
    "KBBBPPBBBSGGGGGGGGGGGGSBBBBAAABK",
    "KBBBPPBBBSGGGGGGGGGGGGSBBBBAAABK",
    "KBPPPPPPBSGNNNNNNNNNNGSBAAABBBBK",
    "KBPPPPPPBSGNWWWWWWWWNGSBAAABBBBK",
    "KBBBPPBBBSGNWWWWWNNNNGSBAAABBBBK",
    "KBBBPPBBBSGNNNNNNNNNNGSBBBBBBBBK",
    "KBBBBBBBBSGGGGGGGGGGGGSBBBBBBBBK",
    "KBBBBBBBBSSSSSSSSSSSSSSBBBBBBBBK",
    "KBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBK",
    "KDBBBBBBBBBBBPPBPPBBBBBBBBBBBBDK",
    ".KDBBBBBBBBBBBBBBBBBBBBBBBBBBDK.",
    "..KDDBBBBBDDDDDDDDDDDDDBBBBDDK..",
    "...KKDDDDDKKKKKKKKKKKKKDDDDKK...",
    ".....KKKKK.............KKKK.....",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
]

CONSOLE_16 = [
    "................",
    "................",
    "................",
    "..KKK......KKK..",
    ".KLLLKKKKKKLLLK.",
    "KLBBBSSSSSSBBBLK",
    "KBBBBSGGGGSBBBBK",
    "KBPBBSGGGGSBBABK",
    "KPPPBSNWWNSBABBK",
    "KBPBBSGGGGSBBBBK",
    "KBBBBSSSSSSBBBBK",
    "KDBBBBBBBBBBBBDK",
    ".KDDBDDDDDDBDDK.",
    "..KKK......KKK..",
    "................",
    "................",
]


def console_picture(grid, background=None):
    size = len(grid)
    picture = Picture(size, size, WINDOW_GREY, 0)
    for y, line in enumerate(grid):
        assert len(line) == size, (y, line)
        for x, c in enumerate(line):
            if c != ".":
                picture.put(x, y, CONSOLE_COLOURS[c])
    return picture


def draw_grid(picture, grid, left, top, scale):
    for y, line in enumerate(grid):
        for x, c in enumerate(line):
            if c != ".":
                picture.rect(left + x * scale, top + y * scale, left + x * scale + scale - 1,
                             top + y * scale + scale - 1, CONSOLE_COLOURS[c])


# ---------------------------------------------------------------------------------------
# The banner.

def banner():
    picture = Picture(400, 100)
    # A night sky in flat bands, darkest at the top: every row repeats the one above.
    bands = ["#120E2B", "#161133", "#1A143B", "#1E1744", "#231A4D", "#281E57", "#2D2261"]
    for n, colour in enumerate(bands):
        top = n * 100 // len(bands)
        bottom = (n + 1) * 100 // len(bands) - 1
        picture.rect(0, top, 399, bottom, hex_colour(colour))
    # A few stars: single pixels, and some brighter ones with four points.
    faint = hex_colour("#6E64B8")
    bright = hex_colour("#D9D4FF")
    for x, y in [(8, 8), (24, 46), (14, 92), (120, 93), (140, 4), (178, 95), (210, 6), (248, 94),
                 (290, 5), (330, 95), (372, 8), (394, 50), (380, 93), (100, 7), (60, 94)]:
        picture.put(x, y, faint)
    for x, y in [(18, 22), (385, 27), (389, 79), (232, 92)]:
        picture.put(x, y, bright)
        for dx, dy in [(-1, 0), (1, 0), (0, -1), (0, 1)]:
            picture.put(x + dx, y + dy, faint)
    # The console, three times the icon's size, and the title and subtitle beside it,
    # the group centred.
    console_width = 32 * 3
    title_width = len(title_cells("ZARVONA")[0]) * 4
    left = (400 - console_width - 8 - title_width) // 2
    draw_grid(picture, CONSOLE_32, left, 1, 3)
    title_left = left + console_width + 8
    draw_title(
        picture, "ZARVONA", title_left, 12, 4,
        fills=[hex_colour("#FFE98A"), hex_colour("#FFD23F"), hex_colour("#F7A928")],
        outline=hex_colour("#0C0920"), shadow=hex_colour("#4A3BB0"))
    subtitle = "Fan Translation Patcher"
    width, height, _ = text_mask(subtitle, "DejaVu-Sans-Bold", 15)
    draw_text(picture, subtitle, "DejaVu-Sans-Bold", 15, title_left + 4 + (title_width - 16 - width) // 2, 70,
              hex_colour("#ECE8FF"))
    return picture


# ---------------------------------------------------------------------------------------
# The result icons: a disc with a white mark, drawn at 8 x 8 samples a pixel. Pixels at
# least half covered are opaque and take the disc's colour; the others are transparent,
# and carry the window grey blended with what little of the disc they hold, so that the
# message window's canvas, which shows the colours without alpha, gets smooth edges.

SAMPLES = 8


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def result_icon(top_colour, bottom_colour, rim_colour, mark):
    picture = Picture(32, 32, WINDOW_GREY, 0)
    centre, radius, rim = 16.0, 15.0, 1.25
    for y in range(32):
        for x in range(32):
            disc = ring = white = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = x + (sx + 0.5) / SAMPLES
                    py = y + (sy + 0.5) / SAMPLES
                    r = math.hypot(px - centre, py - centre)
                    if r <= radius:
                        disc += 1
                        if r > radius - rim:
                            ring += 1
                        elif mark(px, py):
                            white += 1
            total = SAMPLES * SAMPLES
            if disc == 0:
                continue
            t = y / 31
            fill = tuple(round(top_colour[i] + (bottom_colour[i] - top_colour[i]) * t) for i in range(3))
            colour = list(fill)
            # Rim and mark mixed in by how much of the disc they hold.
            for i in range(3):
                colour[i] = (fill[i] * (disc - ring - white) + rim_colour[i] * ring + 255 * white) / disc
            colour = tuple(round(c) for c in colour)
            if disc * 2 >= total:
                picture.put(x, y, colour)
            else:
                picture.put(x, y, WINDOW_GREY, 0)
                picture.blend(x, y, colour, disc / total)
                picture.pixels[y * 32 + x][3] = 0
    return picture


def check_mark(px, py):
    return min(segment_distance(px, py, 8.6, 16.6, 13.6, 21.6),
               segment_distance(px, py, 13.6, 21.6, 23.6, 11.0)) <= 2.15


def cross_mark(px, py):
    return min(segment_distance(px, py, 10.5, 10.5, 21.5, 21.5),
               segment_distance(px, py, 21.5, 10.5, 10.5, 21.5)) <= 2.15


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "artwork")
    os.makedirs(resources, exist_ok=True)
    result_icon(hex_colour("#5BD86A"), hex_colour("#1E9B3B"), hex_colour("#14702A"), check_mark).save(
        os.path.join(resources, "icon_success.png"), True)
    result_icon(hex_colour("#FF6B5E"), hex_colour("#D0202C"), hex_colour("#8E1420"), cross_mark).save(
        os.path.join(resources, "icon_failure.png"), True)
    banner().save(os.path.join(resources, "banner.png"), False)
    console_picture(CONSOLE_32).save(os.path.join(resources, "program_icon_32.png"), True)
    console_picture(CONSOLE_16).save(os.path.join(resources, "program_icon_16.png"), True)


if __name__ == "__main__":
    main()
