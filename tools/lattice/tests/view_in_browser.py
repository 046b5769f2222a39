#!/usr/bin/env python3
"""Loads a page written by `lattice view` in headless Chromium and checks what the browser drew.

The page must render (it marks <body data-rendered="yes">) without a script error in the page or
on the browser's console, show the legend with the rules the check found, and its screenshot
must hold the lattice's pixels, beams in the thin-strut colour among them.

Usage: view_in_browser.py LATTICE_TOOL CHROMIUM PROFILE SCRATCH_FOLDER
"""
import os
import re
import struct
import subprocess
import sys
import zlib

BACKGROUND = (0x1E, 0x22, 0x29)
WIDTH, HEIGHT = 900, 700


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)
    return result


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def write_cube_stl(path, low, high):
    """A closed box as an ASCII STL file."""
    x0, y0, z0 = low
    x1, y1, z1 = high
    corners = [(x, y, z) for z in (z0, z1) for y in (y0, y1) for x in (x0, x1)]
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    with open(path, "w") as out:
        out.write("solid box\n")
        for a, b, c, d in faces:
            for tri in ((a, b, c), (a, c, d)):
                out.write(" facet normal 0 0 0\n  outer loop\n")
                for corner in tri:
                    out.write("   vertex %g %g %g\n" % corners[corner])
                out.write("  endloop\n endfacet\n")
        out.write("endsolid box\n")


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG, not interlaced."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG file")
    offset = 8
    idat = b""
    width = height = channels = 0
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        offset += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                fail("unexpected PNG layout: depth %d colour %d interlace %d"
                     % (depth, colour, interlace))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[i] = (line[i] + predictor) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def main():
    tool, chromium, profile, scratch = sys.argv[1:5]
    os.makedirs(scratch, exist_ok=True)
    lattice = os.path.join(scratch, "graded.zms")
    solid = os.path.join(scratch, "box.stl")
    page = os.path.join(scratch, "view.html")
    shot = os.path.join(scratch, "view.png")
    # An octet block whose struts thin out towards its bottom: thin struts below, and flat face
    # diagonals longer than the profile's span everywhere.
    made = run([tool, "generate", "-c", "octet", "-n", "4", "-s", "1.5", "--grade",
                "0.08 + 0.03 * z", "--grade-min", "0.05", "--grade-max", "0.5", "-o", lattice])
    if made.returncode != 0:
        fail("generate: " + made.stderr)
    write_cube_stl(solid, (-0.2, -0.2, -0.2), (6.2, 6.2, 6.2))
    viewed = run([tool, "view", lattice, "--check", profile, "--mesh", solid, "-o", page])
    if viewed.returncode != 0:
        fail("view: " + viewed.stderr)
    print(viewed.stdout.strip())

    browser = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--use-gl=swiftshader",
               "--enable-unsafe-swiftshader", "--hide-scrollbars", "--no-first-run",
               "--user-data-dir=" + os.path.join(scratch, "profile"),
               "--window-size=%d,%d" % (WIDTH, HEIGHT), "--virtual-time-budget=10000",
               "--enable-logging=stderr", "--v=0"]
    url = "file://" + os.path.abspath(page)
    dom = run(browser + ["--dump-dom", url])
    body = re.search(r"<body[^>]*>", dom.stdout)
    if body is None:
        fail("the browser gave no page: " + dom.stderr[-2000:])
    if 'data-error' in body.group(0):
        fail("the page's script failed: " + body.group(0))
    if 'data-rendered="yes"' not in body.group(0):
        fail("the page did not render: " + body.group(0) + "\n" + dom.stderr[-2000:])
    console = [line for line in dom.stderr.splitlines()
               if "CONSOLE" in line and re.search(r"error|uncaught", line, re.I)]
    if console:
        fail("the browser's console holds errors:\n" + "\n".join(console))
    legend = re.search(r'<div id="legend">(.*?)</div>\s*<div id="status"', dom.stdout, re.S)
    if legend is None:
        fail("no legend in the page")
    text = re.sub(r"<[^>]+>", " ", legend.group(1))
    for expected in ("not flagged", "thin_strut", "overhang", "solid: 12 triangles",
                     "fails the check"):
        if expected not in text:
            fail("the legend lacks '%s': %s" % (expected, text))

    shotted = run(browser + ["--screenshot=" + shot, url])
    if not os.path.exists(shot):
        fail("no screenshot: " + shotted.stderr[-2000:])
    width, height, rows = read_png(shot)
    drawn = 0
    red = 0
    for y, row in enumerate(rows):
        for x, (r, g, b) in enumerate(row):
            if max(abs(r - BACKGROUND[0]), abs(g - BACKGROUND[1]), abs(b - BACKGROUND[2])) > 24:
                drawn += 1
                # Outside the legend (top left), reddish pixels are thin struts.
                if x > width // 3 and r > 90 and r > 1.6 * g and r > 1.4 * b:
                    red += 1
    share = drawn / float(width * height)
    print("screenshot %dx%d: %.1f %% drawn, %d thin-strut pixels" % (width, height, 100 * share, red))
    if share < 0.03:
        fail("the screenshot is nearly empty (%.2f %% drawn)" % (100 * share))
    if red < 300:
        fail("the screenshot shows no thin struts (%d reddish pixels)" % red)
    print("ok")


if __name__ == "__main__":
    main()
