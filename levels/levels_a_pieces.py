"""Pieces Level1.2 to Level1.5 share beyond the kit: merged scenery groups, ramps and plateaus,
tents, ridged dunes, oil drums and a road barrier."""
import math

import kit


def slab(name, x0, x1, z0, z1, material, color=None, y=0.0, thickness=0.04):
    """A flat strip laid on the ground (a road, a lane): seen, not walked into."""
    return kit.box(name, [(x0 + x1) / 2, y + thickness / 2, (z0 + z1) / 2], [x1 - x0, thickness, z1 - z0],
                   material, tag="Concrete", color=color, collide=False)


def ramp(name, top, bottom, width, material="dirt", color=None, thickness=0.5):
    """A tilted block whose upper face runs from `top` (x, y, z) down to `bottom`, straight along
    x or z, `width` across; a little longer than the span so it meets the plateau and the ground."""
    (x0, y0, z0), (x1, y1, z1) = top, bottom
    along_z = abs(z1 - z0) > abs(x1 - x0)
    run = abs(z1 - z0) if along_z else abs(x1 - x0)
    rise = y0 - y1
    angle = math.degrees(math.atan2(rise, run))
    length = math.hypot(run, rise) + 1.0
    a = math.radians(angle)
    mx, my, mz = (x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2
    if along_z:
        down = 1 if z1 > z0 else -1
        # Tilting about x: a positive angle lowers the +z end.
        rot = [angle * down, 0, 0]
        normal = (0, math.cos(a), math.sin(a) * down)
        size = [width, thickness, length]
    else:
        down = 1 if x1 > x0 else -1
        # Tilting about z: a positive angle raises the +x end.
        rot = [0, 0, -angle * down]
        normal = (math.sin(a) * down, math.cos(a), 0)
        size = [length, thickness, width]
    centre = [mx - normal[0] * thickness / 2, my - normal[1] * thickness / 2, mz - normal[2] * thickness / 2]
    return kit.box(name, centre, size, material, tag="Desert", rotation=rot, color=color)


def tent(name, position, yaw=0.0, size=(4.0, 2.0, 5.0), color=(0.55, 0.5, 0.36)):
    """A ridge tent of cloth: a low box body and two roof panels meeting at the ridge."""
    w, h, d = size
    wall = h * 0.45
    slope = math.degrees(math.atan2(h - wall, w / 2))
    panel = math.hypot(w / 2, h - wall) + 0.15
    parts = [kit.box("Body", [0, wall / 2, 0], [w, wall, d], "cloth", tag="Untagged", color=color)]
    for nm, side in (("RoofW", -1), ("RoofE", 1)):
        parts.append(kit.box(nm, [side * w / 4, wall + (h - wall) / 2, 0], [panel, 0.08, d + 0.3], "cloth",
                             tag="Untagged", rotation=[0, 0, -side * slope], color=color, collide=False))
    return kit.obj(name, list(position), [0, yaw, 0] if yaw else None, children=parts)


def dune(name, position, length=22.0, width=16.0, crest=1.6, yaw=0.0, color=None):
    """A ridge of sand: two gentle slopes (about 11 degrees) meeting at a crest a man can crouch behind."""
    x, y, z = position
    half = width / 2
    slope = math.degrees(math.atan2(crest, half))
    a = math.radians(slope)
    t = 0.6
    side_len = math.hypot(half, crest) + 0.8
    parts = []
    for nm, side in (("North", 1), ("South", -1)):
        # The upper face of each half runs from the crest (z 0) down to the foot (z side*half).
        nz = math.sin(a) * side
        ny = math.cos(a)
        cz, cy = side * half / 2 - nz * t / 2, crest / 2 - ny * t / 2
        parts.append(kit.box(nm, [0, cy, cz], [length, t, side_len], "dune", tag="Desert",
                             rotation=[slope * side, 0, 0], color=color))
    return kit.obj(name, [x, y, z], [0, yaw, 0] if yaw else None, children=parts)


def drums(name, position, rows=2, cols=3, color=(0.2, 0.32, 0.22)):
    """Oil drums standing together (0.6 m across, 0.9 m high): cover that does not blow up."""
    x, y, z = position
    kids = []
    for i in range(rows):
        for j in range(cols):
            px, pz = (j - (cols - 1) / 2) * 0.68, (i - (rows - 1) / 2) * 0.68
            kids.append(kit.obj(f"Drum{i * cols + j + 1}", [px, 0.45, pz], tag="Metal",
                                components=[{"type": "BoxCollider", "size": [0.6, 0.9, 0.6]}],
                                children=[kit.obj("Mesh", scale=[0.6, 0.9, 0.6], components=[
                                    {"type": "MeshRenderer", "mesh": "cylinder", "material": "metal",
                                     "color": kit.r(list(color))}])]))
    return kit.obj(name, [x, y, z], children=kids)


def barrier(name, position, length=6.0, yaw=0.0):
    """A checkpoint boom, raised: a post by the road and the striped arm lifted clear of traffic."""
    x, y, z = position
    arm = kit.box("Arm", [0.3, 1.1 + length / 2 * math.sin(math.radians(75)), 0], [0.15, length, 0.15], "metal",
                  tag="Metal", rotation=[0, 0, -15], color=[0.9, 0.2, 0.15], collide=False)
    post = kit.box("Post", [0, 0.6, 0], [0.4, 1.2, 0.4], "concrete", color=[0.85, 0.85, 0.8])
    return kit.obj(name, [x, y, z], [0, yaw, 0] if yaw else None, children=[post, arm])
