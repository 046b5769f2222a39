#!/usr/bin/env python3
"""Writes a torus as a binary STL file: the solid of the README's fill picture.

    torus-stl.py OUT.stl [MAJOR MINOR RINGS SEGMENTS]

The torus lies about the z axis: a tube of radius MINOR (default 4) around a circle of radius
MAJOR (default 10), meshed with RINGS x SEGMENTS quads (default 96 x 48), two triangles each.
"""
import math
import struct
import sys


def main():
    if len(sys.argv) not in (2, 6):
        sys.exit(__doc__)
    major, minor, rings, segments = 10.0, 4.0, 96, 48
    if len(sys.argv) == 6:
        major, minor = float(sys.argv[2]), float(sys.argv[3])
        rings, segments = int(sys.argv[4]), int(sys.argv[5])

    def point(i, j):
        u = 2 * math.pi * (i % rings) / rings
        v = 2 * math.pi * (j % segments) / segments
        r = major + minor * math.cos(v)
        return (r * math.cos(u), r * math.sin(u), minor * math.sin(v))

    triangles = []
    for i in range(rings):
        for j in range(segments):
            a, b, c, d = point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)
            triangles += [(a, b, c), (a, c, d)]
    with open(sys.argv[1], "wb") as out:
        out.write(b"torus".ljust(80, b" ") + struct.pack("<I", len(triangles)))
        for triangle in triangles:
            out.write(struct.pack("<12fH", 0, 0, 0, *triangle[0], *triangle[1], *triangle[2], 0))


if __name__ == "__main__":
    main()
