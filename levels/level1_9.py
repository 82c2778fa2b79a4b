"""Level1.9 "Mountain pass" (a tank stage): a narrow pass between cliffs in cold grey light and
fog. Riflemen hold ledges on both sides (ramps of fallen scree lead up to them), a patrol walks
the pass, and at the far end the pass opens into a bowl where two tanks circle under a tower."""
import kit
from kit import group
from levels_b_pieces import ramp, rockets_here

SKY = dict(zenith=[0.42, 0.45, 0.5], horizon=[0.66, 0.68, 0.7], belowHorizon=[0.4, 0.41, 0.43],
           skyAmbient=[0.44, 0.46, 0.5], groundAmbient=[0.3, 0.31, 0.33], fogColour=[0.64, 0.66, 0.69],
           fogDensity=0.009, sunDirection=[28, 160, 0], sunColour=[0.78, 0.82, 0.9], sunIntensity=0.5)

CLIFF = [0.52, 0.52, 0.55, 1]
SCREE = [0.6, 0.58, 0.56, 1]


def cliff(name, x0, x1, z0, z1, height):
    return kit.box(name, [(x0 + x1) / 2, height / 2, (z0 + z1) / 2], [x1 - x0, height, z1 - z0], "rubble",
                   color=CLIFF)


def build():
    level = kit.Level(9, music="music2", ground="dirt", ground_tag="Desert", ground_color=[0.72, 0.73, 0.76, 1],
                      wind=(4.0, 0, -1.5), bot_seconds=270, sky=SKY)
    level.stage = "tank"
    level.hint = "The pass: take the ledges one by one, then stop both tanks in the bowl at the far end"

    rock = [
        # The pass: cliffs 24 m apart, their tops ragged.
        cliff("WestA", -22, -12, -75, -40, 8), cliff("WestB", -22, -12, -40, -10, 10),
        cliff("WestC", -22, -12, -10, 15, 9), cliff("WestD", -22, -12, 15, 40, 11),
        cliff("EastA", 12, 22, -75, -40, 9), cliff("EastB", 12, 22, -40, -10, 8),
        cliff("EastC", 12, 22, -10, 15, 11), cliff("EastD", 12, 22, 15, 40, 10),
        # The bowl at the far end.
        cliff("BowlSW", -44, -12, 35, 40, 9), cliff("BowlSE", 12, 44, 35, 40, 9),
        cliff("BowlW", -44, -34, 40, 95, 12), cliff("BowlE", 34, 44, 40, 95, 12),
        cliff("BowlN", -44, 44, 90, 100, 14),
        # Ledges along the cliffs, each reached by a scree ramp from the pass floor.
        kit.box("LedgeW", [-9.5, 1.5, 12.25], [5, 3, 15.5], "concrete", color=CLIFF),
        ramp("ScreeW", [-9.5, -4], 3, 9, yaw=0, width=3, material="rubble", color=SCREE),
        kit.box("LedgeE", [9.5, 1.5, 30.25], [5, 3, 15.5], "concrete", color=CLIFF),
        ramp("ScreeE", [9.5, 14], 3, 9, yaw=0, width=3, material="rubble", color=SCREE),
    ]
    level.add(group("Cliffs", rock))
    level.add(group("Boulders", [
        kit.rock("Boulder", [-1.4, 0, -47], 3.0, yaw=15), kit.rock("Boulder2", [1.9, 0, -47.6], 2.6, yaw=-35),
        kit.rock("Rock1", [-6, 0, -32], 2.2), kit.rock("Rock2", [6, 0, -20], 1.8), kit.rock("Rock3", [-3, 0, -6], 1.6),
        kit.rock("Rock4", [4, 0, 6], 2.0), kit.rock("Rock5", [-5, 0, 22], 1.8), kit.rock("Rock6", [2, 0, 36], 2.2),
        kit.rock("Rock7", [-28, 0, 46], 2.4), kit.rock("Rock8", [28, 0, 46], 2.4), kit.rock("Rock9", [0, 0, 56], 1.8)]))

    level.add(kit.ammo_box("RifleAmmo", [-3, 0, -52], weapon=0, amount=60))
    level.add(kit.ammo_box("SniperAmmo", [-7, 0, -34], weapon=1, amount=10))
    level.add(kit.ammo_box("LedgeAmmo", [-10, 3, 17], weapon=1, amount=10))
    # Rockets for the tanks: at the last boulder before the bowl, and on the east ledge.
    rockets_here(level, "RocketsAtBowl", [3, 0, 33])
    rockets_here(level, "RocketsOnLedge", [10, 3, 35])

    level.static_soldier("LedgeRiflemanW", [-10, 3, 14], 170)
    level.static_soldier("LedgeRiflemanE", [10, 3, 32], 190)
    level.patrol_soldier("PassPatrol", level.route("PassRoute", [[-6, 0], [5, 12], [-4, 28], [4, -10]]))
    level.wander_soldier("BowlGuard", [0, 0, 48], level.route("BowlRoute", [[0, 48], [-10, 45], [10, 45]]), radius=3)
    level.patrol_soldier("BowlPatrol", level.route("BowlPatrolRoute", [[-24, 84], [-6, 84], [6, 84], [24, 84]]))
    level.tower("BowlTower", [0, 0, 78])

    # Two tanks on short laps either side of the bowl.
    for name, cx in (("TankWest", -15), ("TankEast", 15)):
        level.tank(name, [[cx, 53], [cx + 6.4, 55.6], [cx + 9, 62], [cx + 6.4, 68.4], [cx, 71], [cx - 6.4, 68.4],
                          [cx - 9, 62], [cx - 6.4, 55.6]], start=0 if cx < 0 else 4)

    level.player([0, 0, -56], 0)
    return level
