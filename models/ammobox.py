"""The ammunition box, 0.5 x 0.3 x 0.3 m: a green steel can with a clamped lid, a folding carry
handle on top, the lid's latch and hinge, and the stencils that make it read as ammunition at a
glance: a yellow band all round, a yellow cartridge icon and "7.62 MM" / "AMMO" on the long
faces. Origin at the middle of its base; the long side faces -Y."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

L, D, H = 0.5, 0.28, 0.25     # can body; the lid and handle bring it to 0.3 tall
LID = 0.035
# UV layout: the long faces take the top half of the texture at SCALE units a metre, the ends
# the bottom left, the lid's top the bottom right.
SCALE = 1.75
BAND = (0.165, 0.2)           # yellow band, metres above the base
YELLOW = (0.93, 0.74, 0.1)


def long_face(x, z):
    return 0.025 + (x + L / 2) * SCALE, 0.5 + z * SCALE


def paint(u, v):
    n = c.fractal_noise(u, v, cells=8, octaves=5, seed=101)
    col = s.rgb((0.23, 0.28, 0.15), 0.8 + 0.3 * n)
    long_side = v >= 0.5
    end = (v < 0.5) & (u < 0.6)
    z = np.where(long_side, (v - 0.5) / SCALE, v / SCALE)
    band = (long_side | end) & (z > BAND[0]) & (z < BAND[1])
    col = s.blend(col, YELLOW, np.where(band, 1.0, 0.0))
    # Cartridge icon on the long faces, left of the text: case, neck and pointed bullet, upright.
    x = (u - 0.025) / SCALE - L / 2
    cx = -0.17
    case = (np.abs(x - cx) < 0.022) & (z > 0.025) & (z < 0.1)
    neck = (np.abs(x - cx) < 0.022 - (z - 0.1) * 0.35) & (z >= 0.1) & (z < 0.115)
    tip_h = np.clip((z - 0.115) / 0.045, 0, 1)
    bullet = (np.abs(x - cx) < 0.017 * np.sqrt(np.clip(1 - tip_h, 0, 1))) & (z >= 0.115) & (z < 0.16)
    rim = (np.abs(x - cx) < 0.025) & (z > 0.02) & (z < 0.03)
    icon = long_side & (case | neck | bullet | rim)
    col = s.blend(col, YELLOW, np.where(icon, 1.0, 0.0))
    # Stencilled lettering in yellow: calibre under the band, "AMMO" above it.
    u0, v0 = long_face(-0.1, 0.05)
    text = s.stencil(u, v, "7.62 MM", u0, v0, 0.055 * SCALE)
    u1, v1 = long_face(-0.07, 0.207)
    text = np.maximum(text, s.stencil(u, v, "AMMO", u1, v1, 0.035 * SCALE))
    u2, v2 = long_face(-0.1, 0.018)
    text = np.maximum(text, s.stencil(u, v, "LOT 25-03", u2, v2, 0.018 * SCALE, gaps=False))
    col = s.blend(col, YELLOW, np.where(long_side, text, 0.0) * 0.95)
    # Worn edges and scratches showing bare steel.
    scratch = np.clip((c.value_noise(u * 3, v * 0.4, 64, 102) - 0.82) * 8, 0, 1)
    return s.blend(col, (0.45, 0.45, 0.42), scratch * 0.6)


box_mat = c.material("AmmoBoxPaint", (1, 1, 1), roughness=0.6, metallic=0.5,
                     image=c.painted_image("ammobox_paint", 512, paint))
steel = c.material("AmmoBoxSteel", (1, 1, 1), roughness=0.45, metallic=0.8,
                   image=c.painted_image("ammobox_steel", 64, s.metal_paint((0.3, 0.31, 0.27), wear=0.3, seed=103)))


def layout(co, n):
    ax, ay, az = abs(n.x), abs(n.y), abs(n.z)
    if ay >= ax and ay >= az:
        # Long faces; the back mirrors u so its stencils read the right way round too.
        x = co.x if n.y < 0 else -co.x
        return long_face(x, co.z)
    if ax >= az:
        y = -co.y if n.x > 0 else co.y
        return 0.02 + (y + D / 2) * SCALE, co.z * SCALE
    return 0.62 + (co.y + D / 2) * 1.2, 0.02 + (co.x + L / 2) * 0.9


body = s.modifiers(s.box_at("Can", (-L / 2, -D / 2, 0.0), (L / 2, D / 2, H), box_mat), bevel=0.006, angle=60)
lid = s.modifiers(s.box_at("Lid", (-L / 2 - 0.008, -D / 2 - 0.008, H), (L / 2 + 0.008, D / 2 + 0.008, H + LID), box_mat), bevel=0.006, angle=60)
# A raised rib pressed into each end, as on the real cans.
ribs = [s.box_at("EndRib", (sx * L / 2 - 0.004, -0.08, 0.03), (sx * L / 2 + 0.004, 0.08, 0.14), box_mat) for sx in (-1, 1)]
can = s.assemble("Can", [body, lid] + ribs, unwrap=False, smooth_angle=35)
s.uv_by(can, layout)

hw = []
top = H + LID
# Carry handle, folded flat on the lid, its two pivots.
hw.append(s.sweep("Handle", [(-0.1, 0.0, top + 0.012), (-0.09, -0.03, top + 0.014), (0.09, -0.03, top + 0.014), (0.1, 0.0, top + 0.012)], 0.008, steel, sides=6))
for x in (-0.11, 0.11):
    hw.append(s.modifiers(s.box_at("Pivot", (x - 0.015, -0.012, top), (x + 0.015, 0.012, top + 0.02), steel), bevel=0.003))
# Latch on one end (the lever that clamps the lid shut) and the hinge on the other.
hw.append(s.modifiers(s.box_at("Latch", (L / 2, -0.05, H - 0.1), (L / 2 + 0.018, 0.05, H + 0.03), steel), bevel=0.004))
hw.append(s.tube("Hinge", 0.01, L * 0.8, steel, axis="X", start=(-L * 0.4, D / 2 + 0.01, H), segments=8))
hw = s.assemble("Hardware", hw)
# One object for the engine: the can's laid-out UVs and the hardware's unwrap join as one layer.
c.join("AmmoBox", [can, hw])
c.export()
