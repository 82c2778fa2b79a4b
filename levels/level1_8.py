"""Level1.8 "Tank column" (a tank stage): a road up an open valley in hard afternoon sun. A tank
laps the road with soldiers walking beside it, a jeep runs its own loop on the east verge, and
burnt-out cars and rocks give cover on the way up."""
import kit
from kit import group
from levels_b_pieces import rockets_here, wreck

SKY = dict(zenith=[0.22, 0.42, 0.78], horizon=[0.78, 0.76, 0.68], belowHorizon=[0.5, 0.44, 0.36],
           skyAmbient=[0.42, 0.45, 0.5], groundAmbient=[0.36, 0.3, 0.22], fogColour=[0.8, 0.76, 0.66],
           fogDensity=0.002, sunDirection=[32, 235, 0], sunColour=[1.0, 0.88, 0.68], sunIntensity=1.35)

ROAD_X = -6  # the road runs up the valley (along z) here


def build():
    level = kit.Level(8, music="music1", ground="grass", ground_tag="Desert", ground_color=[0.92, 0.86, 0.62, 1],
                      wind=(3.0, 0, 1.2), bot_seconds=270, sky=SKY)
    level.stage = "tank"
    level.hint = "Tank column: stop the tank and the jeep, drop the escort - keep the wrecks between you and them"
    # A valley: the flat floor runs 80 m across and 200 m along the road, hills either side.
    level.head[2]["scale"] = [160, 16, 400]
    level.head[3]["components"][0]["size"] = [140, 50, 360]

    road = [0.5, 0.5, 0.52, 1]
    level.add(group("Road", [kit.box("Asphalt", [ROAD_X, 0.02, 5], [8, 0.04, 190], "asphalt", color=road, collide=False),
                             kit.box("Verge", [ROAD_X, 0.015, 5], [11, 0.03, 190], "dirt", collide=False)]))

    level.add(group("Wrecks", [wreck("RoadBlockWreck", [-4, 0, -51], 90), wreck("Wreck1", [-9, 0, -32], 20), wreck("Wreck2", [2, 0, -16], -35),
                               wreck("Wreck3", [-14, 0, -2], 80), wreck("Wreck4", [8, 0, 6], 10)]))
    level.add(group("Rocks", [kit.rock("Rock1", [10, 0, -36], 2.0), kit.rock("Rock2", [-20, 0, -20], 1.8),
                              kit.rock("Rock3", [16, 0, -6], 1.6), kit.rock("Rock4", [-26, 0, 10], 2.2),
                              kit.rock("Rock5", [14, 0, 24], 1.4), kit.rock("Rock6", [-28, 0, 48], 2.4),
                              kit.rock("Rock7", [12, 0, 70], 2.0), kit.rock("Rock8", [-30, 0, -44], 2.6)]))
    level.add(kit.sandbags("Bags1", [-4, 0, -44]), kit.sandbags("Bags2", [6, 0, -26], 20))

    level.add(kit.ammo_box("RifleAmmo", [-3, 0, -50], weapon=0, amount=60))
    level.add(kit.ammo_box("SniperAmmo", [-7, 0, -34], weapon=1, amount=10))
    level.add(kit.ammo_box("SniperAmmo2", [10, 0, 4], weapon=1, amount=10))
    # Rockets for the tank: behind the first wreck and the last one before the tank's loop.
    rockets_here(level, "RocketsAtWreck1", [-10, 0, -35])
    rockets_here(level, "RocketsAtWreck4", [9, 0, 3])

    # The tank laps the road; its escort walks the verges beside it.
    x = ROAD_X
    level.tank("Tank", [[x, 14], [x + 10, 22], [x + 12, 45], [x + 10, 70], [x, 80], [x - 10, 70], [x - 12, 45],
                        [x - 10, 22]], start=0)
    level.patrol_soldier("EscortWest", level.route("EscortRouteW", [[x - 19, 20], [x - 19, 52], [x - 17, 78]]))
    level.patrol_soldier("EscortEast", level.route("EscortRouteE", [[x + 18, 74], [x + 18, 44], [x + 17, 18]]))
    level.wander_soldier("Spotter", [x, 0, 46], level.route("SpotterRoute", [[x, 46], [x + 4, 36], [x - 4, 56]]),
                         radius=3)
    level.static_soldier("RockRifleman", [-32, 0, 50], 160)
    level.patrol_soldier("JeepGuard", level.route("JeepGuardRoute", [[30, 70], [42, 62], [24, 66]]))

    # The jeep runs a loop of its own on the east verge and halts at its south end, broadside
    # to the road, where a sniper shot finds its drum.
    level.jeep("Vehicle", [[28, 10], [34, 14], [36, 30], [34, 50], [28, 56], [22, 50], [20, 30], [22, 14]],
               stops=[([28, 1.5, 10], (6, 3, 4))], start=2)

    level.player([-4, 0, -56], 0)
    return level
