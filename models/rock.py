"""A desert boulder, about 1.5 m across and 1 m high: an icosphere subdivided to 1,280 faces,
squashed, split along a few fracture planes into flat faces, then displaced by layered noise
for lumps and pits, its underside flattened and sunk a little so it sits in the sand. Sandstone
bands and cracks are painted. Origin at the middle of its base."""
import os
import sys

import bmesh
import bpy
import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()



def sandstone(u, v):
    # Mottled rather than banded: box-projected faces meet at seams, and stripes would show them.
    n = c.fractal_noise(u, v, cells=5, octaves=5, seed=141)
    grit = c.value_noise(u, v, 128, 142)
    col = s.rgb((0.72, 0.56, 0.4), 0.72 + 0.3 * n + 0.08 * grit)
    crack = np.clip(1 - np.abs(c.fractal_noise(u, v, cells=4, octaves=3, seed=143) - 0.5) * 70, 0, 1)
    col = s.blend(col, s.rgb(col, 0.6), crack * 0.6)
    # Desert varnish: darker brown where the weather has stained it, pale dust elsewhere.
    varnish = np.clip((c.fractal_noise(u, v, cells=3, octaves=4, seed=144) - 0.55) * 4, 0, 1)
    col = s.blend(col, (0.38, 0.26, 0.17), varnish * 0.55)
    return s.blend(col, (0.86, 0.76, 0.6), np.clip(n - 0.62, 0, 1) * 2)


stone = c.material("RockStone", (1, 1, 1), roughness=0.9, image=c.painted_image("rock_stone", 256, sandstone))

me = bpy.data.meshes.new("Rock")
bm = bmesh.new()
# Blender counts the bare icosahedron as one subdivision: four gives 1,280 faces.
bmesh.ops.create_icosphere(bm, subdivisions=4, radius=1.0)
bm.to_mesh(me)
bm.free()
co = np.zeros(len(me.vertices) * 3)
me.vertices.foreach_get("co", co)
co = co.reshape(-1, 3)
unit = co / np.linalg.norm(co, axis=1)[:, None]

# Lumps: broad noise pushing the surface in and out, finer noise on top.
r = 1.0 + 0.18 * s.noise3(unit, seed=1, fmin=1.0, fmax=2.5) + 0.05 * s.noise3(unit, seed=2, fmin=4.0, fmax=9.0)
co = unit * r[:, None]
# Fracture planes: anything beyond a plane is pressed back onto it, leaving the flat broken
# faces a weathered boulder has.
rng = np.random.RandomState(3)
for k in range(8):
    n = rng.normal(size=3)
    n[2] = abs(n[2]) * 0.5 + 0.2 if k < 4 else n[2]
    n /= np.linalg.norm(n)
    d = rng.uniform(0.66, 0.8)
    over = co @ n - d
    co -= np.clip(over, 0, None)[:, None] * n[None, :] * 0.97
# Proportions: wider than deep, lower than wide.
co *= np.array([0.88, 0.7, 0.66])
# Flatten the underside and stand it on the ground, a little sunk.
base = np.percentile(co[:, 2], 18)
co[:, 2] = np.maximum(co[:, 2], base)
co[:, 2] -= base + 0.04
# Centred over the origin after the fractures moved it about.
co[:, :2] -= (co[:, :2].min(axis=0) + co[:, :2].max(axis=0)) / 2
me.vertices.foreach_set("co", co.ravel())
me.update()

rock = bpy.data.objects.new("Rock", me)
bpy.context.scene.collection.objects.link(rock)
me.materials.append(stone)
rock = s.assemble("Rock", [rock], tile=1.5, smooth_angle=50)
c.export()
