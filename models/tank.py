"""The main battle tank, about 7 m long (11 m with the gun forward): a sloped hull with side
skirts, two tracks of grousered links running round six road wheels a side, the drive sprocket
at the back and the idler at the front; a wedge turret, "Turret", that the game turns about its
ring; and the long gun with its mantlet, "Barrel", parented to the turret and pivoting at its
trunnions for elevation. Origin on the ground under the middle; the front faces -Y. "Muzzle" is
at the gun's end, a child of "Barrel"."""
import math
import os
import sys

import numpy as np
from mathutils import Matrix, Vector

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

TRACK_X = 1.5          # track centre from the middle
TRACK_W = 0.62
LINK = 0.09            # track thickness
WHEEL_R = 0.35
GROUSER = 0.03         # grousers stand this far proud of the links; the belt sits on them
WHEEL_Z = WHEEL_R + LINK + GROUSER
WHEELS_Y = [-2.45 + k * 0.98 for k in range(6)]
SPROCKET = (3.05, 0.65, 0.36)   # y, z, radius (drive at the back)
IDLER = (-3.15, 0.63, 0.32)
TURRET_PIVOT = Vector((0.0, -0.15, 1.6))
TRUNNION = Vector((0.0, -1.75, 1.98))
GUN_LENGTH = 4.9

camo = c.material("TankCamo", (1, 1, 1), roughness=0.75, metallic=0.3,
                  image=c.painted_image("tank_camo", 256, s.camo_paint(seed=35)))
track_mat = c.material("TankTrack", (1, 1, 1), roughness=0.6, metallic=0.7,
                       image=c.painted_image("tank_track", 128, s.metal_paint((0.16, 0.14, 0.12), wear=0.5, seed=18)))
steel = c.material("TankSteel", (1, 1, 1), roughness=0.45, metallic=0.75,
                   image=c.painted_image("tank_steel", 64, s.metal_paint((0.2, 0.2, 0.19), wear=0.2, seed=19)))


def belt_path(stations):
    """The track's centre line seen from the side: the hull round the road wheels, sprocket
    and idler (convex, as a tensioned track is), resampled to evenly spaced stations."""
    pts = []
    circles = [(y, WHEEL_Z, WHEEL_R) for y in WHEELS_Y] + [SPROCKET, IDLER]
    for cy, cz, r in circles:
        for k in range(48):
            a = 2 * math.pi * k / 48
            pts.append((cy + (r + LINK / 2) * math.cos(a), cz + (r + LINK / 2) * math.sin(a)))
    pts = sorted(set(pts))

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    hull = np.array(lower[:-1] + upper[:-1])
    seg = np.linalg.norm(np.roll(hull, -1, axis=0) - hull, axis=1)
    along = np.concatenate([[0], np.cumsum(seg)])
    closed = np.vstack([hull, hull[:1]])
    ts = np.linspace(0, along[-1], stations, endpoint=False)
    return np.stack([np.interp(ts, along, closed[:, 0]), np.interp(ts, along, closed[:, 1])], axis=1)


def track(name, x):
    """A closed belt of links: a rectangle swept round the path, every other station's outer
    face standing proud as a grouser."""
    path = belt_path(72)
    n = len(path)
    verts, faces = [], []
    for i in range(n):
        d = path[(i + 1) % n] - path[i - 1]
        d /= np.linalg.norm(d)
        out = np.array([d[1], -d[0]])   # anticlockwise path: outward is to the right
        grouser = GROUSER if i % 2 == 0 else 0.0
        o = path[i] + out * (LINK / 2 + grouser)
        inn = path[i] - out * LINK / 2
        for px, (py, pz) in ((x - TRACK_W / 2, o), (x + TRACK_W / 2, o), (x + TRACK_W / 2, inn), (x - TRACK_W / 2, inn)):
            verts.append((px, py, pz))
    for i in range(n):
        a, b = 4 * i, 4 * ((i + 1) % n)
        for k in range(4):
            k1 = (k + 1) % 4
            faces.append((a + k, a + k1, b + k1, b + k))
    return s.mesh_object(name, verts, faces, track_mat)


