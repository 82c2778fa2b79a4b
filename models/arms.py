"""The player's first-person arms: the sleeves of a dark green jacket from just past the elbows
to velcro cuffs, and gloved hands with fingers (the left wears a watch). The origin is the camera;
the arms reach forward along -Y: the right hand on a grip 0.35 m ahead and 0.17 m below it, the
left under the handguard about 0.55 m ahead.

Skeleton: "Root", "UpperArm.L/R", "ForeArm.L/R", "Hand.L/R" and "Grip" (a child of "Hand.R"),
whose frame is where a gun sits: glTF +Z along the barrel, +Y up, the gun's origin at its pistol
grip. The guns are other models, hung on "Grip" by the game.

Actions: rifle_idle, rifle_fire, rifle_reload, rifle_draw, rifle_hide, the same five for the
sniper rifle, grenade_throw and knife_slash.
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
# 60 keys a second: the arms fill the screen, and a 0.15 s kick is then a whole number of frames.
scene.render.fps = 60
scene.frame_start = 0


# --- paints ---------------------------------------------------------------------------------

def jacket(u, v):
    # Dark olive ripstop: a fine square weave, faded patches, darker creases.
    base = np.array([0.22, 0.27, 0.17])
    rip = ((np.abs(((u * 48) % 1) - 0.5) > 0.46) | (np.abs(((v * 48) % 1) - 0.5) > 0.46)).astype(float)
    weave = 0.93 + 0.07 * (np.sin(u * 400 * math.pi) * np.sin(v * 400 * math.pi)) ** 2
    fade = 0.85 + 0.3 * c.fractal_noise(u, v, cells=4, octaves=4, seed=71)
    crease = 1 - 0.25 * np.clip((c.fractal_noise(u * 0.5, v * 3, cells=4, octaves=2, seed=72) - 0.6) * 5, 0, 1)
    shade = weave * fade * crease * (1 - 0.12 * rip)
    return base[0] * shade, base[1] * shade, base[2] * shade


def gloves(u, v):
    # Coyote synthetic leather with darker stitched panels; the watch face lives in the last
    # strip of the atlas (v above 0.9).
    n = c.fractal_noise(u, v, cells=8, octaves=3, seed=81)
    panel = np.clip((c.value_noise(u, v, 6, seed=82) - 0.55) * 8, 0, 1)
    col = np.array([0.45, 0.37, 0.26]) * (1 - panel[..., None]) + np.array([0.2, 0.18, 0.15]) * panel[..., None]
    col = col * (0.8 + 0.3 * n)[..., None]
    watch = v > 0.9
    col[watch] = np.array([0.06, 0.065, 0.07]) * (0.8 + 0.3 * n[watch])[:, None]
    return col[..., 0], col[..., 1], col[..., 2]


sleeve_mat = c.material("ArmsSleeve", (1, 1, 1), roughness=0.9, image=c.painted_image("arms_jacket", 256, jacket))
glove_mat = c.material("ArmsGlove", (1, 1, 1), roughness=0.7, image=c.painted_image("arms_glove", 256, gloves))
HAND_CELL, WATCH_CELL = (0.0, 0.0, 1.0, 0.9), (0.0, 0.9, 1.0, 1.0)


# --- holds ----------------------------------------------------------------------------------
# In a gun's own frame (origin at the pistol grip, barrel along -Y, up +Z): the right hand round
# the grip, the left under the handguard, on the magazine, on the bolt.
GRIP_R = r.hold((0, 0, 0), (0.1, -0.9, -0.35), (1, 0, 0))
RIFLE_SUPPORT = r.hold((0, -0.22, 0.07), (-0.7, -0.3, 0.15), (0, 0, 1))
SNIPER_SUPPORT = r.hold((0, -0.3, 0.06), (-0.7, -0.3, 0.15), (0, 0, 1))
MAG = r.hold((0, -0.1, -0.07), (0.0, -0.3, 1.0), (-1, 0, 0))
MAG_LOW = r.hold((0.03, -0.08, -0.22), (0.0, -0.3, 1.0), (-1, 0, 0))
BOLT = r.hold((-0.04, 0.02, 0.09), (-0.6, 0.0, -0.8), (0.3, 0.8, 0))

# Where the guns sit in front of the camera: grip point and turn (degrees: x dips the muzzle,
# y rolls it, z turns it to the left).
RIFLE = ((-0.12, -0.35, -0.17), (-1.5, 0, 3))
SNIPER = ((-0.1, -0.35, -0.16), (-1, 0, 2))
SHOULDER = Vector((0.19, 0.06, -0.28))


def hand_frame(triple, gun):
    """World wrist position, hand direction and palm for a hold on a gun placed at `gun`."""
    w, y, p = triple
    pos, turn = gun
    m = r.compose(pos, r.rot(turn))
    rot3 = m.to_3x3()
    return m @ Vector(w), rot3 @ Vector(y), rot3 @ Vector(p)


def elbow_for(shoulder, wrist, pole, a=0.29, b=0.26):
    """Where the elbow sits for a wrist, bending towards `pole` (as the solver would)."""
    d = wrist - shoulder
    dist = min(d.length, (a + b) * 0.999)
    n = d.normalized()
    p = Vector(pole)
    p = (p - p.dot(n) * n).normalized()
    x = (a * a - b * b + dist * dist) / (2 * dist)
    return shoulder + n * x + p * math.sqrt(max(a * a - x * x, 0.0))


# --- skeleton, modelled holding the rifle -----------------------------------------------------
POLE = {"L": (0.5, 0.1, -1), "R": (-0.7, 0.2, -1)}
rest = {}
for s, triple in (("R", GRIP_R), ("L", RIFLE_SUPPORT)):
    shoulder = SHOULDER if s == "L" else Vector((-SHOULDER.x, SHOULDER.y, SHOULDER.z))
    wrist, y, p = hand_frame(triple, RIFLE)
    rest[s] = (shoulder, elbow_for(shoulder, wrist, POLE[s]), wrist, y, p)

gun_m = r.compose(RIFLE[0], r.rot(RIFLE[1]))
bones = [("Root", (0, 0, 0), (0, 0.1, 0), None, (0, 0, 1))]
for s in "LR":
    sh, el, wr, y, p = rest[s]
    bones += [
        (f"UpperArm.{s}", sh, el, "Root", (0, 1, 0)),
        (f"ForeArm.{s}", el, wr, f"UpperArm.{s}", (0, 1, 0)),
        (f"Hand.{s}", wr, wr + y * 0.09, f"ForeArm.{s}", p),
    ]
# Grip points up the gun with its Z along the barrel, so in glTF its +Z is the gun's forward.
grip_up = gun_m.to_3x3() @ Vector((0, 0, 1))
grip_fwd = gun_m.to_3x3() @ Vector((0, -1, 0))
bones.append(("Grip", gun_m.translation, gun_m.translation + grip_up * 0.08, "Hand.R", grip_fwd))
rig = r.armature("Arms", bones)


# --- mesh -----------------------------------------------------------------------------------
pieces = []
for s in "LR":
    sh, el, wr, y, p = rest[s]
    up_dir = (el - sh).normalized()
    fore = wr - el
    fwd = fore.normalized()
    # Sleeve from a hand's width above the elbow to a cuff over the glove; the seam runs
    # underneath, out of sight.
    stations = [(-0.1, 0.054), (-0.07, 0.053), (-0.045, 0.052), (-0.02, 0.05), (0.0, 0.049), (0.03, 0.05),
                (0.07, 0.05), (0.11, 0.049), (0.15, 0.046), (0.19, 0.043), (0.225, 0.041), (0.248, 0.04)]
    path = [el + (up_dir if d < 0 else fwd) * d for d, _ in stations]
    rings = r.tube_rings(path, [(rad, rad * 0.97) for _, rad in stations], n=16, up=(0, 0, 1))
    # Cloth bunches at the elbow and along the forearm: each ring bulges and dents a little,
    # more on the inside of the bend.
    rng = np.random.RandomState(7 if s == "L" else 8)
    for k, ring in enumerate(rings[1:-1], 1):
        mid = path[k]
        for i, pt in enumerate(ring):
            out = pt - mid
            fold = 1 + 0.05 * math.sin(k * 2.1 + i * 0.8) * (1.4 if out.dot(up_dir) > 0 else 0.7) + 0.02 * rng.randn()
            ring[i] = mid + out * fold
    sleeve = r.loft(f"Sleeve.{s}", rings, sleeve_mat, cap_start=True, centres=[path[0]] + [None] * (len(path) - 1))
    pieces.append((sleeve, None, [f"UpperArm.{s}", f"ForeArm.{s}", f"Hand.{s}"], 4, {f"Hand.{s}": 0.3}))
    cuff = r.tube(f"Cuff.{s}", [wr - fwd * 0.05, wr - fwd * 0.028, wr - fwd * 0.004],
                  [(0.043, 0.042), (0.046, 0.045), (0.044, 0.043)], sleeve_mat, n=14, up=(0, 0, 1))
    pieces.append((cuff, None, [f"ForeArm.{s}", f"Hand.{s}"], 4, {f"Hand.{s}": 0.3}))
    curl = (55, 120, 170) if s == "R" else (35, 85, 125)
    thumb = 1 if s == "R" else -1
    for g in r.glove(f"Glove.{s}", wr, y, p, thumb, glove_mat, fingers=True, curl=curl, n=10):
        pieces.append((g, HAND_CELL, [f"Hand.{s}", f"ForeArm.{s}"], 6, {f"ForeArm.{s}": 0.25}))

# A watch on the left wrist, over the cuff: a strap ring and a face.
sh, el, wr, y, p = rest["L"]
fwd = (wr - el).normalized()
strap = r.tube("WatchStrap", [wr - fwd * 0.075, wr - fwd * 0.058], [(0.046, 0.045)] * 2, glove_mat, n=12,
               up=(0, 0, 1))
pieces.append((strap, WATCH_CELL, ["ForeArm.L"], 4, None))
back = -p  # the back of the wrist, opposite the palm
face_c = wr - fwd * 0.066 + back * 0.045
face = r.tube("WatchFace", [face_c - back * 0.004, face_c + back * 0.008], [(0.017, 0.017)] * 2, glove_mat,
              n=10, up=fwd, cap_end=True)
pieces.append((face, WATCH_CELL, ["ForeArm.L"], 4, None))

parts = []
for obj, cell, cand, power, bias in pieces:
    r.apply_modifiers(obj)
    if cell is None:
        c.unwrap(obj, island_margin=0.02)
    else:
        r.fit_uvs(obj, cell)
    r.skin(obj, rig, cand, power=power, bias=bias)
    parts.append(obj)
arms = c.join("ArmsMesh", parts)
arms.data.use_auto_smooth = True
arms.data.auto_smooth_angle = math.radians(60)
r.bind(arms, rig)
print(f"arms: {r.triangles(arms)} triangles")


# --- posing ---------------------------------------------------------------------------------

def rest3(name):
    return rig.data.bones[name].matrix_local.to_3x3()


HAND_K = {s: r.frame(rest[s][3], rest[s][4]).transposed() @ rest3(f"Hand.{s}") for s in "LR"}


def held(triple, s):
    w, y, p = triple
    return r.compose(w, r.frame(y, p) @ HAND_K[s])


HAND_IN_GUN = held(GRIP_R, "R")
solver = r.Solver(rig, limbs=[("UpperArm.L", "ForeArm.L", "Hand.L"), ("UpperArm.R", "ForeArm.R", "Hand.R")])

# A pose: where the held thing sits (grip point and turn, from the camera), the left hand's
# hold on it or (by `free`) a place of its own, and where the elbows point.
BASE = dict(gun=RIFLE, left=RIFLE_SUPPORT, free=0.0, left_world=RIFLE_SUPPORT, elbow_L=POLE["L"],
            elbow_R=POLE["R"])


def pose(**changes):
    p = dict(BASE)
    p.update(changes)
    return p


def solve(S, p):
    S.root("Root", (0, 0, 0), r.rot((0, 0, 0)))
    gun = r.compose(p["gun"][0], r.rot(p["gun"][1]))
    hand = gun @ HAND_IN_GUN
    S.ik("UpperArm.R", "ForeArm.R", "Hand.R", hand.translation, Vector(p["elbow_R"]), hand.to_3x3())
    left = gun @ held(p["left"], "L")
    if p["free"] > 0:
        loose = held(p["left_world"], "L")
        loc = left.translation.lerp(loose.translation, p["free"])
        q = left.to_quaternion().slerp(loose.to_quaternion(), p["free"])
        left = r.compose(loc, q.to_matrix())
    S.ik("UpperArm.L", "ForeArm.L", "Hand.L", left.translation, Vector(p["elbow_L"]), left.to_3x3())


def timeline(t, poses, easing=r.ease):
    if t <= poses[0][0]:
        return poses[0][1]
    for (t0, a), (t1, b) in zip(poses, poses[1:]):
        if t <= t1:
            w = easing((t - t0) / (t1 - t0))
            return {k: r.mix(a[k], b[k], w) for k in a}
    return poses[-1][1]


def nudge(gun, d_pos, d_turn):
    (x, y, z), (a, b, c_) = gun
    return ((x + d_pos[0], y + d_pos[1], z + d_pos[2]), (a + d_turn[0], b + d_turn[1], c_ + d_turn[2]))


def ease_out(t):
    return 1 - (1 - t) ** 2


def weapon_actions(prefix, gun, support, sway, kick, fire_len, reload_len, draw_len):
    low = nudge(gun, (-0.06, 0.1, -0.36), (45, -25, 10))
    base = pose(gun=gun, left=support, left_world=support)

    def idle(S, t):
        # Breathing: the sights drift up and down and a little sideways every 2 s.
        ph = 2 * math.pi * t / 2.0
        solve(S, dict(base, gun=nudge(gun, (0.002 * sway * math.sin(ph + 1), 0, 0.004 * sway * math.sin(ph)),
                                      (0.5 * sway * math.sin(ph), 0, 0.3 * sway * math.sin(ph + 0.5)))))

    def fire(S, t):
        # Kick back and muzzle up on the first frames, then settle.
        k = r.keys(t, [(0.0, 0.0), (1 / 30, 1.0), (fire_len, 0.0)]) * kick
        solve(S, dict(base, gun=nudge(gun, (0, 0.045 * k, 0.012 * k), (-4 * k, 0, 0.6 * k))))

    def draw(S, t):
        solve(S, timeline(t, [(0.0, dict(base, gun=low)), (draw_len, base)], ease_out))

    def hide(S, t):
        solve(S, timeline(t, [(0.0, base), (0.4, dict(base, gun=low))], lambda w: w * w))

    # Named as the game's guns call their clips: RifleFire, SniperReady and so on.
    r.record(rig, solver, f"{prefix}Idle", 2.0, idle, ("Root",))
    r.record(rig, solver, f"{prefix}Fire", fire_len, fire, ("Root",))
    r.record(rig, solver, f"{prefix}Reload", reload_len, reloader(gun, support, reload_len), ("Root",))
    r.record(rig, solver, f"{prefix}Ready", draw_len, draw, ("Root",))
    r.record(rig, solver, f"{prefix}Hide", 0.4, hide, ("Root",))


def reloader(gun, support, length):
    """The gun tips to show its magazine well; the left hand pulls the magazine down out of
    sight, brings one back, seats it with a slap, works the bolt and returns to the handguard."""
    tilt = nudge(gun, (0.05, 0.04, 0.02), (-14, -28, 16))
    slap = r.hold((0, -0.1, -0.05), (0.0, -0.3, 1.0), (-1, 0, 0))
    s = length / 2.0

    def at(S, t):
        g = timeline(t, [(0.0, pose(gun=gun)), (0.3 * s, pose(gun=tilt)), (1.65 * s, pose(gun=tilt)),
                         (length, pose(gun=gun))])["gun"]
        left = r.keys(t, [(0.0, support), (0.3 * s, MAG), (0.45 * s, MAG), (0.7 * s, MAG_LOW), (1.0 * s, MAG_LOW),
                          (1.2 * s, MAG), (1.27 * s, slap), (1.33 * s, MAG), (1.5 * s, BOLT), (1.6 * s, BOLT),
                          (1.68 * s, r.hold((-0.04, 0.1, 0.09), (-0.6, 0.0, -0.8), (0.3, 0.8, 0))),
                          (1.95 * s, support)])
        solve(S, pose(gun=g, left=left, left_world=support))
    return at


def silencer_screw(gun, length):
    """The gun turns its muzzle in towards the middle of the view and the left hand goes to the
    suppressor, twists it a few turns on (or off) the thread and comes back to the handguard."""
    tilt = nudge(gun, (0.05, 0.06, 0.04), (-8, -20, 22))
    barrel = Vector((0, -1, 0))

    def twist(deg):
        q = Matrix.Rotation(math.radians(deg), 3, barrel)
        return r.hold((0, -0.66, 0.085), tuple(q @ Vector((-0.7, -0.2, 0.3))), tuple(q @ Vector((0.2, 0, 1))))

    turns = [(0.22 + 0.12 * i, twist(55 if i % 2 else 0)) for i in range(6)]

    def at(S, t):
        u = t / length
        g = timeline(u, [(0.0, pose(gun=gun)), (0.2, pose(gun=tilt)), (0.85, pose(gun=tilt)), (1.0, pose(gun=gun))])["gun"]
        left = r.keys(u, [(0.0, RIFLE_SUPPORT), (0.2, twist(0))] + turns + [(0.9, twist(0)), (1.0, RIFLE_SUPPORT)])
        solve(S, pose(gun=g, left=left, left_world=RIFLE_SUPPORT))
    return at


# The guns' clip lengths are the game's timing (one shot per playback of the fire clip, the
# sniper rifle's bolt), so the actions keep the lengths the guns were tuned with.
weapon_actions("Rifle", RIFLE, RIFLE_SUPPORT, 1.0, 1.0, 0.1, 2.0, 0.5)
weapon_actions("Sniper", SNIPER, SNIPER_SUPPORT, 0.6, 1.8, 0.9, 2.5, 0.6)
# The rifle's suppressor goes on and comes off by the same hands; the gun shows or hides it.
r.record(rig, solver, "RifleSilencerOn", 1.0, silencer_screw(RIFLE, 1.0), ("Root",))
r.record(rig, solver, "RifleSilencerOff", 1.0, silencer_screw(RIFLE, 1.0), ("Root",))


def left_free(centre, y_dir, palm):
    return dict(free=1.0, left_world=r.hold(centre, y_dir, palm))


def grenade_throw(S, t):
    # Timed to the kit's throw (1.2 s, the grenade leaves the hand 0.4 s in) and kept inside a
    # 55-degree view: the right hand (a grenade on Grip) comes up from below, cocks high on the
    # right, whips forward through the middle as the grenade goes, and follows through out of
    # sight low on the left; the left hand points ahead for the aim, then tucks in.
    down = left_free((0.16, -0.3, -0.45), (0, -0.3, -1), (-1, 0, 0))
    ahead = left_free((0.12, -0.45, -0.1), (-0.2, -1, 0.2), (-1, 0, -0.2))
    tuck = left_free((0.14, -0.22, -0.34), (-0.5, -0.5, -0.5), (-1, 0, 0))
    keys = [
        (0.0, pose(gun=((-0.18, -0.42, -0.3), (-10, 0, 0)), **down)),
        (0.12, pose(gun=((-0.18, -0.45, -0.19), (-20, 0, 5)), **ahead)),
        (0.26, pose(gun=((-0.22, -0.34, 0.04), (-65, 20, -20)), elbow_R=(-1, 0.3, 0.2), **ahead)),
        (0.4, pose(gun=((-0.09, -0.42, -0.06), (15, 0, 5)), elbow_R=(-1, 0, -0.3), **ahead)),
        (0.6, pose(gun=((0.0, -0.36, -0.34), (60, 0, 25)), elbow_R=(-0.6, 0, -1), **tuck)),
        (0.85, pose(gun=((-0.12, -0.26, -0.55), (40, 0, 0)), **down)),
    ]
    solve(S, timeline(t, keys))


def knife_slash(S, t):
    # Timed to the kit's knife (0.6 s, the strike lands 0.25 s in): from a guard low on the
    # right the knife hand draws out to the right, cuts across the middle of the view to the
    # left at chest height and comes back; the left hand guards low.
    guard = left_free((0.15, -0.34, -0.3), (-0.3, -0.7, 0.3), (-0.6, 0, 0.6))
    rest_pose = pose(gun=((-0.16, -0.4, -0.18), (-5, 0, 10)), **guard)
    keys = [
        (0.0, rest_pose),
        (0.13, pose(gun=((-0.3, -0.33, -0.07), (0, -70, -35)), elbow_R=(-1, 0.2, -0.3), **guard)),
        (0.25, pose(gun=((0.02, -0.42, -0.14), (0, -80, 50)), elbow_R=(-0.5, 0.2, -1), **guard)),
        (0.36, pose(gun=((0.12, -0.38, -0.2), (0, -80, 70)), elbow_R=(-0.3, 0.2, -1), **guard)),
        (0.6, rest_pose),
    ]
    solve(S, timeline(t, keys))


# The weapon kit plays these two by name, timed as above.
r.record(rig, solver, "throwAnim", 1.2, grenade_throw, ("Root",))
r.record(rig, solver, "knifeAttack", 0.6, knife_slash, ("Root",))

rig.animation_data.action = None
r.export(c.output_path(), rig)
