"""Pieces of the last three levels (final battle, harbour, airfield) the shared kit lacks:
shipping containers, dock cranes, a quay with water beyond it, hangars and parked jeeps."""
import math

from kit import box, group, obj, r


# Container paint, few enough that a yard of them stays a handful of draw calls.
CONTAINER_COLOURS = {
    "red": [0.62, 0.16, 0.12, 1],
    "blue": [0.16, 0.3, 0.55, 1],
    "green": [0.2, 0.42, 0.26, 1],
    "orange": [0.8, 0.42, 0.12, 1],
}


def container(name, position, colour="red", yaw=0.0, long=True, level=0):
    """A shipping container (12 m or 6 m, 2.6 m high), `level` containers up a stack."""
    x, y, z = position
    length = 12.0 if long else 6.0
    return box(name, [x, y + 1.3 + 2.6 * level, z], [length, 2.6, 2.44], material="steel", tag="Metal",
               rotation=[0, yaw, 0] if yaw else None, color=CONTAINER_COLOURS[colour])


def ramp(name, foot, top_height, yaw=0.0, width=2.4, material="wood", tag="Wood"):
    """A walkable slope from the ground at `foot` up to `top_height` (about 25 degrees),
    climbing towards +z before `yaw` turns it; returns the ramp and where its top ends."""
    slope = math.radians(25)
    run = top_height / math.tan(slope)
    length = math.hypot(run, top_height)
    yr = math.radians(yaw)
    fx, fy, fz = foot
    cx, cz = fx + 0.5 * run * math.sin(yr), fz + 0.5 * run * math.cos(yr)
    # The slab's centre sits half a thickness under the slope line, so its top surface is the slope.
    t = 0.3
    cy = fy + top_height / 2 - 0.5 * t * math.cos(slope)
    piece = box(name, [cx, cy, cz], [width, t, length], material=material, tag=tag,
                rotation=[-math.degrees(slope), yaw, 0])
    return piece, [fx + run * math.sin(yr), fy + top_height, fz + run * math.cos(yr)]


def crane(name, position, yaw=0.0, height=22.0):
    """A dock crane: four legs, a portal beam and a jib out over the water (tall boxes)."""
    yellow = [0.85, 0.62, 0.12, 1]
    parts = []
    for nm, dx, dz in (("LegA", -5, -4), ("LegB", 5, -4), ("LegC", -5, 4), ("LegD", 5, 4)):
        parts.append(box(nm, [dx, height / 2, dz], [1.0, height, 1.0], material="steel", tag="Metal", color=yellow))
    parts.append(box("Portal", [0, height + 0.8, 0], [11.5, 1.6, 9.5], material="steel", tag="Metal", color=yellow))
    parts.append(box("Jib", [0, height + 2.2, 14], [2.0, 1.2, 38], material="steel", tag="Metal", color=yellow))
    parts.append(box("Cab", [0, height - 1.6, 4.5], [3.0, 2.4, 2.4], material="steel", tag="Metal",
                     color=[0.75, 0.75, 0.72, 1]))
    return obj(name, list(position), [0, yaw, 0] if yaw else None, children=parts)


def quay(name, z_edge, x_from, x_to, water_width=60.0):
    """The quay's edge along z = `z_edge`: a parapet with a barrier no one climbs, and water
    beyond it (the player is kept out by the barrier and the play area's edge)."""
    length = x_to - x_from
    cx = (x_from + x_to) / 2
    parts = [
        box("Parapet", [cx, 0.35, z_edge], [length, 0.7, 0.8], material="concrete", tag="Concrete"),
        # Invisible: the parapet is knee-high, so the sea shows over it, but the quay ends here.
        obj("Barrier", [cx, 3, z_edge], components=[{"type": "BoxCollider", "size": r([length, 6, 0.8])}]),
    ]
    for i in range(int(length // 12)):
        parts.append(box(f"Bollard{i + 1}", [x_from + 6 + 12 * i, 1.0, z_edge - 0.2], [0.5, 0.6, 0.5],
                         material="metal", tag="Metal", collide=False))
    water = obj("Water", [cx, 0.08, z_edge + 0.4 + water_width / 2], tag="water",
                scale=[length + 80, 1, water_width],
                components=[{"type": "MeshRenderer", "mesh": "plane", "material": "water",
                             "color": [0.36, 0.44, 0.5, 1]}])
    return group(name, parts), water


def hangar(name, position, size=(26, 9, 20), yaw=0.0, colour=(0.55, 0.57, 0.55, 1)):
    """A hangar: three steel walls, a roof and an open front (towards -z before `yaw`)."""
    w, h, d = size
    t = 0.4
    parts = [
        box("Back", [0, h / 2, d / 2], [w, h, t], material="steel", tag="Metal", color=colour),
        box("West", [-w / 2, h / 2, 0], [t, h, d], material="steel", tag="Metal", color=colour),
        box("East", [w / 2, h / 2, 0], [t, h, d], material="steel", tag="Metal", color=colour),
        box("Roof", [0, h + 0.2, 0], [w + 0.6, 0.4, d + 0.6], material="steel", tag="Metal",
            color=[0.42, 0.44, 0.43, 1]),
        # The lintel over the wide door: 3 m of wall above the opening.
        box("Lintel", [0, h - 1.5, -d / 2], [w, 3.0, t], material="steel", tag="Metal", color=colour),
    ]
    return obj(name, list(position), [0, yaw, 0] if yaw else None, components=[{"type": "CombineChildren"}],
               children=parts)


def parked_jeep(name, position, yaw=0.0):
    """A jeep left standing: cover, not an enemy (no vehicle tag, no driver)."""
    x, y, z = position
    return obj(name, [x, y + 0.9, z], [0, yaw, 0] if yaw else None, tag="Metal",
               components=[{"type": "BoxCollider", "size": [2.0, 1.8, 4.4]}],
               children=[obj("Mesh", [0, -0.9, 0], components=[{"type": "MeshRenderer", "model": "jeep",
                                                                   "hide": ["Drum"]}])])
