"""A curved sandbag wall, about 2.5 m along its curve and 0.6 m high: four courses of hessian
sacks laid in stretcher bond, the bottom course two sacks deep, each sack a rounded pillow
slightly out of line with its neighbours. It bows out towards -Y, the side it faces. Origin at
the middle of its base."""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

RADIUS = 3.0
LENGTH = 2.5
BAG = (0.5, 0.28, 0.15)   # length, depth, height once filled
COURSES = 4

cloth = c.material("SandbagCloth", (1, 1, 1), roughness=0.95, image=c.painted_image("sandbag_cloth", 256, s.cloth_paint()))
rng = np.random.RandomState(11)
sag = RADIUS * (1 - math.cos(LENGTH / 2 / RADIUS))
bags = []


def sack():
    """One filled sack: a superellipsoid, boxy in plan and soft in section, its two ends
    pinched where the sacking is folded and tied."""
    a, d, h = BAG[0] / 2, BAG[1] / 2, BAG[2] / 2

    def sp(w, e):
        return math.copysign(abs(w) ** e, w)
    verts, faces = [(0.0, 0.0, 0.0)], []
    lats = [-50, 0, 50]
    lons = 8
    for lat in lats:
        th = math.radians(lat)
        for k in range(lons):
            ph = 2 * math.pi * (k + 0.5) / lons
            x = a * sp(math.cos(th), 0.6) * sp(math.cos(ph), 0.35)
            y = d * sp(math.cos(th), 0.6) * sp(math.sin(ph), 0.35)
            pinch = 1 - 0.35 * (abs(x) / a) ** 4
            verts.append((x, y * pinch, h + h * sp(math.sin(th), 0.6) * pinch))
    verts.append((0.0, 0.0, 2 * h))
    top = len(verts) - 1
    for k in range(lons):
        k1 = (k + 1) % lons
        faces.append((0, 1 + k1, 1 + k))
        for r in range(len(lats) - 1):
            a0, a1 = 1 + r * lons, 1 + (r + 1) * lons
            faces.append((a0 + k, a0 + k1, a1 + k1, a1 + k))
        faces.append((top, 1 + (len(lats) - 1) * lons + k, 1 + (len(lats) - 1) * lons + k1))
    return s.mesh_object("Sack", verts, faces, cloth)


def bag(arc, depth, z):
    """A sack at `arc` metres along the curve from its middle, `depth` metres behind the front
    face, its base at height z."""
    b = sack()
    s.box_uv(b, 1.0, offset=tuple(rng.uniform(0, 1, 2)))
    theta = arc / RADIUS + rng.uniform(-0.02, 0.02)
    x = RADIUS * math.sin(theta)
    y = RADIUS * (1 - math.cos(theta)) - sag / 2 + depth * math.cos(theta)
    x -= depth * math.sin(theta)
    s.transform(b, location=(x, y, z), rotation=(rng.uniform(-3, 3), rng.uniform(-3, 3), math.degrees(theta) + rng.uniform(-5, 5)),
                scale=(rng.uniform(0.95, 1.05), 1.0, rng.uniform(0.92, 1.05)))
    bags.append(b)


step = BAG[0] * 1.0
for course in range(COURSES):
    z = course * BAG[2] * 0.92            # each course settles a little into the one below
    shift = 0.0 if course % 2 == 0 else step / 2
    count = 5 if course % 2 == 0 else 4
    depths = [0.0, BAG[1] * 0.95] if course == 0 else [BAG[1] * 0.45 if course == 1 else BAG[1] * 0.3]
    for d in depths:
        for k in range(count):
            arc = -LENGTH / 2 + step / 2 + k * step + shift
            bag(arc, d, z)
wall = s.assemble("Sandbags", bags, unwrap=False, smooth_angle=60)
# The curve and the double bottom course leave the footprint off centre: put the origin back in
# the middle of the base.
xs = [v.co.x for v in wall.data.vertices]
ys = [v.co.y for v in wall.data.vertices]
s.recentre((-(min(xs) + max(xs)) / 2, -(min(ys) + max(ys)) / 2, 0))
c.export()
