"""The assault rifle, about 0.9 m: fixed stock, receiver with a top rail and rear sight, curved
magazine, pistol grip, ribbed handguard, barrel with a front sight and a slotted flash hider, and a
suppressor ("Silencer") the game shows or hides. Origin at the pistol grip; the barrel points to -Y.
Empties: "Muzzle" (flash hider tip), "ShellPort" (the ejection port, right side), and
"SilencedMuzzle" (the suppressor's tip, a child of "Silencer")."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import common as c  # noqa: E402
import shapes as s  # noqa: E402

c.reset()

BORE_Z = 0.085  # bore axis height above the grip point
FLASH_TIP = -0.575

metal = c.material("RifleMetal", (1, 1, 1), roughness=0.4, metallic=0.8,
                   image=c.painted_image("rifle_metal", 256, s.metal_paint()))
# Tan furniture reads against the dark steel at phone size and suits the desert.
furniture = c.material("RifleFurniture", (1, 1, 1), roughness=0.7,
                       image=c.painted_image("rifle_polymer", 128, s.metal_paint((0.5, 0.42, 0.3), wear=0.1, seed=5)))
dark = c.material("RifleBlack", (0.05, 0.05, 0.05), roughness=0.55, metallic=0.2)

parts = []

# Receiver: upper and lower in one side outline, the magazine well dropping under it.
receiver = s.extrude("Receiver", [
    (0.09, 0.045), (0.09, 0.118), (-0.02, 0.118), (-0.215, 0.112), (-0.215, 0.06),
    (-0.11, 0.058), (-0.105, 0.02), (-0.055, 0.02), (-0.05, 0.045), (-0.01, 0.04), (0.03, 0.04),
], 0.05, metal)
parts.append(s.modifiers(receiver, bevel=0.004))
# Picatinny rail on top: a flat bar whose cross slots are an array of notches.
parts.append(s.modifiers(s.box_at("Rail", (-0.012, -0.2, 0.118), (0.012, 0.07, 0.128), metal), bevel=0.002))
parts.append(s.modifiers(s.box_at("RailTooth", (-0.013, -0.19, 0.128), (0.013, -0.176, 0.134), metal), array=(9, (0, 0.028, 0))))
# Rear sight: a folding aperture on the rail.
parts.append(s.extrude("RearSight", [(0.05, 0.128), (0.03, 0.128), (0.034, 0.16), (0.046, 0.16)], 0.024, dark))
parts.append(s.tube("Aperture", 0.007, 0.006, dark, axis="-Y", start=(0, 0.043, 0.155), segments=8, inner=0.003))
# Charging handle behind the rail and the bolt catch.
parts.append(s.box_at("ChargingHandle", (-0.02, 0.09, 0.1), (0.02, 0.105, 0.112), dark))
# Ejection port cover, right side, where the empties fly from.
parts.append(s.box_at("PortCover", (0.025, -0.075, 0.078), (0.029, -0.025, 0.1), dark))
parts.append(s.box_at("ForwardAssist", (0.02, 0.02, 0.085), (0.034, 0.045, 0.1), metal))

# Pistol grip, raked back, where the right hand (and the origin) sits.
grip = s.extrude("Grip", [
    (0.03, 0.042), (-0.01, 0.042), (-0.0, 0.0), (0.012, -0.05), (0.02, -0.075),
    (0.055, -0.078), (0.06, -0.06), (0.045, 0.0), (0.05, 0.03),
], 0.032, furniture)
parts.append(s.modifiers(grip, bevel=0.006, segments=2))
# Trigger guard and trigger.
parts.append(s.sweep("TriggerGuard", [(0, -0.012, 0.04), (0, -0.015, 0.012), (0, -0.04, 0.008), (0, -0.06, 0.012), (0, -0.058, 0.025)], 0.004, metal, sides=6))
parts.append(s.extrude("Trigger", [(-0.03, 0.04), (-0.025, 0.04), (-0.03, 0.02), (-0.036, 0.016)], 0.006, dark))

# Curved 30-round magazine: a bent band, narrower at the bottom, ribbed at the floorplate.
centre = []
for k in range(7):
    t = k / 6
    a = math.radians(36 * t)
    # An arc bending forward, as a 7.62 magazine does.
    centre.append((-0.08 - 0.32 * (1 - math.cos(a)), 0.03 - 0.32 * math.sin(a)))
mag = s.extrude("Magazine", s.band_outline(centre, [0.03, 0.03, 0.029, 0.028, 0.027, 0.027, 0.026]), 0.028, dark)
parts.append(s.modifiers(mag, bevel=0.003))
floor = centre[-1]
parts.append(s.modifiers(s.box_at("Floorplate", (-0.017, floor[0] - 0.034, floor[1] - 0.012), (0.017, floor[0] + 0.03, floor[1] + 0.004), dark), bevel=0.003))

# Stock: a fixed buttstock, cheek rest on top, rubber butt pad at the back.
stock = s.extrude("Stock", [
    (0.085, 0.05), (0.085, 0.112), (0.15, 0.112), (0.31, 0.11), (0.33, 0.11), (0.33, -0.04),
    (0.3, -0.04), (0.2, 0.02), (0.13, 0.05),
], 0.042, furniture)
parts.append(s.modifiers(stock, bevel=0.008, segments=2))
parts.append(s.modifiers(s.box_at("ButtPad", (-0.022, 0.33, -0.045), (0.022, 0.345, 0.114), dark), bevel=0.004))
parts.append(s.sweep("SlingLoop", s.ring_points((0, 0.27, -0.005), 0.012, 6, "X", 180, 360), 0.003, metal, sides=4))

# Handguard: an octagonal sleeve with lengthwise ribs for grip.
hg = s.lathe("Handguard", [(0.024, 0), (0.027, 0.01), (0.027, 0.2), (0.024, 0.21)], 8, furniture,
             axis="-Y", location=(0, -0.215, BORE_Z), phase=0.5)
parts.append(s.modifiers(hg, bevel=0.002))
for k in range(3):
    z = BORE_Z - 0.012 + k * 0.012
    for x in (-0.027, 0.027):
        parts.append(s.box_at("HandguardRib", (x - 0.002, -0.41, z - 0.002), (x + 0.002, -0.235, z + 0.002), dark))

# Barrel, gas block with the front sight tower, and the flash hider.
parts.append(s.lathe("Barrel", [(0.012, 0), (0.0095, 0.02), (0.0085, 0.31), (0.0085, 0.33)], 12, metal,
                     axis="-Y", location=(0, -0.215, BORE_Z)))
parts.append(s.modifiers(s.box_at("GasBlock", (-0.014, -0.47, BORE_Z - 0.014), (0.014, -0.445, BORE_Z + 0.016), metal), bevel=0.003))
parts.append(s.extrude("FrontSight", [(-0.47, BORE_Z + 0.016), (-0.445, BORE_Z + 0.016), (-0.452, BORE_Z + 0.07), (-0.463, BORE_Z + 0.07)], 0.012, metal))
parts.append(s.box_at("SightPost", (-0.002, -0.46, BORE_Z + 0.07), (0.002, -0.456, BORE_Z + 0.082), dark))
parts.append(s.lathe("FlashHider", [(0.0, 0.0), (0.012, 0.0), (0.012, 0.006), (0.0105, 0.008), (0.0105, 0.048), (0.012, 0.05), (0.012, 0.055), (0.006, 0.055), (0.006, 0.05)],
                     12, dark, axis="-Y", location=(0, -0.52, BORE_Z), cap=False))
# Prong slots read as dark bars around the hider.
for k in range(6):
    a = math.radians(30 + 60 * k)
    x, z = 0.0112 * math.cos(a), BORE_Z + 0.0112 * math.sin(a)
    parts.append(s.box_at("HiderSlot", (x - 0.0015, -0.567, z - 0.0015), (x + 0.0015, -0.532, z + 0.0015), metal))

rifle = s.assemble("Rifle", parts)

# Suppressor over the flash hider, its own object so the game can switch it.
supp = s.lathe("Silencer", [(0.0, -0.01), (0.013, -0.01), (0.017, 0.0), (0.019, 0.012), (0.019, 0.2), (0.017, 0.21), (0.009, 0.215), (0.005, 0.215), (0.005, 0.205), (0.0, 0.205)],
               16, dark, axis="-Y", location=(0, FLASH_TIP + 0.01, BORE_Z), cap=False)
s.modifiers(supp)
supp = s.assemble("Silencer", [supp], smooth_angle=40)

c.empty("Muzzle", (0, FLASH_TIP, BORE_Z), parent=rifle)
c.empty("ShellPort", (0.03, -0.05, 0.09), parent=rifle)
c.empty("SilencedMuzzle", (0, FLASH_TIP - 0.205, BORE_Z), parent=supp)
# The origin in the middle of the pistol grip, where the right hand's palm closes.
s.recentre((0, -0.025, 0.02))
c.export()
