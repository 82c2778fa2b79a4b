"""Level1.10, the final battle: the player holds a walled compound in a sandstorm while three
waves come at it, from the north first, then from the east, then from the west with a jeep."""

import kit
from kit import ammo_box, bunker, crate, rock, sandbags, wall
from kit import group, oval

# The final battle hits harder than the kit's defaults (per frame of fire at 60 fps).
PATROL_DAMAGE = 0.07
STATIC_DAMAGE = 0.045
TOWER_DAMAGE = 0.04


def compound():
    """Walls 32 m square round the centre, gates north, east and west, the south side shut."""
    h = 16.0
    walls = [
        wall("SouthWall", [0, 0, -h], length=32),
        wall("NorthWallW", [-10, 0, h], length=12), wall("NorthWallE", [10, 0, h], length=12),
        wall("WestWallS", [-h, 0, -10], length=12, yaw=90), wall("WestWallN", [-h, 0, 10], length=12, yaw=90),
        wall("EastWallS", [h, 0, -10], length=12, yaw=90), wall("EastWallN", [h, 0, 10], length=12, yaw=90),
    ]
    return group("Compound", walls)


def build():
    level = kit.Level(10, music="music3", ground="dune", ground_tag="Desert", ground_color=[1.0, 0.82, 0.62, 1],
                      wind=(6.0, 0, 2.0), bot_seconds=300, sky=dict(
                          zenith=[0.62, 0.42, 0.24], horizon=[0.9, 0.6, 0.34], belowHorizon=[0.55, 0.38, 0.24],
                          skyAmbient=[0.62, 0.47, 0.33], groundAmbient=[0.42, 0.31, 0.22],
                          fogColour=[0.84, 0.58, 0.34], fogDensity=0.006, sunDirection=[38, 120, 0],
                          sunColour=[1.0, 0.72, 0.45], sunIntensity=0.85))
    level.stage = "final"
    level.hint = "Final battle: hold the compound. Waves come from the north, then the east, then the west with a jeep."

    # The player's ground: the compound, a bunker to fall back on, ammunition for both guns.
    level.add(compound())
    level.add(bunker("Bunker", [0, 0, -9], sections=2))
    level.add(ammo_box("SniperAmmo1", [-3, 0, -3], weapon=1, amount=15),
              ammo_box("RifleAmmo1", [3, 0, -3], weapon=0, amount=60),
              ammo_box("SniperAmmo2", [-11, 0, 9], weapon=1, amount=10),
              ammo_box("SniperAmmo3", [11, 0, 9], weapon=1, amount=10))
    # Sandbags inside each gate and crates to shoot over.
    level.add(sandbags("GateBagsN", [0, 0, 12]), sandbags("GateBagsE", [12, 0, 0], yaw=90),
              sandbags("GateBagsW", [-12, 0, 0], yaw=90), sandbags("BagsNE", [9, 0, 12.5]),
              sandbags("BagsNW", [-9, 0, 12.5]))
    level.add(crate("Crate1", [6, 0, 4], heavy=True), crate("Crate2", [-6, 0, 5], yaw=20, heavy=True),
              crate("Crate3", [7, 0, -5], yaw=10, heavy=True), crate("Crate4", [-7, 0, -4], heavy=True))

    # Cover out in the open on each front, so the fighting is not all in the open.
    level.add(rock("RockN1", [-8, 0, 32], size=1.6), rock("RockN2", [12, 0, 40], size=1.8),
              rock("RockN3", [-2, 0, 52], size=1.5), sandbags("BagsN1", [10, 0, 50]),
              sandbags("BagsN2", [-14, 0, 46], yaw=15))
    level.add(rock("RockE1", [34, 0, -6], size=1.8), rock("RockE2", [46, 0, 10], size=1.6),
              sandbags("BagsE1", [52, 0, -6], yaw=90), rock("RockE3", [60, 0, 16], size=2.0))
    level.add(rock("RockW1", [-32, 0, 8], size=1.7), rock("RockW2", [-38, 0, -14], size=1.5),
              sandbags("BagsW1", [-42, 0, 18], yaw=80))

    # Routes of the soldiers: they walk towards the compound's gates.
    n1 = level.route("RouteN1", [[14, 0, 62], [6, 0, 44], [4, 0, 30]])
    n2 = level.route("RouteN2", [[-20, 0, 70], [-12, 0, 52], [-4, 0, 36]])
    e1 = level.route("RouteE1", [[70, 0, 8], [48, 0, 2], [30, 0, 2]])
    e2 = level.route("RouteE2", [[64, 0, -22], [44, 0, -14], [28, 0, -4]])
    e3 = level.route("RouteE3", [[40, 0, 20], [30, 0, 10], [24, 0, 0]])
    w1 = level.route("RouteW1", [[-66, 0, -20], [-44, 0, -8], [-28, 0, 0]])
    w2 = level.route("RouteW2", [[-62, 0, 26], [-40, 0, 12], [-26, 0, 4]])
    w3 = level.route("RouteW3", [[-36, 0, -30], [-30, 0, -12], [-24, 0, -4]])

    # Wave 1, from the north: a tower sniper over the dunes and three soldiers.
    level.wave(0)
    level.patrol_soldier("NorthPatrol1", n1, damage=PATROL_DAMAGE)
    level.patrol_soldier("NorthPatrol2", n2, damage=PATROL_DAMAGE)
    level.static_soldier("NorthGunner", [10, 0, 52], 180, damage=STATIC_DAMAGE)
    level.tower("NorthTower", [-24, 0, 78], soldier="NorthTowerSoldier", damage=TOWER_DAMAGE)

    # Wave 2, from the east.
    level.wave(1)
    level.patrol_soldier("EastPatrol1", e1, damage=PATROL_DAMAGE)
    level.patrol_soldier("EastPatrol2", e2, damage=PATROL_DAMAGE)
    level.wander_soldier("EastWanderer", [40, 0, 20], e3, radius=5, damage=PATROL_DAMAGE)
    level.static_soldier("EastGunner", [54, 0, -6], 270, damage=STATIC_DAMAGE)

    # Wave 3, from the west, with a jeep lapping the flats beyond the west gate; it halts
    # facing the gate for its gunner to fire.
    level.wave(2)
    level.patrol_soldier("WestPatrol1", w1, damage=PATROL_DAMAGE)
    level.patrol_soldier("WestPatrol2", w2, damage=PATROL_DAMAGE)
    level.wander_soldier("WestWanderer", [-36, 0, -30], w3, radius=5, damage=PATROL_DAMAGE)
    level.jeep("Vehicle", oval(-60, 0, 14, 20, points=8, start_deg=90), stops=[([-46, 1.5, 0], (3, 3, 8))])

    level.player([0, 0, -3], 0)
    return level
