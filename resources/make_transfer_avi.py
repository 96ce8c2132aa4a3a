#!/usr/bin/env python3
"""Writes the load dialog's animation: a PC sending sheets of data to a handheld terminal.

One uncompressed 24-bit video stream, 34 frames of 94 x 94 pixels, 43,478 us per frame,
the shape the common animation control plays (RIFF AVI with an idx1 index).

    make_transfer_avi.py OUTPUT.avi
"""
import os
import struct
import sys

WIDTH = HEIGHT = 94
FRAMES = 34
MICROSECONDS_PER_FRAME = 43478
ROW_BYTES = (WIDTH * 3 + 3) & ~3
FRAME_BYTES = ROW_BYTES * HEIGHT

BACKGROUND = (236, 233, 216)
DARK = (64, 64, 64)
SCREEN = (40, 96, 176)
SCREEN_LIGHT = (120, 170, 230)
CASE = (150, 150, 150)
KEYS = (96, 96, 96)
SHEET = (255, 255, 255)
SHEET_LINE = (120, 120, 120)
ARROW = (0, 150, 40)

# The first two frames show the same picture: playing them over and over holds the
# animation still, which also keeps it painted where a stopped control paints nothing.
STILL_FRAMES = {1: 0}

# The sheets fly from the PC's screen (x 34) to the terminal's screen (x 64).
FLIGHT_START, FLIGHT_END, SHEET_Y = 30, 62, 30
SHEETS = 3


class Picture:
    def __init__(self):
        self.pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]

    def box(self, left, top, right, bottom, colour):
        """Fills left <= x < right, top <= y < bottom, clipped to the picture."""
        for y in range(max(top, 0), min(bottom, HEIGHT)):
            row = self.pixels[y]
            for x in range(max(left, 0), min(right, WIDTH)):
                row[x] = colour

    def frame_box(self, left, top, right, bottom, fill, border):
        self.box(left, top, right, bottom, border)
        self.box(left + 1, top + 1, right - 1, bottom - 1, fill)

    def dib_bytes(self):
        """Bottom-up rows of blue, green, red, each padded to four bytes."""
        data = bytearray()
        for row in reversed(self.pixels):
            for red, green, blue in row:
                data += bytes((blue, green, red))
            data += bytes(ROW_BYTES - WIDTH * 3)
        return bytes(data)


def draw_pc(picture, frame):
    picture.frame_box(2, 20, 38, 48, SCREEN, DARK)
    # A progress stripe on the PC's screen, filling as the frames go.
    picture.box(6, 40, 6 + (frame * 28) // (FRAMES - 1), 43, SCREEN_LIGHT)
    picture.box(16, 48, 24, 54, DARK)
    picture.box(8, 54, 32, 57, DARK)
    picture.frame_box(4, 60, 36, 68, CASE, DARK)


def draw_terminal(picture, frame):
    picture.frame_box(66, 14, 90, 82, CASE, DARK)
    picture.frame_box(69, 18, 87, 40, SCREEN, DARK)
    # Lines of text appear on the terminal's screen as the data arrives.
    for line in range(min(4, frame * 5 // FRAMES)):
        picture.box(71, 21 + line * 5, 85, 23 + line * 5, SCREEN_LIGHT)
    for row in range(4):
        for column in range(3):
            picture.box(70 + column * 6, 46 + row * 7, 74 + column * 6, 50 + row * 7, KEYS)
    picture.box(74, 10, 82, 14, DARK)  # the scanner window


def draw_sheet(picture, left, top):
    picture.frame_box(left, top, left + 10, top + 13, SHEET, SHEET_LINE)
    for line in range(3):
        picture.box(left + 2, top + 3 + line * 3, left + 8, top + 4 + line * 3, SHEET_LINE)


def draw_arrow(picture, frame):
    """A green arrow under the flight path whose head moves towards the terminal."""
    head = 40 + (frame * 22) // (FRAMES - 1)
    picture.box(40, 62, head, 66, ARROW)
    for step in range(7):
        picture.box(head + step, 58 + step, head + step + 1, 70 - step, ARROW)


def draw_frame(frame):
    picture = Picture()
    draw_pc(picture, frame)
    draw_terminal(picture, frame)
    span = FLIGHT_END - FLIGHT_START
    for sheet in range(SHEETS):
        phase = (frame + sheet * FRAMES // SHEETS) % FRAMES
        left = FLIGHT_START + phase * span // (FRAMES - 1)
        lift = 8 - abs(phase - FRAMES // 2) * 8 // (FRAMES // 2)  # an arc over the gap
        draw_sheet(picture, left, SHEET_Y - 12 - lift)
    draw_arrow(picture, frame)
    return picture.dib_bytes()


def chunk(fourcc, data):
    padding = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + padding


def riff_list(kind, fourcc, content):
    return kind + struct.pack("<I", len(content) + 4) + fourcc + content


def avi(frames):
    main_header = struct.pack(
        "<10I16x",
        MICROSECONDS_PER_FRAME,
        FRAME_BYTES * 1000000 // MICROSECONDS_PER_FRAME,  # max bytes per second
        0,
        0x10,  # AVIF_HASINDEX
        FRAMES,
        0,
        1,  # streams
        FRAME_BYTES,
        WIDTH,
        HEIGHT,
    )
    stream_header = struct.pack(
        "<4s4sIHHIIIIIIiI4h",
        b"vids",
        b"DIB ",
        0,
        0,
        0,
        0,
        MICROSECONDS_PER_FRAME,  # scale / rate = seconds per frame
        1000000,
        0,
        FRAMES,
        FRAME_BYTES,
        -1,  # default quality
        0,
        0,
        0,
        WIDTH,
        HEIGHT,
    )
    bitmap_header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, FRAME_BYTES, 0, 0, 0, 0)
    headers = riff_list(
        b"LIST",
        b"hdrl",
        chunk(b"avih", main_header)
        + riff_list(b"LIST", b"strl", chunk(b"strh", stream_header) + chunk(b"strf", bitmap_header)),
    )
    movie = b""
    index = b""
    for data in frames:
        offset = 4 + len(movie)  # from the "movi" tag, as players expect
        movie += chunk(b"00db", data)
        index += struct.pack("<4sIII", b"00db", 0x10, offset, len(data))  # AVIIF_KEYFRAME
    return riff_list(b"RIFF", b"AVI ", headers + riff_list(b"LIST", b"movi", movie) + chunk(b"idx1", index))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # Written beside its place and moved over it, so a failed run leaves no half file.
    partial = sys.argv[1] + ".part"
    with open(partial, "wb") as out:
        out.write(avi(draw_frame(STILL_FRAMES[frame] if frame in STILL_FRAMES else frame) for frame in range(FRAMES)))
    os.replace(partial, sys.argv[1])


if __name__ == "__main__":
    main()
