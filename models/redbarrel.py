"""The explosive drum: the same 200-litre steel drum as barrel, painted red, with a yellow and
black hazard band round its middle and a flammable diamond on two sides, less weathered (it is
meant to be noticed and shot). Origin at the middle of its base."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()


def hazard(u, v, col):
    z = v / s.SIDE_V * s.DRUM_H
    # Diagonal yellow and black stripes between the hoops' middle band.
    band = (z > 0.4) & (z < 0.5)
    stripes = ((u * 30 + z * 10) % 1.0) < 0.5
    col = s.blend(col, (0.9, 0.7, 0.05), np.where(band & stripes, 1.0, 0.0))
    col = s.blend(col, (0.04, 0.04, 0.03), np.where(band & ~stripes, 1.0, 0.0))
    # Flammable diamonds, front and back: a white-edged yellow square on its point with a black
    # flame in it, between the upper hoop and the top.
    for cu in (0.0, 0.5, 1.0):
        du = np.abs(u - cu) * 2 * np.pi * s.DRUM_R   # metres round the wall
        dz = np.abs(z - 0.745)
        d = du + dz
        col = s.blend(col, (0.95, 0.95, 0.92), np.where(d < 0.12, 1.0, 0.0))
        col = s.blend(col, (0.92, 0.72, 0.06), np.where(d < 0.105, 1.0, 0.0))
        # Flame: a teardrop of black, pointed at the top.
        fz = (z - 0.7) / 0.09
        width = 0.035 * np.sqrt(np.clip(1 - fz, 0, 1)) * np.clip(fz * 3, 0, 1)
        flame = (du < width) & (fz > 0) & (fz < 1)
        col = s.blend(col, (0.05, 0.04, 0.03), np.where(flame, 1.0, 0.0))
    return col


paint = c.material("RedBarrelPaint", (1, 1, 1), roughness=0.55, metallic=0.4,
                   image=c.painted_image("redbarrel_paint", 256, s.drum_paint((0.68, 0.08, 0.05), rust=0.35, seed=93, marks=hazard)))
steel = c.material("RedBarrelSteel", (0.35, 0.33, 0.3), roughness=0.5, metallic=0.8)
# Not "Barrel" or "Drum": those are the tank's gun and the jeep's drum, both looked up by name.
s.steel_drum("ExplosiveDrum", paint, steel)
c.export()
