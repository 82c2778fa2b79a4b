"""Level1.3 "Road checkpoint": a dual road across the valley with a sandbagged checkpoint in the
middle, a bunker and a watch tower over it, and an armed jeep running up and down the road that
halts at the checkpoint. Midday haze."""
import kit
from kit import group
from levels_a_pieces import barrier, slab

ASPHALT = [0.55, 0.55, 0.55]


def build():
    lv = kit.Level(3, music="music1", ground="sand", ground_tag="Desert", ground_color=[0.95, 0.88, 0.72],
                   wind=(2.0, 0, 0.8), bot_seconds=270,
                   sky=dict(zenith=[0.55, 0.66, 0.8], horizon=[0.9, 0.88, 0.82], belowHorizon=[0.6, 0.56, 0.5],
                            skyAmbient=[0.62, 0.64, 0.66], groundAmbient=[0.5, 0.46, 0.38], fogColour=[0.86, 0.84, 0.78],
                            fogDensity=0.009, sunDirection=[72, 20, 0], sunColour=[1.0, 0.97, 0.9], sunIntensity=1.25))

    # Two carriageways and the verge between them, east to west.
    road = [slab("RoadSouth", -75, 75, 48, 56, "asphalt", color=ASPHALT),
            slab("RoadNorth", -75, 75, 64, 72, "asphalt", color=ASPHALT),
            slab("LineSouth", -75, 75, 51.9, 52.1, "concrete", color=[0.9, 0.88, 0.7], y=0.01),
            slab("LineNorth", -75, 75, 67.9, 68.1, "concrete", color=[0.9, 0.88, 0.7], y=0.01),
            slab("Track", -2, 2, -10, 48, "dirt", color=[0.78, 0.68, 0.52])]
    # The checkpoint hut by the track.
    road.append(kit.box("HutWallW", [-7.85, 1.3, 40], [0.3, 2.6, 4], "concrete", color=[0.82, 0.8, 0.72]))
    road.append(kit.box("HutWallE", [-4.15, 1.3, 40], [0.3, 2.6, 4], "concrete", color=[0.82, 0.8, 0.72]))
    road.append(kit.box("HutWallN", [-6, 1.3, 41.85], [3.4, 2.6, 0.3], "concrete", color=[0.82, 0.8, 0.72]))
    road.append(kit.box("HutRoof", [-6, 2.75, 40], [4.4, 0.3, 4.6], "steel", color=[0.6, 0.62, 0.6]))
    lv.add(group("Road", road))

    # The checkpoint: sandbags either side of the track where it meets the road, on the verge too.
    for i, (x, z, yaw) in enumerate(((-4.5, 45, 0), (4.5, 45, 0), (-3, 60, 0), (3, 60, 0), (7, 46.5, 90),
                                     (-20, 44, 20))):
        lv.add(kit.sandbags(f"Sandbags{i + 1}", [x, 0, z], yaw=yaw))
    lv.add(barrier("Barrier", [2.6, 0, 46.2]))
    lv.add(kit.bunker("Bunker", [22, 0, 84], yaw=180, sections=2))
    # Cover on the way up from the south.
    for i, (x, z, s) in enumerate(((-6, 12, 1.6), (7, 20, 1.3), (-12, 28, 1.8), (12, 34, 1.4), (28, 40, 2.0))):
        lv.add(kit.rock(f"Rock{i + 1}", [x, 0, z], size=s, yaw=40 * i))
    lv.add(kit.crate("Crate1", [3, 0, 28], heavy=True), kit.crate("Crate2", [3.6, 0, 29.2], yaw=20))
    lv.add(kit.ammo_box("AmmoStart", [-2.5, 0, 3], weapon=0, amount=60),
           kit.ammo_box("AmmoRock", [-10, 0, 27], weapon=1, amount=10),
           kit.ammo_box("AmmoCheckpoint", [-6, 0, 40], weapon=0, amount=60))

    # The jeep drives the south carriageway westwards and comes back along the north one.
    lv.jeep("Vehicle", [[60, 0, 52], [0, 0, 52], [-60, 0, 52], [-72, 0, 60], [-60, 0, 68], [0, 0, 68], [60, 0, 68],
                        [72, 0, 60]], stops=[([-8, 1.5, 52], [4, 3, 7]), ([8, 1.5, 68], [4, 3, 7])], start=0)
    lv.tower("WatchTower", [-16, 0, 78])
    lv.static_soldier("StaticSoldier1", [-4.5, 0, 46.2], facing=180)
    lv.static_soldier("StaticSoldier2", [3, 0, 61], facing=190)
    r1 = lv.route("Route1", [[12, 58], [-14, 58], [-14, 76], [12, 76]])
    lv.patrol_soldier("PatrolSoldier1", r1)
    lv.wander_soldier("WanderSoldier1", [22, 0, 78], ["Route1/P1", "Route1/P4"], radius=5)
    lv.wander_soldier("WanderSoldier2", [-24, 0, 40], ["Route1/P2", "Route1/P3"], radius=5)

    lv.player([0, 0, -4], 0)
    lv.hint = "A checkpoint on the valley road. Snipe the tower, stop the jeep (its red drum), clear the post."
    return lv
