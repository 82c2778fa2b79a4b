"""The fragmentation hand grenade, about 0.1 m tall: an egg-shaped body cut into segments
(eight columns, six rows), the fuse head on top with its spoon lying down the right side, and
the pin with its pull ring on the left. Origin at the body's centre. The pin and ring are their
own object, "Pin", so the game can hide them once pulled. "Muzzle" marks the centre, where a
throw leaves the hand, for code that launches every hand-held thing from its Muzzle."""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

body_mat = c.material("GrenadeBody", (1, 1, 1), roughness=0.6, metallic=0.3,
                      image=c.painted_image("grenade_paint", 128, s.metal_paint((0.27, 0.3, 0.17), wear=0.4, seed=12)))
steel = c.material("GrenadeSteel", (1, 1, 1), roughness=0.4, metallic=0.8,
                   image=c.painted_image("grenade_steel", 64, s.metal_paint((0.42, 0.42, 0.4), wear=0.1, seed=13)))

H = 0.084        # body height, centred on the origin
R = 0.029        # widest radius
COLUMNS, ROWS = 8, 6
SEG = COLUMNS * 4

# Body: an egg of rings, then each vertex pulled in along the grooves between segments.
profile = []
for k in range(25):
    t = k / 24
    z = -H / 2 + H * t
    # Egg: fuller at the bottom, narrower towards the fuse.
    r = R * math.sin(math.pi * t) ** 0.5 * (1.0 - 0.12 * t)
    profile.append((max(r, 0.0), z))
profile[0] = (0.008, -H / 2)
profile[-1] = (0.009, H / 2)
body = s.lathe("Body", profile, SEG, body_mat)
me = body.data
co = np.zeros(len(me.vertices) * 3)
me.vertices.foreach_get("co", co)
co = co.reshape(-1, 3)
ang = np.arctan2(co[:, 1], co[:, 0])
tz = (co[:, 2] + H / 2) / H
col = (ang / (2 * math.pi) * COLUMNS) % 1.0
row = (tz * (ROWS + 1) - 0.5) % 1.0
# A groove where col or row crosses a cell edge; the top and bottom stay smooth.
groove = np.maximum(np.abs(col - 0.5) > 0.38, (np.abs(row - 0.5) > 0.36) & (tz > 0.1) & (tz < 0.9))
scale = np.where(groove & (tz > 0.06) & (tz < 0.94), 0.88, 1.0)
co[:, 0] *= scale
co[:, 1] *= scale
me.vertices.foreach_set("co", co.ravel())
me.update()

parts = [body]
TOP = H / 2
# Fuse head: threaded collar and the striker housing.
parts.append(s.lathe("Fuse", [(0.0, TOP - 0.004), (0.011, TOP - 0.004), (0.011, TOP + 0.006), (0.009, TOP + 0.008),
                              (0.009, TOP + 0.02), (0.0, TOP + 0.022)], 12, steel))
parts.append(s.tube("Striker", 0.006, 0.022, steel, axis="X", start=(-0.011, 0, TOP + 0.014), segments=8))
# Spoon: a curved steel strip down the right side, hugging the body.
curve = [(0.004, TOP + 0.022), (0.012, TOP + 0.022), (0.018, TOP + 0.012)]
for k in range(1, 6):
    t = 0.86 - k * 0.09
    r = R * math.sin(math.pi * t) ** 0.5 * (1.0 - 0.12 * t) + 0.003
    curve.append((r, -H / 2 + H * t))
spoon = s.extrude("Spoon", s.band_outline(curve, 0.0013), 0.014, steel, plane="XZ")
parts.append(spoon)
grenade = s.assemble("Grenade", parts, smooth_angle=50)

# Pin through the fuse head and its pull ring on the left.
pin = [s.tube("PinShaft", 0.0012, 0.03, steel, axis="X", start=(-0.018, 0, TOP + 0.012), segments=6)]
pin.append(s.sweep("Ring", s.ring_points((-0.03, 0, TOP + 0.012), 0.011, 14, "Y"), 0.0016, steel, sides=6, closed=True))
pin = s.assemble("Pin", pin, smooth_angle=60)

c.empty("Muzzle", (0, 0, 0), parent=grenade)
c.export()
