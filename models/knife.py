"""The combat knife, about 0.31 m: a clip-point blade with a fuller along the spine and a
ground edge, a steel crossguard, a ribbed oval handle and a pommel. Origin at the middle of the
grip; the blade points to -Y with the edge down. "Muzzle" marks the tip, where a stab lands, for
code that treats every hand-held thing alike."""
import math
import os
import sys

import bmesh

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

steel = c.material("KnifeSteel", (1, 1, 1), roughness=0.35, metallic=0.85,
                   image=c.painted_image("knife_steel", 128, s.metal_paint((0.5, 0.5, 0.52), wear=0.15, seed=14)))
grip_mat = c.material("KnifeGrip", (1, 1, 1), roughness=0.8,
                      image=c.painted_image("knife_grip", 64, s.metal_paint((0.1, 0.09, 0.08), wear=0.05, seed=15)))

BASE, TIP = -0.066, -0.236
L = BASE - TIP
STATIONS = 12

# Blade as stations along its length, each a cross-section from spine to edge: flat near the
# spine, a fuller groove in it, then the grind down to the edge.
SECTION = [0.0, 0.12, 0.26, 0.4, 0.55, 1.0]   # 0 = spine, 1 = edge
HALF = 0.0028


def blade_section(t):
    """(spine z, edge z, fuller depth) a fraction t of the way to the tip."""
    spine = 0.011 if t < 0.62 else 0.011 - 0.0145 * ((t - 0.62) / 0.38) ** 1.3
    edge = -0.017 + 0.0135 * t ** 2.2
    fuller = 0.0016 * max(0.0, 1 - t / 0.6) if t < 0.6 else 0.0
    return spine, edge, fuller


verts, faces = [], []
ring = 2 * len(SECTION)
for i in range(STATIONS):
    t = i / (STATIONS - 1)
    y = BASE - L * t
    spine, edge, fuller = blade_section(min(t, 0.999))
    half = HALF * (1 - 0.6 * t)
    for side in (1, -1):
        order = SECTION if side == 1 else list(reversed(SECTION))
        for f in order:
            z = spine + (edge - spine) * f
            th = half if f <= 0.55 else half * (1 - (f - 0.55) / 0.45) + 0.0002
            if f == 0.26:
                th -= fuller
            if t == 1.0:
                th = 0.0
            verts.append((side * th, y, z))
for i in range(STATIONS - 1):
    a, b = i * ring, (i + 1) * ring
    for k in range(ring):
        k1 = (k + 1) % ring
        faces.append((a + k, a + k1, b + k1, b + k))
faces.append(tuple(range(ring)))
blade = s.mesh_object("Blade", verts, faces, steel)
# The last station collapsed to the tip: weld it to one point.
bm = bmesh.new()
bm.from_mesh(blade.data)
bmesh.ops.remove_doubles(bm, verts=bm.verts, dist=0.0004)
bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
bm.to_mesh(blade.data)
bm.free()

parts = [blade]
# Ricasso: the unsharpened block where the blade meets the guard.
parts.append(s.box_at("Ricasso", (-HALF, BASE, -0.017), (HALF, BASE + 0.006, 0.011), steel))
# Crossguard: wider below, where the fingers need stopping.
guard = s.extrude("Guard", [(BASE + 0.006, 0.02), (BASE + 0.012, 0.02), (BASE + 0.012, -0.035), (BASE + 0.004, -0.038)], 0.018, steel)
parts.append(s.modifiers(guard, bevel=0.002))

# Handle: an oval, ribbed for a wet hand, fatter in the middle.
profile = []
n = 14
for k in range(n + 1):
    t = k / n
    r = 0.0125 + 0.002 * math.sin(math.pi * t) + (0.0012 if k % 2 else 0.0)
    profile.append((r, t * 0.118))
handle = s.lathe("Handle", profile, 12, grip_mat, axis="Y", location=(0, BASE + 0.012, -0.003))
s.transform(handle, scale=(0.75, 1, 1))
parts.append(handle)
parts.append(s.lathe("Pommel", [(0.0, 0.0), (0.014, 0.0), (0.015, 0.006), (0.012, 0.016), (0.0, 0.017)], 12, steel,
                     axis="Y", location=(0, BASE + 0.13, -0.003)))
parts.append(s.sweep("Lanyard", s.ring_points((0, BASE + 0.152, -0.003), 0.006, 8, "X"), 0.0015, steel, sides=4, closed=True))

knife = s.assemble("Knife", parts, smooth_angle=30)
c.empty("Muzzle", (0, TIP, 0.011 - 0.0145), parent=knife)
# The origin in the middle of the handle, where the right hand's palm closes.
s.recentre((0, -0.005, 0.003))
c.export()
