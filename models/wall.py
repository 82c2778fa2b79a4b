"""A wall section, 4 m long, 2.5 m high, 0.4 m thick: concrete blockwork under a peeling
whitewash, a faded ochre band along the bottom, rain stains, bullet pocks, and chips bitten out
of its top and ends (a broken, battle-worn section rather than a clean one). Origin at the middle
of its base; its faces look along -Y and +Y."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

L, H, T = 4.0, 2.5, 0.4
TILE = 4.0
TOP_V = 0.75      # the top face's strip in the texture


def paint(u, v):
    face = v < 0.66
    z = v * TILE
    x = u * TILE
    n = c.fractal_noise(u, v, cells=8, octaves=5, seed=111)
    # Blocks 0.4 x 0.2 m in running bond, mortar a little darker and recessed.
    row = np.floor(z / 0.2)
    bx = (x + (row % 2) * 0.2) % 0.4
    bz = z % 0.2
    mortar = (bx < 0.012) | (bz < 0.012)
    block_tone = 0.9 + 0.15 * c.value_noise(np.floor((x + (row % 2) * 0.2) / 0.4) / 10 % 1.0, row / 20 % 1.0, 16, 112)
    concrete = s.rgb((0.58, 0.55, 0.5), (0.8 + 0.3 * n) * np.where(mortar, 0.75, block_tone))
    # Whitewash, peeled away in patches.
    peel = np.clip((c.fractal_noise(u, v, cells=5, octaves=5, seed=113) - 0.58) * 8, 0, 1)
    wash = s.rgb((0.86, 0.82, 0.74), 0.9 + 0.12 * n)
    col = s.blend(wash, concrete, np.maximum(peel, np.where(mortar, 0.35, 0.0)))
    # Faded ochre band along the bottom, its top edge ragged.
    edge = 0.9 + 0.04 * c.value_noise(u, v, 32, 114)
    band = (z < edge) & face
    col = s.blend(col, s.rgb((0.62, 0.45, 0.22), 0.85 + 0.2 * n), np.where(band, 1.0 - peel * 0.8, 0.0))
    # Dust splashed up from the ground and rain streaks down from the top.
    dust = np.clip(1 - z / 0.5, 0, 1) * face
    col = s.blend(col, (0.66, 0.56, 0.42), dust * 0.6)
    streak = np.clip((c.value_noise(u, v * 0.03, 96, 115) - 0.6) * 3, 0, 1) * np.clip((z - 1.2) / 1.3, 0, 1) * face
    col = s.blend(col, s.rgb(col, 0.7), streak)
    # Bullet pocks: small dark craters with a pale ring of broken render.
    pock = c.value_noise(u, v, 160, 116)
    col = s.blend(col, (0.8, 0.78, 0.72), np.clip((pock - 0.86) * 12, 0, 1) * face)
    col = s.blend(col, (0.18, 0.17, 0.16), np.clip((pock - 0.9) * 25, 0, 1) * face)
    # The top: bare broken concrete.
    return tuple(np.where(face, a, b) for a, b in zip(col, s.rgb((0.55, 0.52, 0.48), 0.75 + 0.3 * n)))


concrete = c.material("WallConcrete", (1, 1, 1), roughness=0.9, image=c.painted_image("wall_paint", 512, paint))

lo, hi = (-L / 2, -T / 2, 0.0), (L / 2, T / 2, H)
wall = s.grid_box("Wall", lo, hi, (18, 3, 12), concrete, bottom=False)
rng = np.random.RandomState(7)
# Chips: along both top edges, the four vertical ends, and two big breaks out of the top.
for k in range(9):
    x = rng.uniform(-1.9, 1.9)
    y = rng.choice([-T / 2, T / 2])
    s.bite(wall, (x, y, H), rng.uniform(0.1, 0.22), lo, hi)
for k in range(6):
    x = rng.choice([-L / 2, L / 2])
    y = rng.choice([-T / 2, T / 2])
    s.bite(wall, (x, y, rng.uniform(0.2, 2.2)), rng.uniform(0.1, 0.2), lo, hi)
s.roughen(wall, 0.012, lo, hi, seed=3)
# Two breaks in the top: every vertex's height scaled down under a smooth dip, so the grid
# squeezes instead of folding.
me = wall.data
for v in me.vertices:
    dip = 0.35 * np.exp(-((v.co.x - 1.1) / 0.45) ** 2) + 0.22 * np.exp(-((v.co.x + 1.75) / 0.3) ** 2)
    v.co.z = max(v.co.z, 0.0) * (H - dip) / H   # the roughening may not push the base into the ground
me.update()


def layout(co, n):
    if abs(n.z) > 0.8:
        return co.x / TILE + 0.5, TOP_V + co.y / TILE
    if abs(n.y) >= abs(n.x):
        # Back face mirrored so the blocks' bond carries round the ends the same way.
        return (co.x if n.y < 0 else -co.x) / TILE + 0.5, co.z / TILE
    return (co.y if n.x > 0 else -co.y) / TILE + 0.5, co.z / TILE


wall = s.assemble("Wall", [wall], unwrap=False, smooth_angle=30)
s.uv_by(wall, layout)
c.export()
