"""A squat concrete bunker, 4 x 4 m and 2.2 m high: 0.4 m walls, a chipped roof slab
overhanging them, a wide firing slit with a steel frame in the front (-Y) wall, a doorway with a
steel frame and a half-open steel door in the back wall, a floor inside and a vent pipe on the
roof. Origin at the middle of its base."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

W, WALL_H, T = 4.0, 1.85, 0.4
ROOF = 0.35
SLIT = (-0.9, 0.9, 1.15, 1.4)       # x0, x1, z0, z1 in the front wall
DOOR = (-0.45, 0.45, 1.7)           # x0, x1, height in the back wall


def paint(u, v):
    col = s.concrete_paint((0.66, 0.6, 0.5), seed=121, stains=0.5)(u, v)
    # Scorch and bullet strikes, the bunker having been fought over.
    pock = c.value_noise(u, v, 120, 122)
    col = s.blend(col, (0.2, 0.19, 0.17), np.clip((pock - 0.9) * 25, 0, 1))
    scorch = np.clip((c.fractal_noise(u, v, cells=3, octaves=4, seed=123) - 0.68) * 4, 0, 1)
    return s.blend(col, (0.15, 0.14, 0.12), scorch * 0.7)


concrete = c.material("BunkerConcrete", (1, 1, 1), roughness=0.92, image=c.painted_image("bunker_concrete", 512, paint))
steel = c.material("BunkerSteel", (1, 1, 1), roughness=0.5, metallic=0.8,
                   image=c.painted_image("bunker_steel", 128, s.metal_paint((0.22, 0.2, 0.17), wear=0.5, seed=124)))

h = W / 2
parts = []
# Front wall in four pieces round the slit.
x0, x1, z0, z1 = SLIT
parts.append(s.box_at("FrontLow", (-h, -h, 0), (h, -h + T, z0)))
parts.append(s.box_at("FrontHigh", (-h, -h, z1), (h, -h + T, WALL_H)))
parts.append(s.box_at("FrontLeft", (-h, -h, z0), (x0, -h + T, z1)))
parts.append(s.box_at("FrontRight", (x1, -h, z0), (h, -h + T, z1)))
# Back wall in three round the doorway.
d0, d1, dh = DOOR
parts.append(s.box_at("BackLeft", (-h, h - T, 0), (d0, h, WALL_H)))
parts.append(s.box_at("BackRight", (d1, h - T, 0), (h, h, WALL_H)))
parts.append(s.box_at("Lintel", (d0, h - T, dh), (d1, h, WALL_H)))
# Side walls and the floor.
for x in (-h, h - T):
    parts.append(s.box_at("Side", (x, -h + T, 0), (x + T, h - T, WALL_H)))
parts.append(s.box_at("Floor", (-h + T, -h + T, 0), (h - T, h - T, 0.05)))
# Footing: a lip at the base, half buried.
parts.append(s.box_at("Footing", (-h - 0.1, -h - 0.1, 0), (h + 0.1, h + 0.1, 0.12)))
for p in parts:
    p.data.materials.append(concrete)
    s.modifiers(p, bevel=0.03, angle=60)

# Roof slab, overhanging, its edges chipped.
lo, hi = (-h - 0.15, -h - 0.15, WALL_H), (h + 0.15, h + 0.15, WALL_H + ROOF)
roof = s.grid_box("Roof", lo, hi, (10, 10, 1), concrete)
rng = np.random.RandomState(5)
for k in range(10):
    t = rng.uniform(-h, h)
    edge = rng.randint(4)
    p = [(t, lo[1], hi[2]), (t, hi[1], hi[2]), (lo[0], t, hi[2]), (hi[0], t, hi[2])][edge]
    s.bite(roof, p, rng.uniform(0.15, 0.3), lo, hi)
s.roughen(roof, 0.015, lo, hi, seed=6, fmax=4.0)
parts.append(roof)
bunker = s.assemble("Concrete", parts, tile=4.0, smooth_angle=30)

metal = []
# Steel frame round the slit, a little proud of the wall.
fy = -h - 0.03
for a, b in (((x0 - 0.06, fy, z0 - 0.06), (x1 + 0.06, -h + 0.02, z0)), ((x0 - 0.06, fy, z1), (x1 + 0.06, -h + 0.02, z1 + 0.06)),
             ((x0 - 0.06, fy, z0), (x0, -h + 0.02, z1)), ((x1, fy, z0), (x1 + 0.06, -h + 0.02, z1))):
    metal.append(s.box_at("SlitFrame", a, b, steel))
# Door frame and the door itself, swung open outwards about its hinge.
for a, b in (((d0 - 0.06, h - 0.02, 0), (d0, h + 0.03, dh)), ((d1, h - 0.02, 0), (d1 + 0.06, h + 0.03, dh)),
             ((d0 - 0.06, h - 0.02, dh), (d1 + 0.06, h + 0.03, dh + 0.06))):
    metal.append(s.box_at("DoorFrame", a, b, steel))
door = s.modifiers(s.box_at("Door", (0, -0.03, 0.02), (d1 - d0, 0.03, dh - 0.03), steel), bevel=0.01)
s.transform(door, location=(d1 + 0.03, h + 0.06, 0), rotation=(0, 0, 110))
metal.append(door)
metal.append(s.sweep("DoorHandle", [(0.08, -0.03, 0.9), (0.08, -0.1, 0.9), (0.22, -0.1, 0.9), (0.22, -0.03, 0.9)], 0.012, steel, sides=4))
s.transform(metal[-1], location=(d1 + 0.03, h + 0.06, 0), rotation=(0, 0, 110))
# Vent pipe with a rain cap on the roof.
top = WALL_H + ROOF
metal.append(s.tube("Vent", 0.08, 0.5, steel, axis="Z", start=(1.1, 0.9, top - 0.05), segments=10))
metal.append(s.lathe("VentCap", [(0.0, 0.0), (0.16, 0.0), (0.0, 0.1)], 10, steel, location=(1.1, 0.9, top + 0.5)))
hardware = s.assemble("Steel", metal)
# One object for the engine.
c.join("Bunker", [bunker, hardware])
c.export()
