"""A wooden supply crate, 1 m a side: planked faces in a frame of battens, bevelled edges."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import numpy as np  # noqa: E402

c.reset()


def wood(u, v):
    # Planks across, grain along them, a darker seam between planks.
    grain = c.fractal_noise(u * 0.25, v * 4, cells=4, octaves=3, seed=3)
    plank = (v * 5) % 1.0
    seam = np.clip(1 - np.abs(plank - 0.5) * 2, 0, 1) ** 0.15
    shade = 0.75 + 0.25 * grain
    return 0.55 * shade * seam, 0.38 * shade * seam, 0.2 * shade * seam


planks = c.material("CratePlanks", (1, 1, 1), roughness=0.85, image=c.painted_image("crate_wood", 256, wood))
batten = c.material("CrateBattens", (0.42, 0.28, 0.15), roughness=0.8)

body = c.box("Body", (0.94, 0.94, 0.94), location=(0, 0, 0.5), mat=planks, bevel=0.01)
parts = [body]
for z in (0.05, 0.95):
    for y in (-0.46, 0.46):
        parts.append(c.box("Batten", (1.0, 0.08, 0.1), location=(0, y, z), mat=batten, bevel=0.01))
    for x in (-0.46, 0.46):
        parts.append(c.box("Batten", (0.08, 1.0, 0.1), location=(x, 0, z), mat=batten, bevel=0.01))
for x in (-0.45, 0.45):
    for y in (-0.45, 0.45):
        parts.append(c.box("Post", (0.1, 0.1, 1.0), location=(x, y, 0.5), mat=batten, bevel=0.01))
for p in parts:
    c.unwrap(p)
c.join("Crate", parts)
c.export()
