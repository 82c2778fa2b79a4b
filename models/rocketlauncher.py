"""The shoulder-fired rocket launcher, about 1.3 m with its rocket: a steel tube with a flared
venturi at the back, a ribbed heat guard where the cheek rests, a pistol grip and trigger, a
front grip, an optical sight on the left, and the rocket's warhead standing out of the front.
Origin at the pistol grip; the tube points to -Y. The rocket head is its own object, "Rocket", so
the game can hide it once fired and show it again when reloaded. Empties: "Muzzle" (the tube's
front, where the rocket leaves) and "Backblast" (the venturi, for the exhaust flash)."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

AXIS_Z = 0.1
FRONT = -0.5
BACK = 0.45

body = c.material("LauncherBody", (1, 1, 1), roughness=0.6, metallic=0.4,
                  image=c.painted_image("launcher_body", 256, s.metal_paint((0.33, 0.34, 0.22), wear=0.35, seed=8)))
steel = c.material("LauncherSteel", (1, 1, 1), roughness=0.4, metallic=0.8,
                   image=c.painted_image("launcher_steel", 128, s.metal_paint((0.13, 0.13, 0.14), seed=9)))
warhead = c.material("RocketWarhead", (1, 1, 1), roughness=0.5, metallic=0.5,
                     image=c.painted_image("rocket_warhead", 128, s.metal_paint((0.4, 0.42, 0.3), wear=0.2, seed=10)))

parts = []
# The tube: open both ends (a bore you can see into), thicker rings at the muzzle and the back.
parts.append(s.tube("Tube", 0.042, BACK - FRONT, body, axis="Y", start=(0, FRONT, AXIS_Z), segments=16, inner=0.036))
parts.append(s.tube("MuzzleRing", 0.047, 0.04, steel, axis="Y", start=(0, FRONT, AXIS_Z), segments=16, inner=0.04))
# Venturi: the flared exhaust cone at the back.
parts.append(s.lathe("Venturi", [(0.038, 0.0), (0.046, 0.0), (0.062, 0.12), (0.066, 0.14), (0.058, 0.14), (0.04, 0.02)], 16, steel,
                     axis="Y", location=(0, BACK, AXIS_Z), cap=False))
# Heat guard: ribbed sleeve in the middle, where the cheek rests and the hand does not burn.
parts.append(s.lathe("HeatGuard", [(0.046, 0.0), (0.05, 0.01), (0.05, 0.29), (0.046, 0.3)], 16, body,
                     axis="Y", location=(0, -0.22, AXIS_Z), cap=False))
for k in range(5):
    parts.append(s.tube("GuardRib", 0.052, 0.012, steel, axis="Y", start=(0, -0.19 + k * 0.06, AXIS_Z), segments=16))
# Shoulder pad under the back half.
parts.append(s.modifiers(s.box_at("ShoulderPad", (-0.03, 0.15, AXIS_Z - 0.075), (0.03, 0.38, AXIS_Z - 0.03), steel), bevel=0.01, segments=2))

# Pistol grip with trigger and guard, where the origin sits.
grip = s.extrude("Grip", [(0.035, 0.06), (-0.02, 0.06), (-0.012, 0.0), (0.0, -0.06), (0.04, -0.065), (0.035, 0.0), (0.045, 0.045)], 0.03, steel)
parts.append(s.modifiers(grip, bevel=0.006, segments=2))
parts.append(s.box_at("GripMount", (-0.02, -0.06, 0.05), (0.02, 0.06, 0.062), steel))
parts.append(s.sweep("TriggerGuard", [(0, -0.018, 0.055), (0, -0.022, 0.02), (0, -0.05, 0.015), (0, -0.07, 0.025), (0, -0.07, 0.055)], 0.004, steel, sides=6))
parts.append(s.extrude("Trigger", [(-0.03, 0.055), (-0.025, 0.055), (-0.032, 0.03), (-0.038, 0.028)], 0.006, steel))
# Front grip, straight down, for the left hand.
parts.append(s.modifiers(s.extrude("FrontGrip", [(-0.27, 0.06), (-0.32, 0.06), (-0.315, -0.04), (-0.275, -0.04)], 0.03, steel), bevel=0.006, segments=2))

# Optical sight on the left: bracket, body, rubber eyecup at the back.
parts.append(s.box_at("SightBracket", (-0.075, -0.16, AXIS_Z + 0.005), (-0.035, -0.1, AXIS_Z + 0.02), steel))
parts.append(s.modifiers(s.box_at("SightBody", (-0.1, -0.2, AXIS_Z + 0.02), (-0.06, -0.06, AXIS_Z + 0.075), steel), bevel=0.006, segments=2))
parts.append(s.lathe("Eyecup", [(0.014, 0.0), (0.018, 0.03), (0.02, 0.045), (0.0, 0.045)], 10, steel, axis="Y", location=(-0.08, -0.06, AXIS_Z + 0.048)))
parts.append(s.tube("SightLens", 0.015, 0.02, steel, axis="-Y", start=(-0.08, -0.2, AXIS_Z + 0.048), segments=10))
# Flip-up iron sight on top, for a quick shot.
parts.append(s.extrude("IronSight", [(-0.43, AXIS_Z + 0.04), (-0.4, AXIS_Z + 0.04), (-0.41, AXIS_Z + 0.08), (-0.42, AXIS_Z + 0.08)], 0.01, steel))
parts.append(s.sweep("Sling", [(0.03, -0.4, AXIS_Z - 0.02), (0.05, -0.4, AXIS_Z - 0.045), (0.05, 0.3, AXIS_Z - 0.05), (0.03, 0.3, AXIS_Z - 0.03)], 0.004, steel, sides=4))

launcher = s.assemble("RocketLauncher", parts)

# The rocket head: a bulbous shaped-charge warhead with a fuse probe, and its stub in the tube.
rocket = [s.lathe("Warhead", [
    (0.0, 0.0), (0.034, 0.0), (0.034, 0.04), (0.05, 0.08), (0.054, 0.12), (0.05, 0.17), (0.03, 0.24),
    (0.012, 0.27), (0.007, 0.27), (0.007, 0.31), (0.0, 0.312),
], 16, warhead, axis="-Y", location=(0, FRONT + 0.03, AXIS_Z))]
# The steel band where the fuse screws into the charge.
rocket.append(s.tube("FuseBand", 0.0515, 0.012, steel, axis="-Y", start=(0, FRONT - 0.08, AXIS_Z), segments=16))
rocket = s.assemble("Rocket", rocket, smooth_angle=50)

c.empty("Muzzle", (0, FRONT, AXIS_Z), parent=launcher)
c.empty("Backblast", (0, BACK + 0.14, AXIS_Z), parent=launcher)
# The origin in the middle of the pistol grip, where the right hand's palm closes.
s.recentre((0, -0.015, 0.02))
c.export()
