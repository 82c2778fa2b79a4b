"""Pieces Level1.6 to Level1.9 share on top of the kit: fences, ramps, broken walls and wrecks."""
import math

import kit


def fence_line(name, a, b, height=2.4, material="steel", color=None):
    """A straight fence panel from `a` to `b` on the ground (x, z)."""
    (x0, z0), (x1, z1) = a, b
    length = math.hypot(x1 - x0, z1 - z0)
    yaw = math.degrees(math.atan2(x1 - x0, z1 - z0)) - 90
    return kit.box(name, [(x0 + x1) / 2, height / 2, (z0 + z1) / 2], [length, height, 0.2], material, tag="Metal",
                   rotation=[0, yaw, 0] if abs(yaw) > 1e-6 else None, color=color)


def ramp(name, foot, top_height, length, yaw=0.0, width=3.0, material="rubble", color=None):
    """A slab from the ground at `foot` (x, z) up to `top_height`, rising along the heading
    `yaw` (degrees, 0 = +z): a collapsed roof or a plank you can walk up. Keep it under 30
    degrees, so the soldiers' navigation mesh walks it as well."""
    pitch = math.degrees(math.asin(top_height / length))
    run = length * math.cos(math.radians(pitch))
    fx, fz = foot
    h = math.radians(yaw)
    cx, cz = fx + math.sin(h) * run / 2, fz + math.cos(h) * run / 2
    # The slab's top face meets the ground at the foot and the ledge at the top; its middle
    # sits half its thickness below that line.
    t = 0.3
    cy = top_height / 2 - t / 2 * math.cos(math.radians(pitch))
    return kit.box(name, [cx, cy, cz], [width, t, length], material, rotation=[-pitch, yaw, 0], color=color)


def broken_wall(name, position, length, height, yaw=0.0, material="plaster", color=None, gaps=()):
    """A wall with broken gaps: `gaps` are (from, to, sill) along its length, the opening
    running from the sill (0: down to the ground) to the top. Pieces are kit.boxes."""
    x, _, z = position
    h = math.radians(yaw)
    ax, az = math.cos(h), -math.sin(h)  # along the wall (its local x)
    parts = []
    cuts = sorted(gaps)
    start = -length / 2
    pieces = []
    for (g0, g1, sill) in cuts:
        pieces.append((start, g0, 0, height))
        if sill > 0:
            pieces.append((g0, g1, 0, sill))
        start = g1
    pieces.append((start, length / 2, 0, height))
    for i, (u0, u1, y0, y1) in enumerate(pieces):
        if u1 - u0 < 0.05:
            continue
        u = (u0 + u1) / 2
        parts.append(kit.box(f"{name}{i + 1}", [x + ax * u, (y0 + y1) / 2, z + az * u], [u1 - u0, y1 - y0, 0.4],
                             material, rotation=[0, yaw, 0] if yaw else None, color=color))
    return parts


def window_wall(name, position, length, yaw=0.0, window=(-0.8, 0.8), sill=1.1, lintel=2.2, height=2.8,
                material="plaster", color=None):
    """A wall with one window: the soldier behind it sees out at eye height over the sill."""
    x, _, z = position
    h = math.radians(yaw)
    ax, az = math.cos(h), -math.sin(h)
    w0, w1 = window
    pieces = [(-length / 2, w0, 0, height), (w1, length / 2, 0, height), (w0, w1, 0, sill), (w0, w1, lintel, height)]
    parts = []
    for i, (u0, u1, y0, y1) in enumerate(pieces):
        u = (u0 + u1) / 2
        parts.append(kit.box(f"{name}{i + 1}", [x + ax * u, (y0 + y1) / 2, z + az * u], [u1 - u0, y1 - y0, 0.4],
                             material, rotation=[0, yaw, 0] if yaw else None, color=color))
    return parts


def wreck(name, position, yaw=0.0):
    """A burnt-out car: a scorched hull and cab, cover a man can crouch behind."""
    x, _, z = position
    return kit.obj(name, [x, 0, z], [0, yaw, 0] if yaw else None, children=[
        kit.box("Hull", [0, 0.6, 0], [2.0, 1.2, 4.4], "steel", tag="Metal", color=[0.45, 0.4, 0.35, 1]),
        kit.box("Cab", [0, 1.55, -0.4], [1.8, 0.7, 2.0], "steel", tag="Metal", color=[0.34, 0.3, 0.27, 1])])


def rockets_here(level, name, position):
    # The rocket pickup is not built yet: rocket ammunition goes at `position` once it is. Until
    # then a marker object stands there so the place is kept and easy to find.
    x, y, z = position
    level.add(kit.obj(name, [x, y, z]))
