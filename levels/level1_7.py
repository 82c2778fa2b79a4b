"""Level1.7 "Ruins": a shelled town under a dusty overcast sky. Broken walls and half walls of
plaster and rubble, two collapsed roofs lying as ramps onto what is left of an upper floor, a
rifleman at a window and a sniper on a ruined tower at the far end."""
import kit
from kit import group
from levels_b_pieces import broken_wall, ramp, rockets_here, window_wall

SKY = dict(zenith=[0.55, 0.53, 0.5], horizon=[0.78, 0.72, 0.62], belowHorizon=[0.45, 0.41, 0.36],
           skyAmbient=[0.5, 0.48, 0.45], groundAmbient=[0.34, 0.3, 0.26], fogColour=[0.72, 0.66, 0.56],
           fogDensity=0.012, sunDirection=[55, 150, 0], sunColour=[0.95, 0.88, 0.76], sunIntensity=0.6)

PLASTER = [0.86, 0.8, 0.7, 1]
SOOT = [0.6, 0.55, 0.5, 1]


def build():
    level = kit.Level(7, music="music3", ground="rubble", ground_tag="Concrete", ground_color=[0.85, 0.8, 0.72, 1],
                      wind=(2.5, 0, 1.0), bot_seconds=240, sky=SKY)
    level.stage = "ordinary"
    level.hint = "The ruins: move from wall to wall, mind the window and the tower at the far end"

    walls = []
    # A barricade across the road keeps the tower's sights off the start.
    walls += broken_wall("Barricade", [0, 0, -24], 7, 2.6, color=SOOT, gaps=[(-1.5, 0.5, 2.0), (1.8, 3, 1.9)])
    # The first street: broken house fronts on both sides, gaps to slip through.
    walls += broken_wall("FrontW", [-14, 0, 0], 16, 3.0, yaw=90, color=PLASTER, gaps=[(-3, -1, 0), (3, 4.5, 1.2)])
    walls += broken_wall("FrontE", [14, 0, 4], 18, 2.6, yaw=90, color=SOOT, gaps=[(-5, -3, 0), (2, 3.5, 0.9)])
    walls += broken_wall("HalfA", [-4, 0, 8], 6, 1.1, color=PLASTER)
    walls += broken_wall("HalfB", [6, 0, 16], 5, 1.2, yaw=20, material="rubble")
    # The square: a roofless block with a window facing the street, a collapsed house to its east.
    walls += window_wall("Window", [0, 0, 40], 10, color=PLASTER)
    walls += broken_wall("BlockW", [-5, 0, 44.5], 9, 2.8, yaw=90, color=PLASTER, gaps=[(1.5, 3, 0)])
    walls += broken_wall("BlockE", [5, 0, 44.5], 9, 2.0, yaw=90, color=SOOT)
    walls += broken_wall("BlockN", [0, 0, 49], 10, 1.6, color=SOOT, gaps=[(-1, 1, 0)])
    walls += broken_wall("HalfC", [-12, 0, 30], 5, 1.1, yaw=-30, material="rubble")
    walls += broken_wall("HalfD", [16, 0, 30], 6, 1.2, yaw=40, material="rubble")
    # The collapsed house: two walls standing, an upper floor still on them, its roof fallen
    # as a ramp from the street onto that floor.
    walls += broken_wall("HouseS", [22, 0, 44], 8, 2.4, color=PLASTER, gaps=[(-1, 1, 0)])
    walls += broken_wall("HouseE", [26, 0, 49], 10, 2.4, yaw=90, color=PLASTER)
    walls.append(kit.box("UpperFloor", [22, 2.55, 49], [8, 0.3, 10], "concrete", color=SOOT))
    walls.append(ramp("FallenRoof", [22, 35.4], 2.7, 9, yaw=0, width=3, color=SOOT))
    # The back street and the ruined tower's yard.
    walls += broken_wall("BackW", [-20, 0, 62], 14, 3.2, yaw=90, color=SOOT, gaps=[(-2, 0, 0)])
    walls += broken_wall("BackN", [-4, 0, 72], 16, 2.2, color=PLASTER, gaps=[(2, 4, 0), (-6, -4, 1.0)])
    # A second roof slid off its house and leans on the stump of a wall.
    walls.append(ramp("FallenRoof2", [-14, 52], 2.2, 8, yaw=90, width=3, color=PLASTER))
    walls.append(kit.box("RoofStump", [-6, 1.05, 52], [0.4, 2.1, 3.4], "rubble"))
    level.add(group("Ruins", walls))

    # Rubble heaps to crouch behind.
    level.add(group("Rubble", [kit.rock("Heap1", [-6, 0, -12], 1.6), kit.rock("Heap2", [5, 0, -4], 1.3),
                               kit.rock("Heap3", [-9, 0, 22], 1.5), kit.rock("Heap4", [9, 0, 27], 1.8),
                               kit.rock("Heap5", [12, 0, 58], 1.4), kit.rock("Heap6", [-14, 0, 68], 1.2)]))
    level.add(kit.crate("Crate1", [3, 0, 9], heavy=True), kit.crate("Crate2", [-10, 0, 40], 25, heavy=True))

    level.add(kit.ammo_box("RifleAmmo", [-3, 0, -16], weapon=0, amount=60))
    level.add(kit.ammo_box("SniperAmmo", [-2, 0, 10], weapon=1, amount=10))
    level.add(kit.ammo_box("SquareAmmo", [-11, 0, 37], weapon=0, amount=60))
    rockets_here(level, "RocketsInSquare", [-11, 0, 35])

    # Wanderers in the first street and the square, patrols across the back, the window
    # rifleman, and one on the collapsed house's floor.
    level.wander_soldier("Wanderer1", [-6, 0, 18], level.route("StreetRoute", [[-6, 18], [8, 22], [2, 30]]), radius=5)
    level.wander_soldier("Wanderer2", [10, 0, 36], level.route("SquareRoute", [[10, 36], [-10, 34], [2, 30]]), radius=5)
    level.patrol_soldier("BackPatrol1", level.route("BackRoute1", [[-14, 58], [4, 60], [10, 68], [-10, 66]]))
    level.patrol_soldier("BackPatrol2", level.route("BackRoute2", [[14, 62], [24, 66], [20, 74], [8, 72]]))
    level.static_soldier("WindowRifleman", [0, 0, 41.2], 180)
    level.static_soldier("FloorRifleman", [21, 2.7, 51], 200)
    level.tower("RuinTower", [-2, 0, 82])

    level.player([0, 0, -34], 0)
    return level
