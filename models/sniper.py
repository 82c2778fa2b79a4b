"""The bolt-action sniper rifle, about 1.25 m: walnut stock with a pistol grip and cheek comb,
round receiver, long tapered barrel with a muzzle brake, a scope on two rings, the bolt handle
on the right and a bipod folded forward under the fore-end. Origin at the grip; the barrel points
to -Y. Empties: "Muzzle", "ShellPort" (the open bolt's port) and "ScopeEye" (the eyepiece, where
the camera sits when scoped in)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

BORE_Z = 0.07
SCOPE_Z = BORE_Z + 0.058
MUZZLE_Y = -0.905

wood = c.material("SniperWood", (1, 1, 1), roughness=0.8,
                  image=c.painted_image("sniper_wood", 256, s.wood_paint()))
metal = c.material("SniperMetal", (1, 1, 1), roughness=0.4, metallic=0.8,
                   image=c.painted_image("sniper_metal", 128, s.metal_paint((0.12, 0.12, 0.13), seed=4)))
black = c.material("SniperBlack", (0.04, 0.04, 0.045), roughness=0.5, metallic=0.3)

parts = []

# Stock in one side outline: butt, comb, pistol grip, then the long fore-end under the barrel.
stock = s.extrude("Stock", [
    (0.36, -0.11), (0.36, 0.075), (0.3, 0.085), (0.14, 0.085), (0.1, 0.055), (0.06, 0.05),
    (-0.06, 0.055), (-0.45, 0.058), (-0.47, 0.04), (-0.45, 0.02), (-0.06, 0.015), (-0.02, 0.015),
    (0.0, -0.02), (0.005, -0.07), (0.05, -0.075), (0.06, -0.03), (0.08, 0.0), (0.16, -0.02),
], 0.046, wood)
s.modifiers(stock, bevel=0.012, segments=2, angle=30)
parts.append(stock)
parts.append(s.modifiers(s.box_at("ButtPad", (-0.024, 0.36, -0.115), (0.024, 0.38, 0.08), black), bevel=0.005))

# Receiver and bolt: a round action on the stock, the bolt handle turned down on the right.
parts.append(s.lathe("Receiver", [(0.0, 0.0), (0.014, 0.0), (0.017, 0.01), (0.017, 0.23), (0.015, 0.24), (0.0, 0.24)], 12, metal,
                     axis="-Y", location=(0, 0.06, BORE_Z)))
parts.append(s.tube("BoltShroud", 0.012, 0.04, metal, axis="Y", start=(0, 0.06, BORE_Z), segments=10))
parts.append(s.sweep("BoltHandle", [(0.015, 0.03, BORE_Z), (0.04, 0.035, BORE_Z - 0.008), (0.06, 0.045, BORE_Z - 0.03)], 0.0045, metal, sides=6))
# The knob is lathed rather than a primitive sphere: the primitive's normals came out a bit
# different from run to run, and every export must be byte for byte the same.
parts.append(s.lathe("BoltKnob", [(0.011 * math.sin(math.pi * k / 6), -0.011 * math.cos(math.pi * k / 6)) for k in range(7)], 8, metal,
                     axis="X", location=(0.062, 0.046, BORE_Z - 0.035)))
# Trigger guard, trigger and the box magazine under the action.
parts.append(s.sweep("TriggerGuard", [(0, 0.012, 0.016), (0, 0.004, -0.005), (0, -0.03, -0.006), (0, -0.05, 0.015)], 0.004, metal, sides=6))
parts.append(s.extrude("Trigger", [(-0.012, 0.016), (-0.007, 0.016), (-0.012, -0.002), (-0.017, -0.002)], 0.006, black))
parts.append(s.modifiers(s.box_at("Magazine", (-0.016, -0.12, -0.012), (0.016, -0.06, 0.02), black), bevel=0.003))

# Barrel: heavy and tapered, a muzzle brake with side ports at the end.
parts.append(s.lathe("Barrel", [(0.0125, 0), (0.0125, 0.05), (0.0095, 0.66), (0.0095, 0.68)], 12, metal,
                     axis="-Y", location=(0, -0.18, BORE_Z), cap=False))
parts.append(s.lathe("MuzzleBrake", [(0.0, 0.0), (0.014, 0.0), (0.014, 0.045), (0.006, 0.045), (0.0, 0.04)], 12, black,
                     axis="-Y", location=(0, MUZZLE_Y + 0.045, BORE_Z)))
for x in (-0.0135, 0.0135):
    for k in range(2):
        y = MUZZLE_Y + 0.01 + k * 0.016
        parts.append(s.box_at("BrakePort", (x - 0.002, y, BORE_Z - 0.006), (x + 0.002, y + 0.01, BORE_Z + 0.006), metal))

# Scope: eyepiece bell, main tube, turrets, objective bell, on two rings.
parts.append(s.lathe("Scope", [
    (0.0, 0.1), (0.016, 0.1), (0.019, 0.085), (0.019, 0.055), (0.0135, 0.035), (0.0135, -0.12),
    (0.017, -0.15), (0.017, -0.17), (0.024, -0.2), (0.024, -0.26), (0.0, -0.262),
], 16, metal, axis="Y", location=(0, 0.0, SCOPE_Z)))
parts.append(s.tube("Elevation", 0.011, 0.022, black, axis="Z", start=(0, -0.045, SCOPE_Z + 0.01), segments=10))
parts.append(s.tube("Windage", 0.011, 0.022, black, axis="X", start=(0.01, -0.045, SCOPE_Z), segments=10))
parts.append(s.tube("Parallax", 0.008, 0.016, black, axis="X", start=(-0.042, -0.045, SCOPE_Z), segments=8))
for y in (0.015, -0.105):
    parts.append(s.tube("Ring", 0.0165, 0.014, black, axis="-Y", start=(0, y + 0.007, SCOPE_Z), segments=12, inner=0.0136))
    parts.append(s.box_at("RingBase", (-0.008, y - 0.007, BORE_Z + 0.012), (0.008, y + 0.007, SCOPE_Z - 0.015), black))
parts.append(s.box_at("ScopeBase", (-0.01, 0.04, BORE_Z + 0.012), (0.01, -0.14, BORE_Z + 0.02), black))
# Lenses: black discs just inside each end.
parts.append(s.tube("Eyepiece", 0.0165, 0.002, black, axis="Y", start=(0, 0.099, SCOPE_Z), segments=12))
parts.append(s.tube("Objective", 0.022, 0.002, black, axis="-Y", start=(0, -0.26, SCOPE_Z), segments=12))

# Bipod, folded forward: clamp under the fore-end and two legs lying along the barrel.
parts.append(s.modifiers(s.box_at("BipodClamp", (-0.02, -0.43, 0.0), (0.02, -0.39, 0.022), black), bevel=0.003))
for x in (-0.012, 0.012):
    parts.append(s.sweep("BipodLeg", [(x, -0.41, 0.006), (x * 1.4, -0.52, 0.01), (x * 1.6, -0.64, 0.018)], 0.0055, black, sides=6))
    parts.append(s.sweep("BipodFoot", [(x * 1.6, -0.64, 0.018), (x * 1.6, -0.66, 0.02)], 0.008, black, sides=6))
parts.append(s.sweep("SlingSwivel", s.ring_points((0, 0.28, -0.08), 0.01, 6, "X", 180, 360), 0.0025, metal, sides=4))

sniper = s.assemble("Sniper", parts)

c.empty("Muzzle", (0, MUZZLE_Y, BORE_Z), parent=sniper)
c.empty("ShellPort", (0.02, -0.02, BORE_Z + 0.005), parent=sniper)
c.empty("ScopeEye", (0, 0.1, SCOPE_Z), parent=sniper)
# The origin in the middle of the pistol grip, where the right hand's palm closes.
s.recentre((0, -0.03, 0.04))
c.export()
