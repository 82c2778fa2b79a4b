"""Level1.4 "Hill camp": a camp of tents on a rise, with two watch towers. Its six men are kept
up to strength: each one who falls is replaced seven seconds later at the foot of the hill, so
the camp falls when six men have (the lookouts count among them) and both towers are cleared.
Late afternoon."""
import kit
from kit import group
from levels_a_pieces import ramp, slab, tent

TOP = 3.0
EARTH = [0.62, 0.5, 0.36]


def build():
    lv = kit.Level(4, music="music3", ground="grass", ground_tag="Desert", ground_size=600, ground_height=18,
                   ground_color=[0.7, 0.68, 0.45], play_size=360, wind=(1.2, 0, -0.6), bot_seconds=300,
                   sky=dict(zenith=[0.3, 0.45, 0.72], horizon=[0.95, 0.78, 0.55], belowHorizon=[0.45, 0.38, 0.3],
                            skyAmbient=[0.5, 0.48, 0.52], groundAmbient=[0.42, 0.34, 0.24], fogColour=[0.9, 0.76, 0.58],
                            fogDensity=0.005, sunDirection=[22, 250, 0], sunColour=[1.0, 0.8, 0.55], sunIntensity=1.05))

    # The rise: a flat top 3 m up (x -62..-42, z -125..-100), with ramps of about 15 degrees to
    # the north (towards the player), the east and the west.
    hill = [kit.box("Top", [-52, TOP / 2, -112.5], [20, TOP, 25], "dirt", tag="Desert", color=EARTH),
            ramp("RampNorth", [-52, TOP, -100], [-52, 0, -89], 14, color=EARTH),
            ramp("RampEast", [-42, TOP, -112], [-31, 0, -112], 12, color=EARTH),
            ramp("RampWest", [-62, TOP, -118], [-73, 0, -118], 10, color=EARTH),
            slab("Track", -55, -49, -88, -30, "dirt", color=[0.7, 0.58, 0.42])]
    for i, (x, z, yaw) in enumerate(((-57, -106, 0), (-47, -106, 0), (-57, -117, 90), (-47.5, -119, 90))):
        hill.append(tent(f"Tent{i + 1}", [x, TOP, z], yaw=yaw))
    # A log breastwork along the north edge of the top, either side of the ramp.
    hill.append(kit.box("LogsW", [-59.5, TOP + 0.45, -100.6], [5, 0.9, 0.5], "wood", tag="Wood", color=[0.5, 0.36, 0.24]))
    hill.append(kit.box("LogsE", [-44.5, TOP + 0.45, -100.6], [5, 0.9, 0.5], "wood", tag="Wood", color=[0.5, 0.36, 0.24]))
    lv.add(group("Camp", hill))

    # Cover on the slope of open grass between the start and the hill.
    for i, (x, z, s) in enumerate(((-45, -50, 1.5), (-60, -58, 1.8), (-40, -70, 1.4), (-64, -78, 1.6), (-20, -75, 2.0),
                                   (-90, -85, 1.8))):
        lv.add(kit.rock(f"Rock{i + 1}", [x, 0, z], size=s, yaw=33 * i))
    # The start stands behind a wall, out of the lookouts' sight until the player steps out.
    lv.add(kit.wall("StartWall", [-55.5, 0, -38.5], length=6))
    lv.add(kit.sandbags("Sandbags1", [-52, 0, -62]), kit.sandbags("Sandbags2", [-36, 0, -84], yaw=30),
           kit.sandbags("Sandbags3", [-66, 0, -86], yaw=-30))
    lv.add(kit.crate("Crate1", [-52, TOP, -110], heavy=True), kit.crate("Crate2", [-51, TOP, -111.2], yaw=25, heavy=True))
    lv.add(kit.ammo_box("AmmoStart", [-47, 0, -36], weapon=0, amount=90),
           kit.ammo_box("AmmoSlope", [-58, 0, -60], weapon=1, amount=10),
           kit.ammo_box("AmmoFoot", [-44, 0, -86], weapon=0, amount=90))

    # The six men the spawner watches, under the names it knows; a fallen one comes back at
    # the foot of the hill as a camp soldier who holds his ground and fires.
    # Round the top between the tents, the crates and the tower.
    r1 = lv.route("Route1", [[-52.5, TOP, -102.5], [-44, TOP, -112], [-52, TOP, -123.5], [-60.5, TOP, -111]])
    r2 = lv.route("Route2", [[-30, 0, -86], [-30, 0, -100], [-36, 0, -124], [-24, 0, -96]])
    lv.patrol_soldier("PatrolSoldier1", r1)
    lv.patrol_soldier("PatrolSoldier2", r2)
    lv.wander_soldier("WanderSoldier1", [-52, TOP, -113], ["Route1/P1", "Route1/P2"], radius=4)
    lv.wander_soldier("WanderSoldier2", [-118, 0, -76], ["Route2/P1", "Route1/P4"], radius=6)
    lv.wander_soldier("WanderSoldier3", [-30, 0, -124], ["Route2/P3", "Route2/P2"], radius=5)
    lv.wander_soldier("WanderSoldier4", [-76, 0, -100], ["Route1/P4", "Route1/P1"], radius=6)
    lv.tower("TowerTop", [-59, TOP, -123])
    lv.tower("TowerFoot", [-100, 0, -100])
    templates = {f"solider{k}": "CampSoldier" for k in range(1, 7)}
    lv.add(kit.obj("Reinforcements", components=[dict({"type": "SoldierInstantiate"}, **templates)]))

    lv.player([-55, 0, -35], 180)
    lv.hint = "A hill camp that sends up fresh men. Snipe both lookouts and drop six of its soldiers."
    return lv