hull = []
# Lower hull between the tracks, its nose plate sloping back underneath.
hull.append(s.modifiers(s.extrude("LowerHull", [(-3.55, 1.12), (-3.0, 0.5), (3.15, 0.5), (3.4, 1.12)], 2.36, camo), bevel=0.03))
# Upper hull over the tracks: a long glacis, flat deck, short back plate.
hull.append(s.modifiers(s.extrude("UpperHull", [(-3.6, 1.12), (-2.25, 1.56), (3.28, 1.6), (3.45, 1.12)], 3.64, camo), bevel=0.04))
for side in (-1, 1):
    # Side skirts hang over the upper run of the track; the road wheels show below them.
    x = side * (TRACK_X + TRACK_W / 2 + 0.02)
    skirt = s.extrude("Skirt", [(-3.3, 1.12), (3.2, 1.12), (3.2, 0.72), (-3.1, 0.72), (-3.4, 0.95)], 0.05, camo, offset=x)
    hull.append(s.modifiers(skirt, bevel=0.012))
    hull.append(track("Track", side * TRACK_X))
    # Road wheels, rubber tyres with camouflaged dished hubs: one wheel arrayed down the side.
    pitch = (0, WHEELS_Y[1] - WHEELS_Y[0], 0)
    w = s.lathe("RoadWheel", [(0.0, -0.27), (WHEEL_R * 0.55, -0.27), (WHEEL_R, -0.24), (WHEEL_R, 0.24), (WHEEL_R * 0.55, 0.27), (0.0, 0.27)],
                12, track_mat, axis="X", location=(side * TRACK_X, WHEELS_Y[0], WHEEL_Z))
    hull.append(s.modifiers(w, array=(len(WHEELS_Y), pitch)))
    hub = s.lathe("Hub", [(0.0, 0.0), (WHEEL_R * 0.7, 0.0), (WHEEL_R * 0.3, 0.05), (0.0, 0.06)], 10, camo,
                  axis="X", location=(TRACK_X + 0.27, WHEELS_Y[0], WHEEL_Z))
    hull.append(s.modifiers(s.mirror_x(hub) if side < 0 else hub, array=(len(WHEELS_Y), pitch)))
    # Drive sprocket with teeth at the back, idler at the front.
    sy, sz, sr = SPROCKET
    hull.append(s.lathe("Sprocket", [(0.0, -0.3), (sr * 0.9, -0.3), (sr * 0.9, 0.3), (0.0, 0.3)], 12, steel, axis="X", location=(side * TRACK_X, sy, sz)))
    iy, iz, ir = IDLER
    hull.append(s.lathe("Idler", [(0.0, -0.28), (ir * 0.95, -0.28), (ir * 0.95, 0.28), (0.0, 0.28)], 12, steel, axis="X", location=(side * TRACK_X, iy, iz)))
    # Headlights and tow hooks on the nose, stowage boxes on the track guards.
    hull.append(s.modifiers(s.box_at("Headlight", (side * 1.2 - 0.1, -3.3, 1.25), (side * 1.2 + 0.1, -3.12, 1.4), steel), bevel=0.02))
    hull.append(s.sweep("TowHook", s.ring_points((side * 0.8, -3.5, 0.85), 0.1, 6, "X", 90, 270), 0.03, steel, sides=4))
    hull.append(s.modifiers(s.box_at("Stowage", (side * 1.35 - 0.22, 0.6, 1.6), (side * 1.35 + 0.22, 2.6, 1.85), camo), bevel=0.02))
# Engine deck: grilles at the back, the driver's hatch at the front.
hull.append(s.modifiers(s.box_at("Grille", (-0.9, 1.6, 1.6), (0.9, 1.76, 1.64), steel), array=(5, (0, 0.3, 0))))
hull.append(s.tube("DriverHatch", 0.3, 0.06, steel, axis="Z", start=(0.0, -2.45, 1.52), segments=12))
hull.append(s.modifiers(s.box_at("Exhaust", (-1.2, 3.35, 1.3), (1.2, 3.48, 1.5), steel), bevel=0.01))
tank = s.assemble("Tank", hull, tile=4.0)

# Turret: a wedge seen from above, walls leaning in, ring underneath.
outline = [(-0.42, -1.95), (0.42, -1.95), (1.22, -0.95), (1.28, 0.6), (1.05, 1.45), (-1.05, 1.45), (-1.28, 0.6), (-1.22, -0.95)]
shell = s.extrude("TurretShell", [(x, y + TURRET_PIVOT.y) for x, y in outline], 0.7, camo, plane="XY", offset=TURRET_PIVOT.z + 0.05)
for v in shell.data.vertices:
    if v.co.z > TURRET_PIVOT.z + 0.5:
        v.co.x *= 0.9
        v.co.y = TURRET_PIVOT.y + (v.co.y - TURRET_PIVOT.y) * 0.94
