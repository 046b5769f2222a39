"""Draws docs/stiffness-scaling.svg: E*/Es of periodic bcc and octet cells from the frame solver
against relative density, on log axes, beside the Gibson-Ashby lines E*/Es = rho^2 (bending) and
E*/Es = rho/3 (stretching).

    PYTHONPATH=build/dev/python /usr/bin/python3 docs/stiffness-scaling.py docs/stiffness-scaling.svg
"""

import math
import sys

import latticemodel

DENSITIES = [0.01, 0.015, 0.02, 0.03, 0.04, 0.06, 0.09]
WIDTH, HEIGHT, LEFT, RIGHT, TOP, BOTTOM = 640, 460, 80, 30, 40, 60
X_RANGE = (math.log10(0.008), math.log10(0.12))
Y_RANGE = (-5.0, -1.0)


def beam_length(cell):
    lattice = latticemodel.generate(cell, cells=1, radius=0.01)
    positions = lattice.positions
    ends = lattice.beam_vertices
    return float((((positions[ends[:, 0]] - positions[ends[:, 1]]) ** 2).sum(axis=1) ** 0.5).sum())


def curve(cell):
    length = beam_length(cell)
    points = []
    for density in DENSITIES:
        radius = math.sqrt(density / (math.pi * length))
        lattice = latticemodel.generate(cell, cells=1, radius=radius)
        result = latticemodel.stiffness(lattice, 1.0, 0.3, periodic=True)
        points.append((result.relative_density, result.youngs_moduli[2]))
    return points


def to_svg(x, y):
    px = LEFT + (math.log10(x) - X_RANGE[0]) / (X_RANGE[1] - X_RANGE[0]) * (WIDTH - LEFT - RIGHT)
    py = TOP + (Y_RANGE[1] - math.log10(y)) / (Y_RANGE[1] - Y_RANGE[0]) * (HEIGHT - TOP - BOTTOM)
    return px, py


def polyline(points, colour, dashed=False):
    path = " ".join("%.1f,%.1f" % to_svg(x, y) for x, y in points)
    dash = ' stroke-dasharray="6 4"' if dashed else ""
    return '<polyline points="%s" fill="none" stroke="%s" stroke-width="2"%s/>' % (path, colour, dash)


def main(path):
    bcc = curve("bcc")
    octet = curve("octet")
    span = [10 ** X_RANGE[0], 10 ** X_RANGE[1]]
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
             'font-size="13">' % (WIDTH, HEIGHT),
             '<rect width="100%" height="100%" fill="white"/>']
    for decade in range(-5, 0):
        _, py = to_svg(span[0], 10.0 ** decade)
        parts.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="#ddd"/>' % (LEFT, WIDTH - RIGHT, py, py))
        parts.append('<text x="%d" y="%.1f" text-anchor="end">1e%d</text>' % (LEFT - 6, py + 4, decade))
    for tick in [0.01, 0.02, 0.05, 0.1]:
        px, _ = to_svg(tick, 1e-3)
        parts.append('<line x1="%.1f" x2="%.1f" y1="%d" y2="%d" stroke="#ddd"/>' % (px, px, TOP, HEIGHT - BOTTOM))
        parts.append('<text x="%.1f" y="%d" text-anchor="middle">%g</text>' % (px, HEIGHT - BOTTOM + 18, tick))
    parts.append(polyline([(x, x * x) for x in span], "#888", dashed=True))
    parts.append(polyline([(x, x / 3.0) for x in span], "#444", dashed=True))
    parts.append(polyline(bcc, "#c0392b"))
    parts.append(polyline(octet, "#2471a3"))
    for points, colour in [(bcc, "#c0392b"), (octet, "#2471a3")]:
        for x, y in points:
            px, py = to_svg(x, y)
            parts.append('<circle cx="%.1f" cy="%.1f" r="3.5" fill="%s"/>' % (px, py, colour))
    legend = [("octet (frame solver, periodic)", "#2471a3", False), ("bcc (frame solver, periodic)", "#c0392b", False),
              ("Gibson-Ashby stretching: rho/3", "#444", True), ("Gibson-Ashby bending: rho^2", "#888", True)]
    for i, (label, colour, dashed) in enumerate(legend):
        y = TOP + 12 + 18 * i
        dash = ' stroke-dasharray="6 4"' if dashed else ""
        parts.append('<line x1="%d" x2="%d" y1="%d" y2="%d" stroke="%s" stroke-width="2"%s/>' % (LEFT + 10, LEFT + 40, y, y, colour, dash))
        parts.append('<text x="%d" y="%d">%s</text>' % (LEFT + 48, y + 4, label))
    parts.append('<text x="%d" y="%d" text-anchor="middle">relative density</text>' % ((LEFT + WIDTH - RIGHT) // 2, HEIGHT - 18))
    parts.append('<text x="18" y="%d" transform="rotate(-90 18 %d)" text-anchor="middle">E*/Es (z)</text>' % ((TOP + HEIGHT - BOTTOM) // 2, (TOP + HEIGHT - BOTTOM) // 2))
    parts.append('<text x="%d" y="24" text-anchor="middle" font-size="15">Effective modulus of periodic cells, Timoshenko beams, nu = 0.3</text>' % (WIDTH // 2))
    parts.append("</svg>")
    with open(path, "w") as out:
        out.write("\n".join(parts) + "\n")
    for name, points in [("bcc", bcc), ("octet", octet)]:
        slope = (math.log(points[-1][1]) - math.log(points[0][1])) / (math.log(points[-1][0]) - math.log(points[0][0]))
        print("%s: slope %.3f, E*/Es %.3g at density %.3g" % (name, slope, points[-1][1], points[-1][0]))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "docs/stiffness-scaling.svg")
