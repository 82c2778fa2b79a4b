"""The enemy soldier, about 1.8 m: desert camouflage fatigues, a plate carrier with magazine and
belt pouches and a radio, knee pads, boots, gloves, a shemagh round the neck, a covered helmet
with its chin strap, and a face (nose, brow, eye sockets, ears). One skinned mesh on a
19-bone skeleton ("Hips" at the pelvis is the root), and the assault rifle he carries as its own
mesh riding on "Hand.R", with an empty "Muzzle" at the flash hider's tip. Each mesh has one
material, the same for both, showing one painted atlas: a soldier is two draw calls.

Actions, each its own glTF animation: idle, walk, run, aim, fire, reload, hit, death1, death2.
Walking and running step in place; the game moves the body. Stands on the origin facing -Y.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import rigging as r  # noqa: E402
import bpy  # noqa: E402
import numpy as np  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

c.reset()
scene = bpy.context.scene
scene.render.fps = r.FPS
scene.frame_start = 0


# --- paints ---------------------------------------------------------------------------------

def camo(u, v):
    # Three-colour desert pattern: sand ground, brown and dark-brown blotches, a fabric weave.
    sand = np.array([0.76, 0.67, 0.50])
    brown = np.array([0.58, 0.46, 0.32])
    dark = np.array([0.40, 0.31, 0.22])
    a = c.fractal_noise(u, v, cells=6, octaves=3, seed=11)
    b = c.fractal_noise(u, v, cells=8, octaves=3, seed=29)
    wa = np.clip((a - 0.52) * 25, 0, 1)[..., None]
    wb = np.clip((b - 0.60) * 25, 0, 1)[..., None]
    col = sand * (1 - wa) + brown * wa
    col = col * (1 - wb) + dark * wb
    weave = 0.94 + 0.06 * (np.sin(u * 512 * math.pi) * np.sin(v * 512 * math.pi)) ** 2
    grain = 0.9 + 0.1 * c.value_noise(u, v, 96, seed=5)
    dirt = 0.9 + 0.1 * c.fractal_noise(u, v, cells=3, octaves=2, seed=8)
    col = col * (weave * grain * dirt)[..., None]
    return col[..., 0], col[..., 1], col[..., 2]


# The gear paint is a 4 x 4 atlas of its own; each part's UVs go into its cell (u0, v0, u1, v1).
VEST, POUCH = (0.0, 0.5, 0.5, 1.0), (0.5, 0.5, 1.0, 1.0)
BOOT, GLOVE, STRAP = (0.0, 0.25, 0.5, 0.5), (0.5, 0.25, 0.75, 0.5), (0.75, 0.25, 1.0, 0.5)
SCARF, POLYMER, PAD = (0.0, 0.0, 0.5, 0.25), (0.5, 0.0, 0.75, 0.25), (0.75, 0.0, 1.0, 0.25)


def gear(u, v):
    n = c.fractal_noise(u, v, cells=8, octaves=3, seed=41)
    fine = c.value_noise(u, v, 128, seed=42)
    col = np.zeros(u.shape + (3,))

    def paint(cell, rgb, rough):
        u0, v0, u1, v1 = cell
        m = (u >= u0) & (u < u1) & (v >= v0) & (v < v1)
        shade = (1 - rough) + rough * (0.6 * n + 0.4 * fine)
        col[m] = np.array(rgb) * shade[m][:, None]
        return m

    paint(VEST, (0.66, 0.55, 0.40), 0.25)    # coyote plate carrier
    paint(POUCH, (0.56, 0.50, 0.36), 0.25)   # khaki pouches, a shade off the vest
    paint(BOOT, (0.27, 0.19, 0.12), 0.35)    # brown leather
    paint(GLOVE, (0.17, 0.16, 0.13), 0.3)    # dark gloves
    paint(STRAP, (0.45, 0.38, 0.27), 0.2)    # webbing
    paint(POLYMER, (0.11, 0.105, 0.10), 0.25)  # rifle furniture
    paint(PAD, (0.33, 0.32, 0.24), 0.3)      # knee pads
    m = paint(SCARF, (0.80, 0.74, 0.60), 0.15)
    # Shemagh: a woven check of olive lines on sand.
    su, sv = (u - SCARF[0]) / 0.5, (v - SCARF[1]) / 0.25
    check = ((np.abs(((su * 16) % 1) - 0.5) < 0.1) | (np.abs(((sv * 8) % 1) - 0.5) < 0.1))
    olive = np.array([0.55, 0.52, 0.38])
    col[m & check] = olive * (0.85 + 0.15 * fine[m & check])[:, None]
    return col[..., 0], col[..., 1], col[..., 2]


HEAD_Z0, HEAD_Z1 = 1.44, 1.81  # the face picture spans these heights


def skin(u, v):
    # u runs round the head from the middle of the face (0) to the back (1), the same on both
    # sides; v runs up from the neck. Eyes, brows, lips and stubble sit where the face has them.
    z = HEAD_Z0 + v * (HEAD_Z1 - HEAD_Z0)
    u = (u - 0.01) / 0.98
    n = c.fractal_noise(u, v, cells=6, octaves=3, seed=51)
    base = np.array([0.74, 0.54, 0.40])
    col = base * (0.9 + 0.12 * n)[..., None]
    stubble = np.clip(1 - np.abs(z - 1.595) / 0.03, 0, 1) * np.clip((0.45 - u) / 0.1, 0, 1)
    stubble += np.clip((1.575 - z) / 0.02, 0, 1) * np.clip((1.61 - z) / 0.03, 0, 1) * 0.5
    col = col * (1 - 0.28 * np.clip(stubble, 0, 1))[..., None]
    lips = np.exp(-((z - 1.613) / 0.006) ** 2) * np.clip((0.085 - u) / 0.03, 0, 1)
    col = col * (1 - lips[..., None]) + np.array([0.60, 0.36, 0.31]) * lips[..., None]
    brow = np.exp(-((z - 1.702) / 0.005) ** 2) * np.exp(-((u - 0.15) / 0.075) ** 2)
    col = col * (1 - 0.75 * brow[..., None]) + np.array([0.16, 0.11, 0.08]) * 0.75 * brow[..., None]
    eu, ez = (u - 0.155) / 0.045, (z - 1.68) / 0.0075
    eye = np.clip(1.3 - (eu ** 2 + ez ** 2), 0, 1)
    white = np.array([0.80, 0.76, 0.70])
    col = col * (1 - eye[..., None]) + white * eye[..., None]
    iris = np.clip(1.5 - ((u - 0.155) ** 2 / 0.014 ** 2 + ez ** 2), 0, 1) * (eye > 0)
    col = col * (1 - iris[..., None]) + np.array([0.18, 0.12, 0.08]) * iris[..., None]
    lid = np.exp(-((z - 1.687) / 0.003) ** 2) * (np.abs(eu) < 1.1)
    col = col * (1 - 0.7 * lid[..., None])
    return col[..., 0], col[..., 1], col[..., 2]


def gunmetal(u, v):
    n = c.fractal_noise(u, v, cells=8, octaves=4, seed=61)
    wear = np.clip((n - 0.62) * 6, 0, 1)
    base = 0.15 + 0.04 * c.value_noise(u, v, 64, seed=62)
    g = base * (1 - wear) + 0.32 * wear
    return g, g, g * 1.05


# One 1024 x 1024 picture holds every paint, so the body is one material and one draw call, and
# the rifle draws with the same material: camouflage and gear on top at their old 512, the face
# below at 512 (it had 256), the gunmetal beside it at its old 256. Each square is painted as its
# own picture was, and the UV islands already keep a texel or more off their edges.
ATLAS = 1024
CAMO_AT, GEAR_AT, SKIN_AT, METAL_AT = (0, 512, 512), (512, 512, 512), (0, 0, 512), (512, 0, 256)
atlas = r.atlas_image("soldier", ATLAS, ATLAS, [(*CAMO_AT, camo), (*GEAR_AT, gear), (*SKIN_AT, skin),
                                               (*METAL_AT, gunmetal)], fill=(0.5, 0.44, 0.34))
# The rifle shares it too (its metal gives up its shine): the game decodes a picture once per
# material, so a second material on the same picture would hold it twice.
body_mat = c.material("Soldier", (1, 1, 1), roughness=0.8, metallic=0.0, image=atlas)
# The parts are built on these stand-ins; merge_materials turns each into its square of the atlas.
camo_mat, gear_mat, skin_mat, metal_mat = (c.material(n, (1, 1, 1)) for n in ("camo", "gear", "skin", "metal"))
ATLAS_CELLS = {m.name: r.atlas_cell(ATLAS, ATLAS, *at) for m, at in
               ((camo_mat, CAMO_AT), (gear_mat, GEAR_AT), (skin_mat, SKIN_AT), (metal_mat, METAL_AT))}


# --- skeleton -------------------------------------------------------------------------------

def v3(*a):
    return Vector(a)


# The left side (+X: he faces -Y); the right is its mirror. Arms hang 45 degrees down (A pose)
# with the elbow a little back and the knee a little forward, so each hinge knows its way.
SHOULDER = v3(0.175, 0.01, 1.42)
ARM = v3(math.cos(math.radians(45)), 0, -math.sin(math.radians(45)))
ELBOW = SHOULDER + ARM * 0.29 + v3(0, 0.025, 0)
WRIST = ELBOW + (ARM + v3(0, -0.15, 0)).normalized() * 0.26
FINGERS = WRIST + ARM * 0.17
HIP, KNEE, ANKLE, BALL = v3(0.095, 0.0, 0.93), v3(0.1, -0.02, 0.51), v3(0.105, 0.015, 0.095), v3(0.105, -0.12, 0.025)
# The palm faces in, towards the thigh.
PALM = v3(-ARM.z, 0, ARM.x) * -1


def flip(p):
    return v3(-p.x, p.y, p.z)


FWD, BACK, UP = (0, -1, 0), (0, 1, 0), (0, 0, 1)
bones = [
    ("Hips", (0, 0.0, 0.97), (0, 0.0, 1.07), None, FWD),
    ("Spine", (0, 0.0, 1.07), (0, 0.005, 1.22), "Hips", FWD),
    ("Chest", (0, 0.005, 1.22), (0, 0.005, 1.45), "Spine", FWD),
    ("Neck", (0, 0.005, 1.45), (0, -0.005, 1.56), "Chest", FWD),
    ("Head", (0, -0.005, 1.56), (0, -0.005, 1.78), "Neck", FWD),
]
for s, f in (("L", lambda p: p), ("R", flip)):
    bones += [
        (f"Shoulder.{s}", f(v3(0.025, -0.005, 1.40)), f(SHOULDER), "Chest", UP),
        (f"UpperArm.{s}", f(SHOULDER), f(ELBOW), f"Shoulder.{s}", BACK),
        (f"ForeArm.{s}", f(ELBOW), f(WRIST), f"UpperArm.{s}", BACK),
        (f"Hand.{s}", f(WRIST), f(FINGERS), f"ForeArm.{s}", BACK),
    ]
for s, f in (("L", lambda p: p), ("R", flip)):
    bones += [
        (f"Thigh.{s}", f(HIP), f(KNEE), "Hips", FWD),
        (f"Shin.{s}", f(KNEE), f(ANKLE), f"Thigh.{s}", FWD),
        (f"Foot.{s}", f(ANKLE), f(BALL), f"Shin.{s}", UP),
    ]
rig = r.armature("Soldier", bones)


# --- body -----------------------------------------------------------------------------------

# Torso half-sections: height, half-width, depth to the front, to the back, middle y, squareness.
TORSO = [
    (0.86, 0.10, 0.075, 0.08, 0.01, 2.2),
    (0.92, 0.165, 0.095, 0.105, 0.01, 2.4),
    (0.99, 0.165, 0.10, 0.11, 0.0, 2.4),
    (1.06, 0.155, 0.095, 0.10, 0.0, 2.4),
    (1.14, 0.155, 0.10, 0.095, 0.0, 2.5),
    (1.22, 0.165, 0.11, 0.095, -0.005, 2.6),
    (1.30, 0.175, 0.12, 0.10, -0.005, 2.7),
    (1.37, 0.18, 0.115, 0.10, 0.0, 2.8),
    (1.42, 0.175, 0.09, 0.09, 0.005, 2.8),
    (1.46, 0.12, 0.07, 0.07, 0.005, 2.3),
    (1.49, 0.065, 0.055, 0.055, 0.0, 2.0),
]


def torso_at(z, grow=0.0):
    for a, b in zip(TORSO, TORSO[1:]):
        if a[0] <= z <= b[0]:
            w = (z - a[0]) / (b[0] - a[0])
            s = [x + (y - x) * w for x, y in zip(a, b)]
            return s[1] + grow, s[2] + grow, s[3] + grow, s[4], s[5]
    raise ValueError(z)


pieces = []  # (object, material cell or None, weight candidates, power)


def piece(obj, cell, candidates, power=4.0, bias=None, mirrored=False, subdiv=0):
    if mirrored:
        r.mirror(obj)
    if subdiv:
        r.subdivide(obj, subdiv)
    pieces.append((obj, cell, candidates, power, bias))
    return obj


TORSO_BONES = ["Hips", "Spine", "Chest", "Neck", "Shoulder.L", "Shoulder.R", "Thigh.L", "Thigh.R"]
torso = r.loft("Torso", [r.body_ring(z, w, f, b, cy, e) for z, w, f, b, cy, e in TORSO], camo_mat,
               closed=False, cap_start=True)
piece(torso, "camo", TORSO_BONES, bias={"Shoulder.{s}": 0.35, "Thigh.{s}": 0.6}, mirrored=True)

# Plate carrier: a shell a little off the torso, its top and bottom edges turned in so it has
# thickness, and straps over the shoulders.
vest_rings = []
for z, grow, e in ((1.04, -0.004, 3.0), (1.04, 0.028, 3.6), (1.13, 0.03, 3.6), (1.23, 0.03, 3.6),
                   (1.32, 0.03, 3.6), (1.385, 0.026, 3.4), (1.385, -0.004, 3.0)):
    w, f, b, cy, _ = torso_at(z, grow)
    vest_rings.append(r.body_ring(z, w, f, b, cy, e))
vest = r.loft("Vest", vest_rings, gear_mat, closed=False)
piece(vest, VEST, ["Spine", "Chest"], power=6, mirrored=True)
strap = r.loft("Strap", r.tube_rings([(0.09, -0.128, 1.37), (0.1, -0.065, 1.45), (0.105, 0.02, 1.475),
                                      (0.1, 0.09, 1.445), (0.09, 0.118, 1.37)],
                                     [(0.024, 0.007)] * 5, n=4, up=(0, 0, 1), e=8))
strap.data.materials.append(gear_mat)
piece(strap, VEST, ["Chest", "Shoulder.{s}"], bias={"Shoulder.{s}": 0.3}, mirrored=True)
belt_rings = []
for z, grow in ((0.95, -0.004), (0.95, 0.014), (1.0, 0.014), (1.0, -0.004)):
    w, f, b, cy, e = torso_at(z, grow)
    belt_rings.append(r.body_ring(z, w, f, b, cy, e))
belt = r.loft("Belt", belt_rings, gear_mat, closed=False)
piece(belt, STRAP, ["Hips", "Spine"], power=6, mirrored=True)

# Magazine pouches across the front plate and a pouch at each hip (mirrored pairs).
for i, x in enumerate((0.048, 0.132)):
    p = r.block("MagPouch", (x - 0.036, -0.17, 1.10), (x + 0.036, -0.128, 1.215), gear_mat, bevel=0.008)
    piece(p, POUCH, ["Chest", "Spine"], power=6, mirrored=True)
    f = r.block("MagFlap", (x - 0.038, -0.176, 1.19), (x + 0.038, -0.13, 1.225), gear_mat)
    piece(f, POUCH, ["Chest", "Spine"], power=6, mirrored=True)
hp = r.block("HipPouch", (0.165, -0.05, 0.89), (0.215, 0.05, 0.985), gear_mat, bevel=0.008)
piece(hp, POUCH, ["Hips"], mirrored=True)

# The legs: baggy trousers bloused over the boots, a cargo pocket and a knee pad.
leg_path = [(0.088, 0.0, 1.0), (0.095, -0.005, 0.9), (0.1, -0.015, 0.72), (0.1, -0.022, 0.6), (0.1, -0.025, 0.52),
            (0.102, -0.01, 0.42), (0.104, 0.01, 0.3), (0.105, 0.018, 0.19)]
leg_radii = [(0.085, 0.09), (0.085, 0.088), (0.074, 0.077), (0.064, 0.066), (0.06, 0.064),
             (0.058, 0.063), (0.056, 0.059), (0.062, 0.064)]
leg = r.tube("Leg", leg_path, leg_radii, camo_mat, n=10, up=(0, -1, 0))
piece(leg, "camo", ["Hips", "Thigh.{s}", "Shin.{s}"], bias={"Hips": 0.5}, mirrored=True)
pocket = r.block("Pocket", (0.158, -0.06, 0.66), (0.188, 0.05, 0.8), camo_mat)
piece(pocket, "camo", ["Thigh.{s}"], mirrored=True)
pad = r.tube("KneePad", [(0.1, -0.093, 0.575), (0.1, -0.103, 0.52), (0.1, -0.097, 0.465)],
             [(0.045, 0.014), (0.05, 0.016), (0.045, 0.014)], gear_mat, n=6, up=(0, -1, 0), e=3,
             cap_start=True, cap_end=True)
piece(pad, PAD, ["Thigh.{s}", "Shin.{s}"], mirrored=True)

# Boots: the foot from heel to toe over a flat sole, and the shaft up into the trousers.
boot_rings = []
for y, w, top in ((0.085, 0.034, 0.045), (0.07, 0.047, 0.072), (0.0, 0.051, 0.085),
                  (-0.1, 0.055, 0.052), (-0.15, 0.052, 0.042), (-0.182, 0.04, 0.032), (-0.198, 0.022, 0.022)):
    ring = []
    for i in range(8):
        th = 2 * math.pi * i / 8 + math.pi / 8
        cs, sn = r.superellipse(th, 3.0)
        x = 0.105 + (0.01 * -y) + w * cs
        z = 0.035 + (top - 0.035 if sn > 0 else 0.035) * sn
        ring.append((x, y, max(z, 0.0)))
    boot_rings.append(ring)
# Travel is -Y; rings above were laid counter-clockwise about -Y (+X then +Z).
boot = r.loft("Boot", boot_rings, gear_mat, cap_start=True, cap_end=True)
piece(boot, BOOT, ["Foot.{s}", "Shin.{s}"], bias={"Shin.{s}": 0.5}, mirrored=True)
shaft = r.tube("BootShaft", [(0.105, 0.02, 0.05), (0.105, 0.02, 0.15), (0.105, 0.02, 0.26)],
               [(0.052, 0.058), (0.05, 0.056), (0.05, 0.054)], gear_mat, n=10, up=(0, -1, 0))
piece(shaft, BOOT, ["Shin.{s}", "Foot.{s}"], bias={"Foot.{s}": 0.6}, mirrored=True)

# Sleeves from inside the shoulder to a cuff over the glove.
arm_path = [SHOULDER + v3(-0.05, 0, 0.0), SHOULDER + v3(0.0, 0, 0.0), SHOULDER + ARM * 0.09,
            SHOULDER + ARM * 0.19, ELBOW, ELBOW + (WRIST - ELBOW) * 0.35, ELBOW + (WRIST - ELBOW) * 0.8,
            WRIST + (WRIST - ELBOW).normalized() * 0.01]
arm_radii = [(0.062, 0.066), (0.064, 0.064), (0.058, 0.056), (0.051, 0.05), (0.045, 0.046), (0.047, 0.046),
             (0.042, 0.04), (0.041, 0.039)]
sleeve = r.tube("Sleeve", arm_path, arm_radii, camo_mat, n=10, up=(0, 0, 1))
piece(sleeve, "camo", ["Shoulder.{s}", "UpperArm.{s}", "ForeArm.{s}", "Chest"],
      bias={"Chest": 0.25, "Shoulder.{s}": 0.5}, mirrored=True)

# Gloves, closed as if round a grip.
for g in r.glove("Glove", WRIST, FINGERS - WRIST, PALM, -1, gear_mat):
    piece(g, GLOVE, ["Hand.{s}", "ForeArm.{s}"], bias={"ForeArm.{s}": 0.3}, power=6, mirrored=True)


# The head: half-rings up from the neck to the crown, features pushed in and out of an ellipse.
HEAD_ANGLES = [0, 12, 24, 36, 50, 66, 84, 104, 128, 154, 180]
HEAD = [  # height, half-width, front depth, back depth, middle y
    (1.45, 0.052, 0.05, 0.056, 0.012),
    (1.52, 0.05, 0.047, 0.052, 0.008),
    (1.56, 0.052, 0.05, 0.055, 0.004),
    (1.578, 0.062, 0.074, 0.062, -0.004),
    (1.598, 0.068, 0.088, 0.074, -0.01),
    (1.618, 0.072, 0.097, 0.085, -0.012),
    (1.635, 0.073, 0.099, 0.092, -0.012),
    (1.65, 0.075, 0.1, 0.096, -0.012),
    (1.665, 0.076, 0.101, 0.099, -0.012),
    (1.68, 0.077, 0.1, 0.1, -0.012),
    (1.697, 0.077, 0.1, 0.102, -0.012),
    (1.72, 0.075, 0.095, 0.1, -0.012),
    (1.75, 0.069, 0.084, 0.092, -0.012),
    (1.778, 0.052, 0.062, 0.07, -0.012),
]


def gauss(x, mu, sd):
    return math.exp(-((x - mu) / sd) ** 2)


def face(th, z):
    """How far the face stands out of the ellipse at an angle from the front and a height."""
    d = 0.0
    nose = {1.618: 0.005, 1.635: 0.025, 1.65: 0.026, 1.665: 0.017, 1.68: 0.009, 1.697: 0.003}.get(z, 0.0)
    d += nose * gauss(th, 0, 9)
    d -= 0.016 * gauss(th, 27, 11) * gauss(z, 1.68, 0.012)        # eye sockets
    d += 0.008 * gauss(th, 10, 28) * gauss(z, 1.697, 0.008)       # brow ridge
    d += 0.005 * gauss(th, 45, 10) * gauss(z, 1.65, 0.012)        # cheekbones
    d += 0.004 * gauss(th, 0, 14) * gauss(z, 1.618, 0.006)        # lips
    d += 0.006 * gauss(th, 0, 16) * gauss(z, 1.578, 0.01)         # chin
    d += 0.013 * gauss(th, 92, 9) * gauss(z, 1.672, 0.014)        # ears
    return d


head_rings = []
for z, w, f, b, cy in HEAD:
    ring = []
    for th in HEAD_ANGLES:
        t = math.radians(th)
        sn, cs = math.sin(t), math.cos(t)
        d = face(th, z)
        depth = f if cs > 0 else b
        x = (w + d) * sn
        y = cy - (depth + d) * cs
        ring.append((0.0 if th in (0, 180) else x, y, z))
    head_rings.append(ring)
head = r.loft("Head", head_rings, skin_mat, closed=False, cap_end=True, centres=[None] * 13 + [(0, -0.012, 1.795)])
piece(head, "head", ["Neck", "Head", "Chest"], bias={"Chest": 0.2}, power=6, mirrored=True)

# Shemagh: a loose roll round the neck, lower at the front, with folds, and a hanging end.
scarf_rings = []
for z, rad, grow in ((1.455, 0.053, 0.0), (1.475, 0.088, 1.0), (1.525, 0.078, 1.0), (1.548, 0.051, 0.0)):
    ring = []
    for i in range(9):
        th = math.pi * i / 8
        fold = 1 + 0.06 * grow * math.sin(5 * th + 0.7)
        drop = -0.03 * max(math.cos(th), 0) ** 2
        x = rad * math.sin(th) * fold
        y = 0.005 - rad * math.cos(th) * fold * 1.02
        ring.append((0.0 if i in (0, 8) else x, y, z + drop))
    scarf_rings.append(ring)
scarf = r.loft("Scarf", scarf_rings, gear_mat, closed=False)
piece(scarf, SCARF, ["Neck", "Chest"], bias={"Chest": 2.0}, power=4, mirrored=True)
tail = r.tube("ScarfEnd", [(0.025, -0.088, 1.455), (0.035, -0.14, 1.4), (0.045, -0.155, 1.33)],
              [(0.028, 0.008), (0.03, 0.008), (0.026, 0.007)], gear_mat, n=4, up=(0, -1, 0.4), e=4, cap_end=True)
piece(tail, SCARF, ["Chest"])

# Helmet: a coarse cage round the head, subdivided; the rim rides lower over the ears.
helmet_rings = []
RIM = {0: 1.715, 45: 1.7, 90: 1.672, 135: 1.676, 180: 1.684}
for lift, scale in ((0.012, 0.93), (0.0, 1.0), (0.045, 1.02), (0.105, 0.86), (0.145, 0.5)):
    ring = []
    for th in (0, 45, 90, 135, 180):
        t = math.radians(th)
        z = RIM[th] + lift if lift < 0.1 else 1.70 + lift
        x = 0.11 * scale * math.sin(t)
        y = -0.006 - (0.128 if th < 90 else 0.134) * scale * math.cos(t)
        ring.append((0.0 if th in (0, 180) else x, y, z))
    helmet_rings.append(ring)
helmet = r.loft("Helmet", helmet_rings, camo_mat, closed=False, cap_end=True,
                centres=[None] * 4 + [(0, -0.008, 1.86)])
piece(helmet, "camo", ["Head"], mirrored=True, subdiv=1)
chin = r.tube("ChinStrap", [(0.09, 0.0, 1.685), (0.072, -0.03, 1.6), (0.04, -0.06, 1.565), (0.008, -0.075, 1.56)],
              [(0.006, 0.0025)] * 4, gear_mat, n=4, up=(1, 0, 0), e=8)
piece(chin, STRAP, ["Head"], mirrored=True)

# One-sided kit: a radio on the left chest with its antenna, a buckle, a pack on the back.
radio = r.block("Radio", (0.075, -0.19, 1.255), (0.14, -0.135, 1.355), gear_mat, bevel=0.006)
piece(radio, POLYMER, ["Chest"])
antenna = r.tube("Antenna", [(0.125, -0.16, 1.35), (0.13, -0.155, 1.5), (0.135, -0.15, 1.6)],
                 [(0.004, 0.004)] * 3, gear_mat, n=4, up=(0, -1, 0), cap_end=True)
piece(antenna, POLYMER, ["Chest"])
# A black plastic buckle, painted in the gear's polymer cell.
buckle = r.block("Buckle", (-0.03, -0.13, 0.955), (0.03, -0.112, 0.995), gear_mat)
piece(buckle, POLYMER, ["Hips"])
pack = r.block("Pack", (-0.09, 0.115, 1.1), (0.09, 0.152, 1.37), gear_mat, bevel=0.01)
piece(pack, POUCH, ["Chest", "Spine"], power=6)


def head_uv(co):
    t = math.atan2(abs(co.x), -(co.y + 0.012))
    # Kept off the picture's edges so filtering never reaches round to the back of the head.
    return (0.01 + 0.98 * min(max(t / math.pi, 0.0), 1.0), (co.z - HEAD_Z0) / (HEAD_Z1 - HEAD_Z0))


parts = []
for obj, cell, cand, power, bias in pieces:
    r.apply_modifiers(obj)
    if cell == "head":
        r.set_uvs(obj, head_uv)
    elif cell == "camo":
        c.unwrap(obj, island_margin=0.02)
    else:
        r.fit_uvs(obj, cell)
    r.skin(obj, rig, cand, power=power, bias=bias)
    parts.append(obj)
body = c.join("Body", parts)
body.data.use_auto_smooth = True
body.data.auto_smooth_angle = math.radians(60)
r.merge_materials(body, ATLAS_CELLS, body_mat)
r.bind(body, rig)
print(f"soldier: body {r.triangles(body)} triangles")


# --- rifle ----------------------------------------------------------------------------------
# Its own frame: origin in the middle of the pistol grip where the hand closes, barrel along -Y,
# bore BORE above the origin.
BORE = 0.072
gun = []
gun.append(r.extrude("Receiver", [(-0.2, 0.045), (-0.12, 0.045), (-0.12, 0.022), (-0.05, 0.022), (-0.05, 0.038),
                                  (0.085, 0.042), (0.085, 0.098), (-0.2, 0.1)], -0.024, 0.024, metal_mat, bevel=0.003))
gun.append(r.block("Rail", (-0.011, -0.2, 0.1), (0.011, 0.075, 0.112), metal_mat))
gun.append(r.block("RearSight", (-0.01, 0.04, 0.112), (0.01, 0.065, 0.14), metal_mat))
gun.append(r.tube("Handguard", [(0, -0.195, BORE), (0, -0.3, BORE), (0, -0.41, BORE)],
                  [(0.027, 0.028), (0.027, 0.028), (0.024, 0.025)], gear_mat, n=8, up=(0, 0, 1),
                  cap_start=True, cap_end=True, smooth=False))
gun.append(r.tube("Barrel", [(0, -0.405, BORE), (0, -0.55, BORE)], [(0.0085, 0.0085)] * 2, metal_mat, n=8,
                  cap_end=True))
gun.append(r.tube("FlashHider", [(0, -0.545, BORE), (0, -0.59, BORE)], [(0.012, 0.012)] * 2, metal_mat, n=8,
                  cap_start=True, cap_end=True, smooth=False))
gun.append(r.extrude("FrontSight", [(-0.405, 0.06), (-0.375, 0.06), (-0.385, 0.135), (-0.397, 0.135)],
                     -0.006, 0.006, metal_mat))
gun.append(r.extrude("Magazine", [(-0.158, -0.15), (-0.098, -0.162), (-0.078, -0.08), (-0.062, 0.0), (-0.056, 0.03),
                                  (-0.116, 0.03), (-0.122, -0.01), (-0.137, -0.08)], -0.013, 0.013, gear_mat,
                     bevel=0.003))
gun.append(r.extrude("Grip", [(-0.012, -0.078), (0.03, -0.072), (0.022, 0.04), (-0.03, 0.04)], -0.014, 0.014,
                     gear_mat, bevel=0.003))
gun.append(r.extrude("TriggerGuard", [(-0.05, 0.006), (-0.02, 0.006), (-0.02, 0.013), (-0.05, 0.013)],
                     -0.004, 0.004, metal_mat))
gun.append(r.extrude("Stock", [(0.08, 0.05), (0.31, 0.005), (0.335, 0.005), (0.335, 0.094), (0.085, 0.096)],
                     -0.02, 0.02, gear_mat, bevel=0.004))
for g in gun:
    r.apply_modifiers(g)
    if g.data.materials[0] is gear_mat:
        r.fit_uvs(g, POLYMER)
    else:
        c.unwrap(g, island_margin=0.02)
rifle = c.join("Rifle", gun)
rifle.data.use_auto_smooth = True
rifle.data.auto_smooth_angle = math.radians(40)
r.merge_materials(rifle, ATLAS_CELLS, body_mat)
for m in (camo_mat, gear_mat, skin_mat, metal_mat):
    bpy.data.materials.remove(m)
print(f"soldier: rifle {r.triangles(rifle)} triangles")


# --- holds ----------------------------------------------------------------------------------

def rest3(name):
    return rig.data.bones[name].matrix_local.to_3x3()


# Each hand's rest frame (bone direction and palm), so a hand can be aimed by those two.
HAND_K = {}
for s, f in (("L", lambda p: p), ("R", flip)):
    HAND_K[s] = r.frame(f(FINGERS) - f(WRIST), f(PALM)).transposed() @ rest3(f"Hand.{s}")


def hand_rot(s, y_dir, palm_dir):
    return r.frame(y_dir, palm_dir) @ HAND_K[s]


hold = r.hold


# In the rifle's frame: the right hand on the pistol grip, thumb over the top; the left under the
# handguard, or on the magazine, or on the charging handle.
GRIP_R = hold((0, 0, 0), (0.1, -0.9, -0.35), (1, 0, 0))
SUPPORT = hold((0, -0.29, BORE - 0.005), (-0.7, -0.3, 0.15), (0, 0, 1))
MAG = hold((0, -0.1, -0.06), (0.0, -0.3, 1.0), (-1, 0, 0))
CHARGE = hold((0.0, 0.07, 0.115), (-0.3, -0.2, -1.0), (0, 1, 0))


def held(triple, s):
    w, y, p = triple
    return r.compose(w, hand_rot(s, y, p))


HAND_IN_RIFLE = held(GRIP_R, "R")
rifle_rest = rig.data.bones["Hand.R"].matrix_local @ HAND_IN_RIFLE.inverted()
r.attach(rifle, rig, "Hand.R", rifle_rest)
# The muzzle point rides on the same bone as the rifle (Blender 3.4's exporter drops the
# children of an object that hangs on a bone), placed at the flash hider's tip.
r.attach(c.empty("Muzzle"), rig, "Hand.R", rifle_rest @ Matrix.Translation((0, -0.59, BORE)))


# --- poses ----------------------------------------------------------------------------------
# A pose is a dict of plain numbers so poses mix: hips offset and turn, spine-to-head and
# shoulder turns (degrees about world axes: x bows forward, y leans left, z turns left), each
# ankle's position and foot turn, where the knees and elbows point, the rifle's grip point and
# turn as if the chest were at rest (the chest carries it), and the left hand's hold on the
# rifle or, by `free`, a place in the world.

def foot(s, dy=0.0, dz=0.0, pitch=0.0, yaw=0.0, dx=0.0):
    """An ankle placed so the foot rolls on the heel (pitch < 0) or the ball (pitch > 0)."""
    a = ANKLE if s == "L" else flip(ANKLE)
    pivot = Vector((a.x, a.y + (0.075 if pitch < 0 else -0.13), 0.0))
    ankle = pivot + r.rot((pitch, 0, 0)) @ (a - pivot) + Vector((dx, dy, dz))
    return (tuple(ankle), (pitch, 0.0, yaw))


STAND = dict(
    hips=(0, 0, -0.025), hips_r=(0, 0, 0), spine=(0, 0, 0), chest=(0, 0, 0), neck=(0, 0, 0), head=(0, 0, 0),
    shoulder_L=(0, 0, 0), shoulder_R=(0, 0, 0),
    foot_L=foot("L", dx=0.02, yaw=8), foot_R=foot("R", dx=-0.02, yaw=-8),
    knee_L=(0.15, -1, 0), knee_R=(-0.15, -1, 0),
    elbow_L=(0.4, 0.3, -1), elbow_R=(-0.6, 0.4, -0.8),
    rifle=(-0.1, -0.25, 1.12), rifle_r=(35, 0, 32), rifle_free=0.0, rifle_world=((0, 0, 0), (0, 0, 0)),
    left=SUPPORT, free=0.0, left_world=SUPPORT,
)


def pose(**changes):
    p = dict(STAND)
    p.update(changes)
    return p


AIM = pose(hips=(0.0, 0.01, -0.04), hips_r=(0, 0, -18), spine=(4, 0, -4), chest=(2, -3, -6), neck=(8, -6, 14),
           head=(8, -6, 14), shoulder_R=(0, 14, 10),
           foot_L=foot("L", dy=-0.1, dx=0.03, yaw=-10), foot_R=foot("R", dy=0.1, dx=-0.02, yaw=-35),
           elbow_L=(0.3, 0.1, -1), elbow_R=(-1, 0.4, -0.45),
           # Aimed straight ahead down the sights, whatever the body does under it.
           rifle_free=1.0, rifle_world=((-0.1, -0.34, 1.42), (0, 0, 0)))


def solve(S, p):
    hips_r = r.rot(p["hips_r"])
    S.root("Hips", p["hips"], hips_r)
    for name, key in (("Spine", "spine"), ("Chest", "chest"), ("Neck", "neck"), ("Head", "head"),
                      ("Shoulder.L", "shoulder_L"), ("Shoulder.R", "shoulder_R")):
        S.fk(name, r.rot(p[key]))
    for s in "LR":
        ankle, turn = p[f"foot_{s}"]
        S.ik(f"Thigh.{s}", f"Shin.{s}", f"Foot.{s}", ankle, hips_r @ Vector(p[f"knee_{s}"]),
             r.rot(turn) @ rest3(f"Foot.{s}"), twist_share=0.0)
    # The chest carries the rifle; a falling body lets go of that towards a place in the world.
    chest = S.carry("Chest") @ S.rest["Chest"].inverted()
    gun = chest @ r.compose(p["rifle"], r.rot(p["rifle_r"]))
    if p["rifle_free"] > 0:
        loose = r.compose(p["rifle_world"][0], r.rot(p["rifle_world"][1]))
        gun = blend(gun, loose, p["rifle_free"])
    chest3 = chest.to_3x3()
    hand = gun @ HAND_IN_RIFLE
    S.short = [S.ik("UpperArm.R", "ForeArm.R", "Hand.R", hand.translation, chest3 @ Vector(p["elbow_R"]), hand.to_3x3())]
    left = gun @ held(p["left"], "L")
    if p["free"] > 0:
        left = blend(left, held(p["left_world"], "L"), p["free"])
    S.short.append(S.ik("UpperArm.L", "ForeArm.L", "Hand.L", left.translation, chest3 @ Vector(p["elbow_L"]),
                        left.to_3x3()))
    return gun


def blend(a, b, w):
    loc = a.translation.lerp(b.translation, w)
    q = a.to_quaternion().slerp(b.to_quaternion(), w)
    return r.compose(loc, q.to_matrix())


solver = r.Solver(rig, limbs=[("UpperArm.L", "ForeArm.L", "Hand.L"), ("UpperArm.R", "ForeArm.R", "Hand.R"),
                              ("Thigh.L", "Shin.L", "Foot.L"), ("Thigh.R", "Shin.R", "Foot.R")])


def add(p, **d):
    """p with some values nudged by d (offsets added, not replaced)."""
    q = dict(p)
    for k, v in d.items():
        q[k] = nudge(q[k], v)
    return q


def nudge(a, b):
    if isinstance(a, (int, float)):
        return a + b
    return tuple(nudge(x, y) for x, y in zip(a, b))


# --- actions --------------------------------------------------------------------------------

def idle(S, t):
    # A breath every 2 s: the chest rises, the shoulders and rifle with it.
    b = math.sin(2 * math.pi * t / 2.0)
    p = add(STAND, chest=(-1.2 * b, 0, 0), spine=(-0.5 * b, 0, 0), hips=(0, 0, 0.003 * b),
            head=(1.0 * b, 0, 0), shoulder_L=(0, 0.8 * b, 0), shoulder_R=(0, -0.8 * b, 0))
    solve(S, p)


def gait(t, period, stride, lift, duty, drop, bob, base, sway=0.02, swing=5.0):
    """Stepping in place: each foot slides back under the body while down (the ground going by
    at the speed the game moves him) and swings forward lifted; hips dip as the feet meet."""
    ph = (t / period) % 1.0
    p = dict(base)
    for s, off in (("L", 0.0), ("R", 0.5)):
        q = (ph + off) % 1.0
        dx = 0.01 if s == "L" else -0.01
        if q < duty:
            w = q / duty
            dy = -stride + 2 * stride * w
            # Heel strike with the toes up, flat, then up onto the ball to push off.
            pitch = -12 * (1 - w / 0.2) if w < 0.2 else (30 * (w - 0.75) / 0.25 if w > 0.75 else 0.0)
            dz = 0.0
        else:
            w = (q - duty) / (1 - duty)
            dy = stride - 2 * stride * r.ease(w)
            dz = lift * math.sin(math.pi * w)
            pitch = 30 * (1 - w) ** 2 - 12 * w ** 2
        p[f"foot_{s}"] = foot(s, dy=dy, dz=dz, pitch=pitch, dx=dx, yaw=4 if s == "L" else -4)
    hx, hy, hz = base["hips"]
    p["hips"] = (hx + sway * math.sin(2 * math.pi * ph), hy, hz - drop - bob * math.cos(4 * math.pi * ph))
    turn = swing * math.cos(2 * math.pi * ph)
    p["hips_r"] = nudge(base["hips_r"], (0, 0, -turn))
    p["chest"] = nudge(base["chest"], (0, 0, turn * 0.8))
    p["head"] = nudge(base["head"], (0, 0, turn * 0.2))
    return p


def walk(S, t):
    p = gait(t, 1.0, 0.3, 0.1, 0.6, 0.04, 0.012, pose(spine=(4, 0, 0)))
    # The rifle rides a little with each step.
    p["rifle"] = nudge(p["rifle"], (0, 0, 0.01 * math.cos(4 * math.pi * t)))
    solve(S, p)


RUN = pose(hips_r=(12, 0, 0), spine=(6, 0, 0), chest=(4, 0, 0), neck=(-10, 0, 0), head=(-8, 0, 0),
           rifle=(-0.06, -0.28, 1.2), rifle_r=(10, -15, 55), elbow_R=(-0.8, 0.6, -0.6))


RUN_CYCLE = 2 / 3  # 20 frames, so the loop closes exactly


def run(S, t):
    p = gait(t, RUN_CYCLE, 0.42, 0.2, 0.38, 0.1, -0.03, RUN, sway=0.015, swing=8.0)
    p["rifle"] = nudge(p["rifle"], (0, 0, 0.015 * math.cos(4 * math.pi * t / RUN_CYCLE)))
    solve(S, p)


def aim(S, t):
    # Held on target; only breath and a little sway.
    b = math.sin(2 * math.pi * t)
    p = add(AIM, chest=(-0.6 * b, 0, 0), rifle_world=((0.002 * b, 0, 0.003 * b), (0.3 * b, 0, 0.2 * b)))
    solve(S, p)


def fire(S, t):
    # The kick peaks a frame in and settles back to the aim by 0.2 s.
    k = r.keys(t, [(0.0, 0.0), (1 / 30, 1.0), (0.2, 0.0)])
    p = add(AIM, rifle_world=((0, 0.035 * k, 0.01 * k), (-5 * k, 0, 0)), chest=(-2.5 * k, 0, 0),
            head=(-2 * k, 0, 0), hips=(0, 0.006 * k, 0))
    solve(S, p)


RELOAD = pose(rifle=(-0.06, -0.33, 1.2), rifle_r=(15, -30, 40), head=(14, 0, 10), neck=(8, 0, 6), chest=(4, 0, 0))


def reload(S, t):
    # Rifle tipped to show the magazine; the left hand pulls it, seats it, slaps it home, then
    # works the charging handle and goes back to the handguard.
    rifle_keys = [(0.0, STAND), (0.3, RELOAD), (1.6, RELOAD), (2.0, STAND)]
    parts = r.keys(t, [(k, (v["rifle"], v["rifle_r"], v["head"], v["neck"], v["chest"])) for k, v in rifle_keys])
    p = pose(rifle=parts[0], rifle_r=parts[1], head=parts[2], neck=parts[3], chest=parts[4])
    low = hold((0, -0.1, -0.12), (0.0, -0.3, 1.0), (-1, 0, 0))
    up = hold((0, -0.1, -0.045), (0.0, -0.3, 1.0), (-1, 0, 0))
    p["left"] = r.keys(t, [(0.0, SUPPORT), (0.35, MAG), (0.55, MAG), (0.75, low), (1.0, low), (1.15, MAG), (1.22, up),
                           (1.3, MAG), (1.5, CHARGE), (1.6, CHARGE), (1.68, hold((0.0, 0.15, 0.115), (-0.3, -0.2, -1.0), (0, 1, 0))),
                           (1.95, SUPPORT)])
    solve(S, p)


def hit(S, t):
    # Struck in the chest: the body snaps back and twists, the knees give, then he recovers.
    k = r.keys(t, [(0.0, 0.0), (0.06, 1.0), (0.16, 0.8), (0.4, 0.0)])
    p = add(STAND, chest=(-12 * k, 4 * k, 10 * k), spine=(-5 * k, 0, 4 * k), head=(-10 * k, -6 * k, -8 * k),
            neck=(-6 * k, 0, 0), hips=(0, 0.03 * k, -0.04 * k), rifle=(0, 0.03 * k, 0.06 * k), rifle_r=(-15 * k, 0, 0),
            shoulder_R=(0, 0, 6 * k), elbow_L=(0.3 * k, 0, 0))
    solve(S, p)


def timeline(t, poses):
    """Whole poses interpolated between their times, each stretch eased."""
    if t <= poses[0][0]:
        return poses[0][1]
    for (t0, a), (t1, b) in zip(poses, poses[1:]):
        if t <= t1:
            w = r.ease((t - t0) / (t1 - t0))
            return {k: r.mix(a[k], b[k], w) for k in a}
    return poses[-1][1]


def left_on_ground(centre, y_dir, palm):
    return dict(free=1.0, left_world=hold(centre, y_dir, palm))


# Falling backwards: the shot rocks him, the knees give, he goes down on his back with the
# rifle still in his right hand beside him, bounces once and lies still.
IMPACT = add(STAND, chest=(-15, 0, 8), head=(-15, 0, 0), hips=(0, 0.05, 0), rifle=(0, 0.05, 0.08),
             rifle_r=(-20, 0, 0))
BUCKLE = pose(hips=(0, 0.14, -0.32), hips_r=(-28, 0, 6), chest=(-12, 0, 8), spine=(-6, 0, 0), head=(-18, 0, 10),
              rifle=(-0.1, -0.15, 1.2), rifle_r=(-10, 30, 20), elbow_R=(-1, 0.2, -0.3),
              **dict(free=0.4, left_world=hold((0.4, 0.1, 0.9), (0.5, 0.3, -0.5), (0, 0.3, 1))))
ON_BACK = pose(hips=(0, 0.38, -0.82), hips_r=(-90, 0, 4), spine=(-2, 0, 0), chest=(0, 0, 0), neck=(6, 0, 10),
               head=(4, 0, 28), shoulder_L=(0, 0, 8), shoulder_R=(0, 0, -8),
               foot_L=((0.17, -0.5, 0.1), (-80, 0, 18)), foot_R=((-0.14, -0.49, 0.1), (-80, 0, -12)),
               rifle_free=1.0, rifle_world=((-0.44, 0.52, 0.03), (0, 90, 25)), elbow_R=(-1, 0.2, 0),
               elbow_L=(1, 0, 0), **left_on_ground((0.64, 0.95, 0.065), (0.8, 0.3, 0), (0, 0, 1)))
LEGS_UP = dict(ON_BACK, hips=(0, 0.33, -0.7), hips_r=(-80, 0, 4), foot_L=((0.16, -0.38, 0.32), (-60, 0, 18)),
               foot_R=((-0.13, -0.36, 0.26), (-60, 0, -12)), chest=(-12, 0, 0), head=(-18, 0, 10),
               rifle_free=0.7, free=0.8)
BOUNCE = add(ON_BACK, hips=(0, 0, 0.03), chest=(-4, 0, 0), head=(4, 0, 0))


def death1(S, t):
    solve(S, timeline(t, [(0.0, STAND), (0.1, IMPACT), (0.45, BUCKLE), (0.72, LEGS_UP), (0.88, ON_BACK),
                          (1.0, BOUNCE), (1.2, ON_BACK)]))


# Crumpling forwards: he doubles over, drops to his knees, pitches onto his face with the rifle
# under his right hand, and settles.
DOUBLE = add(STAND, chest=(14, 0, 0), spine=(6, 0, 0), head=(16, 0, 0), hips=(0, -0.02, -0.04), rifle=(0, 0.0, -0.05),
             rifle_r=(15, 0, 0))
KNEEL = pose(hips=(0, -0.04, -0.39), hips_r=(18, 0, 0), spine=(10, 0, 0), chest=(18, 0, 0), head=(20, 0, 0),
             foot_L=((0.12, 0.33, 0.13), (150, 0, 5)), foot_R=((-0.12, 0.35, 0.13), (150, 0, -5)),
             knee_L=(0.1, -1, 0), knee_R=(-0.1, -1, 0), rifle=(-0.1, -0.25, 1.1), rifle_r=(-30, 0, 30),
             rifle_free=0.2, rifle_world=((-0.3, -0.9, 0.15), (0, 60, 8)))
SINK = pose(hips=(0, -0.02, -0.28), hips_r=(10, 0, 0), spine=(8, 0, 0), chest=(16, 0, 0), head=(18, 0, 0),
            foot_L=foot("L", dx=0.02, pitch=35), foot_R=foot("R", dx=-0.02, pitch=35), rifle=(-0.1, -0.25, 1.1),
            rifle_r=(0, 0, 30), rifle_free=0.1, rifle_world=((-0.3, -0.9, 0.15), (0, 60, 8)))
PITCH = dict(KNEEL, hips=(0, -0.18, -0.52), hips_r=(58, 0, -5), chest=(10, 0, 0), head=(0, 0, 30),
             foot_L=((0.13, 0.5, 0.11), (150, 0, 8)), foot_R=((-0.13, 0.52, 0.11), (150, 0, -8)),
             rifle_free=0.85, **left_on_ground((0.32, -0.8, 0.2), (0.2, -1, -0.4), (0, 0, -1)))
ON_FACE = pose(hips=(0, -0.3, -0.825), hips_r=(90, 0, -6), spine=(-3, 0, 0), chest=(-4, 0, 0), neck=(0, 0, 25),
               head=(0, 0, 45), shoulder_L=(0, 0, -6), shoulder_R=(0, 0, 6),
               foot_L=((0.15, 0.6, 0.08), (150, 0, 12)), foot_R=((-0.12, 0.61, 0.08), (150, 0, -8)),
               knee_L=(0.15, -1, 0), knee_R=(-0.15, -1, 0), rifle_free=1.0, rifle_world=((-0.32, -0.95, 0.03), (0, 90, 8)),
               elbow_R=(-1, -0.5, 0), elbow_L=(1, -0.5, 0), **left_on_ground((0.45, -1.12, 0.035), (0.3, -1, 0), (0, 0, -1)))
SETTLE = add(ON_FACE, hips=(0, 0, 0.025), chest=(4, 0, 0))


def death2(S, t):
    solve(S, timeline(t, [(0.0, STAND), (0.12, DOUBLE), (0.32, SINK), (0.5, KNEEL), (0.85, PITCH), (1.1, ON_FACE),
                          (1.25, SETTLE), (1.4, ON_FACE)]))


# Riding in a vehicle: seated on a cushion 0.34 m above the floor his feet rest on, thighs
# level, shins down, leaning back a little, the rifle held across the chest.
SIT = pose(hips=(0, 0.0, -0.49), hips_r=(-6, 0, 0), spine=(4, 0, 0), chest=(3, 0, 0), head=(2, 0, 0),
           foot_L=((0.14, -0.44, 0.095), (0, 0, 6)), foot_R=((-0.14, -0.44, 0.095), (0, 0, -6)),
           knee_L=(0.2, -1, 0.6), knee_R=(-0.2, -1, 0.6), rifle=(-0.1, -0.28, 1.1), rifle_r=(40, 0, 45))


def sit(S, t):
    # The road's bumps: a small bounce and sway every second.
    b = math.sin(2 * math.pi * t)
    solve(S, add(SIT, hips=(0, 0, 0.006 * b), chest=(-1.0 * b, 0.6 * b, 0), head=(1.0 * b, -0.8 * b, 0)))


# Named as the game's soldiers call their clips ("Idle" and "Run" by name in its code).
r.record(rig, solver, "Idle", 2.0, idle)
r.record(rig, solver, "Walk", 1.0, walk)
r.record(rig, solver, "Run", RUN_CYCLE, run)
r.record(rig, solver, "Aim", 1.0, aim)
r.record(rig, solver, "Fire", 0.2, fire)
r.record(rig, solver, "Reload", 2.0, reload)
r.record(rig, solver, "Hit", 0.4, hit)
r.record(rig, solver, "Death", 1.2, death1)
r.record(rig, solver, "Death2", 1.4, death2)
r.record(rig, solver, "Sit", 1.0, sit)


# --- checks and export ----------------------------------------------------------------------

def lowest_highest(action, frame_no):
    """The posed body's and rifle's lowest and highest points at a frame."""
    r.show(rig, action, frame_no)
    deps = bpy.context.evaluated_depsgraph_get()
    zs = []
    for obj in (body, rifle):
        ev = obj.evaluated_get(deps)
        me = ev.to_mesh()
        m = ev.matrix_world
        zs += [(m @ v.co).z for v in me.vertices]
        ev.to_mesh_clear()
    return min(zs), max(zs)


for name in ("Death", "Death2"):
    act = bpy.data.actions[name]
    lo, hi = lowest_highest(act, int(act.frame_range[1]))
    print(f"soldier: {name} ends lying between z={lo:.3f} and z={hi:.3f}")
    # A dead body must lie on the ground, not stand and not sink into it.
    assert -0.05 < lo < 0.05 and hi < 0.36, (name, lo, hi)
rig.animation_data.action = None
r.export(c.output_path(), rig)