turret = [s.modifiers(shell, bevel=0.04)]
top = TURRET_PIVOT.z + 0.75
turret.append(s.tube("Ring", 1.05, 0.08, steel, axis="Z", start=(0, TURRET_PIVOT.y, TURRET_PIVOT.z - 0.02), segments=20))
# Commander's cupola with a machine gun, loader's hatch, sights.
turret.append(s.lathe("Cupola", [(0.0, 0.0), (0.36, 0.0), (0.36, 0.18), (0.3, 0.24), (0.0, 0.25)], 14, camo, location=(0.55, 0.25, top)))
turret.append(s.tube("MachineGun", 0.035, 0.9, steel, axis="-Y", start=(0.55, 0.0, top + 0.35), segments=6))
turret.append(s.box_at("GunMount", (0.5, -0.1, top + 0.25), (0.6, 0.1, top + 0.4), steel))
turret.append(s.tube("LoaderHatch", 0.3, 0.05, steel, axis="Z", start=(-0.55, 0.3, top), segments=12))
turret.append(s.modifiers(s.box_at("GunnerSight", (0.55, -1.2, top - 0.02), (0.9, -0.85, top + 0.3), camo), bevel=0.03))
turret.append(s.box_at("SightGlass", (0.6, -1.21, top + 0.12), (0.85, -1.19, top + 0.26), steel))
for side in (-1, 1):
    # Smoke dischargers: a rack of four tubes on each front cheek, angled up and out.
    for k in range(4):
        a = math.radians(side * (20 + k * 12))
        start = (side * 1.0 + math.sin(a) * 0.1, -1.1 - k * 0.12, top - 0.25)
        tube = s.tube("Smoke", 0.045, 0.3, steel, axis="Z", start=(0, 0, 0), segments=8)
        s.transform(tube, location=start, rotation=(-40, side * 30, 0))
        turret.append(tube)
# Stowage basket round the bustle and the radio antenna.
basket = [(-1.0, 1.2, top - 0.2), (-1.1, 1.75, top - 0.2), (1.1, 1.75, top - 0.2), (1.0, 1.2, top - 0.2)]
turret.append(s.sweep("Basket", basket, 0.03, steel, sides=4))
turret.append(s.sweep("BasketTop", [(p[0], p[1], p[2] + 0.25) for p in basket], 0.025, steel, sides=4))
turret.append(s.sweep("Antenna", [(-0.9, 1.2, top), (-0.9, 1.25, top + 1.6)], 0.012, steel, sides=4))
turret = s.assemble("Turret", turret, origin=TURRET_PIVOT, tile=4.0)

# Gun: mantlet, thermal sleeve with bands, fume extractor, muzzle reference.
gun = [s.modifiers(s.box_at("Mantlet", (-0.55, -2.1, TRUNNION.z - 0.3), (0.55, -1.7, TRUNNION.z + 0.28), camo), bevel=0.05)]
front = -2.1
gun.append(s.lathe("Gun", [(0.17, 0.0), (0.13, 0.08), (0.12, 1.5), (0.16, 1.7), (0.17, 2.1), (0.12, 2.3), (0.1, GUN_LENGTH - 0.1),
                           (0.11, GUN_LENGTH - 0.06), (0.11, GUN_LENGTH), (0.06, GUN_LENGTH), (0.06, GUN_LENGTH - 0.15)],
                   14, camo, axis="-Y", location=(0, front, TRUNNION.z), cap=False))
for y in (0.8, 3.0, 3.9):
    gun.append(s.tube("SleeveBand", 0.135 if y < 1.5 else 0.115, 0.06, steel, axis="-Y", start=(0, front - y, TRUNNION.z), segments=14))
barrel = s.assemble("Barrel", gun, origin=TRUNNION, tile=4.0)

# Hull > Turret > Barrel > Muzzle, each placed relative to its parent's pivot, so driving the
# hull carries the turret and turning the turret carries the gun.
turret.parent = tank
turret.matrix_parent_inverse = Matrix.Identity(4)
turret.location = TURRET_PIVOT
barrel.parent = turret
barrel.matrix_parent_inverse = Matrix.Identity(4)
barrel.location = TRUNNION - TURRET_PIVOT
c.empty("Muzzle", Vector((0, front - GUN_LENGTH, TRUNNION.z)) - TRUNNION, parent=barrel)
c.export()
