"""A steel 200-litre drum, 0.9 m tall: rolled chimes, two rolling hoops, a recessed lid with two
bung caps, its faded olive paint scuffed and rusting through, rust running down from the hoops.
Origin at the middle of its base."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

paint = c.material("BarrelPaint", (1, 1, 1), roughness=0.7, metallic=0.5,
                   image=c.painted_image("barrel_paint", 256, s.drum_paint((0.3, 0.33, 0.24), rust=0.8, seed=91)))
steel = c.material("BarrelSteel", (0.35, 0.33, 0.3), roughness=0.5, metallic=0.8)
# Not "Barrel": the tank's gun is a node of that name and the game tags explosives "Barrel".
s.steel_drum("SteelDrum", paint, steel)
c.export()
