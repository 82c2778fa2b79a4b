"""A wooden watch tower, 10.5 m to the roof's peak: four splayed legs braced with cross timbers
on every side, a planked platform 4.4 m square at 8.1 m with a rail round it (open where the
ladder arrives), a ladder up the front (-Y), four posts carrying a pyramid roof of rusted
corrugated iron. The platform is where Level1.1's tower soldier walks. Origin at the middle of
its base."""
import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

BASE_HALF, TOP_HALF = 2.3, 1.9     # legs splay from 4.6 m apart at the ground to 3.8 m
DECK = 8.1
RAIL = 1.0
EAVE, PEAK = DECK + 1.85, DECK + 2.4
TILE = 2.0

wood = c.material("TowerWood", (1, 1, 1), roughness=0.85,
                  image=c.painted_image("tower_wood", 256, s.wood_paint((0.5, 0.38, 0.25), rings=9, seed=131)))


def iron(u, v):
    # Corrugations across u, galvanising gone to rust in streaks and patches.
    ridge = 0.8 + 0.2 * np.sin(u * 2 * math.pi * 24)
    n = c.fractal_noise(u, v, cells=6, octaves=4, seed=132)
    col = s.rgb((0.55, 0.55, 0.52), ridge * (0.8 + 0.3 * n))
    streak = np.clip((c.value_noise(u * 2, v * 0.1, 48, 133) - 0.45) * 3, 0, 1)
    return s.blend(col, s.rgb((0.45, 0.22, 0.1), ridge), np.clip(streak * 0.7 + s.rust_amount(u, v, 134, 0.6), 0, 1))


roof_mat = c.material("TowerRoof", (1, 1, 1), roughness=0.6, metallic=0.6, image=c.painted_image("tower_iron", 256, iron))
timbers = []


def timber(a, b, size):
    t = s.beam("Timber", a, b, size, wood)
    s.along_uv(t, a, b, TILE, offset=len(timbers) * 0.137)
    timbers.append(t)
    return t


def leg_at(sx, sy, z):
    """Where the leg at corner (sx, sy) passes height z."""
    f = min(z / DECK, 1.0)
    half = BASE_HALF + (TOP_HALF - BASE_HALF) * f
    return (sx * half, sy * half, z)


corners = [(-1, -1), (1, -1), (1, 1), (-1, 1)]
for sx, sy in corners:
    timber(leg_at(sx, sy, 0), leg_at(sx, sy, DECK), 0.18)
# Bracing on each side: ledgers at three heights and an X between each pair.
levels = [0.35, DECK / 3, 2 * DECK / 3, DECK - 0.15]
for i in range(4):
    (ax, ay), (bx, by) = corners[i], corners[(i + 1) % 4]
    for z in levels:
        timber(leg_at(ax, ay, z), leg_at(bx, by, z), 0.12)
    for z0, z1 in zip(levels, levels[1:]):
        timber(leg_at(ax, ay, z0), leg_at(bx, by, z1), 0.09)
        timber(leg_at(bx, by, z0), leg_at(ax, ay, z1), 0.09)
# Deck: joists under a floor of planks, laid with gaps.
half = TOP_HALF + 0.3
for k in range(5):
    x = -half + 0.1 + k * (2 * half - 0.2) / 4
    timber((x, -half, DECK - 0.1), (x, half, DECK - 0.1), 0.12)
for k in range(11):
    y = -half + 0.12 + k * (2 * half - 0.24) / 10
    plank = s.box_at("Plank", (-half, y - 0.11, DECK - 0.04), (half, y + 0.11, DECK + 0.02), wood)
    s.along_uv(plank, (-half, y, DECK), (half, y, DECK), TILE, offset=k * 0.23)
    timbers.append(plank)
# Rail: posts at the corners and mid sides, a top and a middle rail; open at the ladder.
post_xy = [(-half, -half), (0.0, -half), (half, -half), (half, 0.0), (half, half), (0.0, half), (-half, half), (-half, 0.0)]
for x, y in post_xy:
    if (x, y) == (0.0, -half):
        continue
    timber((x, y, DECK), (x, y, DECK + RAIL), 0.1)
gap = 0.35
for z in (DECK + RAIL, DECK + RAIL * 0.5):
    timber((-half, -half, z), (-gap, -half, z), 0.08)
    timber((gap, -half, z), (half, -half, z), 0.08)
    timber((half, -half, z), (half, half, z), 0.08)
    timber((half, half, z), (-half, half, z), 0.08)
    timber((-half, half, z), (-half, -half, z), 0.08)
for x in (-gap, gap):
    timber((x, -half, DECK), (x, -half, DECK + RAIL), 0.1)
# Roof posts up from the deck corners.
for sx, sy in corners:
    timber((sx * (half - 0.05), sy * (half - 0.05), DECK), (sx * (half - 0.05), sy * (half - 0.05), EAVE), 0.12)
    timber((sx * (half - 0.05), sy * (half - 0.05), EAVE - 0.05), (0, 0, PEAK - 0.08), 0.08)
# Ladder up the front, leaning on the deck edge.
foot_y, top_y = -half - 1.0, -half - 0.05
for x in (-0.25, 0.25):
    timber((x, foot_y, 0.0), (x, top_y, DECK + RAIL), 0.08)
rungs = int((DECK + 0.2) / 0.3)
for k in range(rungs):
    f = (k + 0.6) / (rungs + 1)
    z = (DECK + 0.2) * f
    y = foot_y + (top_y - foot_y) * z / (DECK + RAIL)
    timber((-0.25, y, z), (0.25, y, z), 0.05)
tower = s.assemble("Timbers", timbers, unwrap=False, smooth_angle=0)

# Roof: four sloping sheets meeting at the peak, overhanging the posts.
e = half + 0.3
roof_verts = [(-e, -e, EAVE), (e, -e, EAVE), (e, e, EAVE), (-e, e, EAVE), (0, 0, PEAK)]
roof = s.mesh_object("Roof", roof_verts, [(0, 1, 4), (1, 2, 4), (2, 3, 4), (3, 0, 4)], roof_mat, recalc=False)
s.modifiers(roof, solidify=0.03)
roof = s.assemble("Roof", [roof], unwrap=False, smooth_angle=0)
# Corrugations run down the slope: u across each sheet, v down it.
s.uv_by(roof, lambda co, n: ((co.x if abs(n.y) > abs(n.x) else co.y) / 1.5, (PEAK - co.z) / 1.5))
c.join("Tower", [tower, roof])
c.export()
