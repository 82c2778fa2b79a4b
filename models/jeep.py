"""The open military 4x4, about 4 m long: a ladder chassis, flat bonnet with a slotted grille
and headlights, an open tub with flat fenders, a folding windscreen frame, two front seats and a
rear bench, a gun pedestal between them, treaded wheels with a spare on the tailgate, and a red
explosive drum strapped in the back as its own object, "Drum" (the part the game lets shots hit).
Origin on the ground under the middle; the front faces -Y. "Gunspring" marks the top of the
pedestal, where a mounted gun sits."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import numpy as np  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

WHEEL_R = 0.4
TRACK = 0.78          # wheel centre from the middle, sideways
FRONT_AXLE, REAR_AXLE = -1.3, 1.15
FLOOR = 0.55
# Tread blocks stand 3.5 % proud of the tyre: the axles sit that much higher so they touch the ground.
AXLE_Z = WHEEL_R * 1.035
SIDE_TOP = 1.05
HALF_W = 0.68
GUN_Y = 0.55

camo = c.material("JeepCamo", (1, 1, 1), roughness=0.75, metallic=0.2,
                  image=c.painted_image("jeep_camo", 256, s.camo_paint(seed=33)))
rubber = c.material("JeepRubber", (1, 1, 1), roughness=0.9,
                    image=c.painted_image("jeep_rubber", 64, s.metal_paint((0.07, 0.065, 0.06), wear=0.0, seed=16)))
metal = c.material("JeepMetal", (1, 1, 1), roughness=0.45, metallic=0.75,
                   image=c.painted_image("jeep_metal", 128, s.metal_paint((0.2, 0.19, 0.16), wear=0.3, seed=17)))


def drum_paint(u, v):
    # Red paint worn to rust in patches, a yellow and black hazard band round the middle, and a
    # yellow flame diamond on the side that faces out.
    n = c.fractal_noise(u, v, cells=6, octaves=4, seed=81)
    col = s.rgb((0.62, 0.07, 0.04), 0.8 + 0.3 * n)
    band = (v > 0.44) & (v < 0.56)
    stripes = ((u * 24 + v * 6) % 1.0) < 0.5
    col = s.blend(col, (0.85, 0.65, 0.05), np.where(band & stripes, 1.0, 0.0))
    col = s.blend(col, (0.05, 0.05, 0.04), np.where(band & ~stripes, 1.0, 0.0))
    # Diamonds at u 0.25 and 0.5: the drum's back and outer side once it sits in the jeep.
    diamond = np.zeros_like(u, dtype=bool)
    for cu in (0.25, 0.5):
        diamond |= (np.abs(u - cu) * 5.0 + np.abs(v - 0.75) * 3.2) < 0.5
    col = s.blend(col, (0.9, 0.72, 0.08), np.where(diamond, 1.0, 0.0))
    col = s.blend(col, (0.35, 0.18, 0.08), s.rust_amount(u, v, seed=82, amount=0.35))
    ribs = (np.abs(v - 0.3) < 0.012) | (np.abs(v - 0.7) < 0.012)
    return s.blend(col, (0.3, 0.05, 0.03), np.where(ribs, 0.6, 0.0))


drum_red = c.material("DrumRed", (1, 1, 1), roughness=0.6, metallic=0.4, image=c.painted_image("jeep_drum", 256, drum_paint))

body = []
# Bonnet and grille front in one side outline, a little narrower than the tub.
bonnet = s.extrude("Bonnet", [(-2.02, 0.5), (-2.02, 1.0), (-1.95, 1.06), (-0.72, 1.1), (-0.72, 0.5)], 1.24, camo)
body.append(s.modifiers(bonnet, bevel=0.03, segments=1))
# The open tub: floor, sides and back, walls given thickness by solidify.
x0, x1, y0, y1 = -HALF_W, HALF_W, -0.75, 1.92
tub = s.mesh_object("Tub", [
    (x0, y0, FLOOR), (x1, y0, FLOOR), (x1, y1, FLOOR), (x0, y1, FLOOR),
    (x0, y0, SIDE_TOP), (x1, y0, SIDE_TOP), (x1, y1, SIDE_TOP), (x0, y1, SIDE_TOP),
], [(0, 1, 2, 3), (0, 4, 5, 1), (1, 5, 6, 2), (2, 6, 7, 3), (3, 7, 4, 0)], camo)
body.append(s.modifiers(tub, solidify=0.05, bevel=0.015))
# Flat fenders over the front wheels, rounded arches over the rear ones.
for side in (-1, 1):
    body.append(s.modifiers(s.box_at("Fender", (min(side * 0.6, side * 0.98), -1.85, 0.93), (max(side * 0.6, side * 0.98), -0.72, 0.97), camo), bevel=0.01))
    arch = s.sweep("Arch", s.ring_points((side * 0.79, REAR_AXLE, AXLE_Z), 0.5, 8, "X", 15, 165), 0.06, camo, sides=4)
    body.append(arch)
    # Running board between the wheels.
    body.append(s.box_at("Step", (min(side * 0.6, side * 0.9), -0.7, 0.5), (max(side * 0.6, side * 0.9), 0.6, 0.54), camo))

body_obj = s.assemble("Body", body, unwrap=False)

parts = [body_obj]
# Grille: vertical slots as dark bars proud of the front, two round headlights.
parts.append(s.modifiers(s.box_at("GrilleBar", (-0.42, -2.05, 0.6), (-0.38, -2.02, 0.95), metal), array=(9, (0.1, 0, 0))))
headlight = s.lathe("Headlight", [(0.0, 0.0), (0.1, 0.0), (0.1, 0.06), (0.085, 0.08), (0.0, 0.085)], 12, metal,
                    axis="-Y", location=(0.5, -2.0, 0.86))
parts.append(s.modifiers(headlight, mirror_x=True))
# Bumper and the ladder chassis under the body.
parts.append(s.modifiers(s.box_at("FrontBumper", (-0.95, -2.22, 0.42), (0.95, -2.08, 0.56), metal), bevel=0.015))
parts.append(s.modifiers(s.box_at("RearBumper", (-0.9, 1.92, 0.42), (0.9, 2.02, 0.54), metal), bevel=0.015))
for x in (-0.45, 0.45):
    parts.append(s.box_at("ChassisRail", (x - 0.05, -2.08, 0.36), (x + 0.05, 1.95, 0.5), metal))
for y in (FRONT_AXLE, REAR_AXLE):
    parts.append(s.tube("Axle", 0.06, 2 * TRACK - 0.2, metal, axis="X", start=(-TRACK + 0.1, y, AXLE_Z), segments=8))
    parts.append(s.lathe("Diff", [(0.0, -0.12), (0.14, -0.1), (0.14, 0.1), (0.0, 0.12)], 10, metal, axis="Y", location=(0, y, AXLE_Z)))

# Windscreen frame: a tube frame leaning back, folded up, with its hinge brackets.
wy, wz = -0.72, SIDE_TOP
top_y, top_z = wy + 0.12, wz + 0.5
frame = [(-0.66, wy, wz), (-0.66, top_y, top_z), (0.66, top_y, top_z), (0.66, wy, wz)]
parts.append(s.sweep("WindscreenFrame", frame, 0.025, metal, sides=6))
parts.append(s.sweep("WindscreenBar", [(0.0, wy, wz), (0.0, top_y, top_z)], 0.018, metal, sides=6))
parts.append(s.box_at("Cowl", (-0.68, wy - 0.05, wz - 0.02), (0.68, wy + 0.05, wz + 0.03), metal))

# Steering wheel for the driver on the left (+X seen from behind the wheel facing -Y).
parts.append(s.sweep("SteeringWheel", [(0.35 + 0.18 * math.cos(a), -0.42 + 0.06 * math.sin(a), 1.22 + 0.17 * math.sin(a))
                                       for a in np.linspace(0, 2 * math.pi, 12, endpoint=False)], 0.015, rubber, sides=5, closed=True))
parts.append(s.sweep("SteeringColumn", [(0.35, -0.42, 1.22), (0.35, -0.7, 0.85)], 0.025, metal, sides=6))

# Seats: two front buckets, a rear bench across, canvas-dark cushions on steel frames.
for x in (-0.35, 0.35):
    parts.append(s.modifiers(s.box_at("SeatBase", (x - 0.24, -0.2, FLOOR), (x + 0.24, 0.25, FLOOR + 0.25), metal), bevel=0.02))
    parts.append(s.modifiers(s.box_at("Cushion", (x - 0.23, -0.22, FLOOR + 0.25), (x + 0.23, 0.24, FLOOR + 0.34), rubber), bevel=0.03, segments=2))
    parts.append(s.modifiers(s.box_at("Backrest", (x - 0.23, 0.24, FLOOR + 0.3), (x + 0.23, 0.33, FLOOR + 0.85), rubber), bevel=0.03, segments=2))
parts.append(s.modifiers(s.box_at("Bench", (-0.62, 0.75, FLOOR), (0.62, 1.2, FLOOR + 0.34), rubber), bevel=0.03, segments=2))

# Gun pedestal: a post bolted through the floor between the seats, a cradle at its top.
parts.append(s.lathe("Pedestal", [(0.0, FLOOR), (0.18, FLOOR), (0.18, FLOOR + 0.03), (0.05, FLOOR + 0.06), (0.045, 1.52), (0.07, 1.54), (0.07, 1.6), (0.0, 1.6)], 10, metal, location=(0, GUN_Y, 0)))
gun_z = 1.6

# Spare wheel on the back panel, facing out.
spare = s.wheel("Spare", WHEEL_R, 0.26, rubber, metal, (0, 0, 0), segments=20)
for p in spare:
    s.transform(p, location=(0.3, 2.17, 0.95), rotation=(0, 0, 90))
parts += spare
parts.append(s.box_at("SpareBracket", (0.2, 1.92, 0.85), (0.4, 2.04, 1.05), metal))
# The drum's cradle and straps, on the other side of the back from the spare.
parts.append(s.box_at("DrumCradle", (-0.62, 1.3, FLOOR), (-0.05, 1.88, FLOOR + 0.06), metal))
for z in (0.8, 1.15):
    parts.append(s.tube("DrumStrap", 0.275, 0.04, metal, axis="Z", start=(-0.33, 1.58, z), segments=16, inner=0.258))

# Road wheels.
for y in (FRONT_AXLE, REAR_AXLE):
    for side in (-1, 1):
        parts += s.wheel("Wheel", WHEEL_R, 0.28, rubber, metal, (side * TRACK, y, AXLE_Z), segments=20, side=side)

for p in parts[1:]:
    s.apply_all(p)
jeep = s.assemble("Jeep", parts, tile=3.0)

# The explosive drum, upright in its cradle and strapped.
drum = s.lathe("Drum", [(0.0, 0.0), (0.24, 0.0), (0.255, 0.015), (0.255, 0.2), (0.262, 0.21), (0.255, 0.22),
                        (0.255, 0.47), (0.262, 0.48), (0.255, 0.49), (0.255, 0.685), (0.24, 0.7), (0.0, 0.7)], 16, drum_red)
s.cylindrical_uv(drum, 0.7, u_offset=-0.25)
s.transform(drum, location=(-0.33, 1.58, FLOOR + 0.06), rotation=(0, 0, 0))
drum = s.assemble("Drum", [drum], unwrap=False, smooth_angle=50)

c.empty("Gunspring", (0, GUN_Y, gun_z), parent=jeep)
c.export()
