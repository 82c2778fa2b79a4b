"""Level1.2 "Village": mud-brick houses either side of a dirt lane in the morning. Patrols walk
between the houses, a rifleman holds a doorway, two men wander the yards; the low walls and
crates along the lane are the way in."""
import kit
from kit import group
from levels_a_pieces import slab

MUD = [0.74, 0.56, 0.4]
ROOF = [0.55, 0.42, 0.3]


def build():
    lv = kit.Level(2, music="music2", ground="grass", ground_tag="Desert", ground_color=[0.75, 0.8, 0.55],
                   wind=(0.8, 0, 0.3), bot_seconds=240,
                   sky=dict(zenith=[0.35, 0.55, 0.85], horizon=[0.9, 0.82, 0.7], belowHorizon=[0.45, 0.42, 0.36],
                            skyAmbient=[0.5, 0.55, 0.65], groundAmbient=[0.4, 0.36, 0.28], fogColour=[0.88, 0.84, 0.76],
                            fogDensity=0.004, sunDirection=[18, 70, 0], sunColour=[1.0, 0.86, 0.66], sunIntensity=1.1))

    # The lane and the houses along it, drawn as one mesh per material.
    village = [slab("Lane", -3, 3, -8, 106, "dirt", color=[0.8, 0.7, 0.55]),
               slab("Square", -14, 14, 84, 104, "dirt", color=[0.8, 0.7, 0.55])]
    for i, z in enumerate((20, 44, 66)):
        village.append(kit.house(f"HouseW{i + 1}", [-10, 0, z], size=(8, 3.2, 7), door="east", material="plaster",
                                 roof="rooftile"))
    for i, z in enumerate((32, 56, 78)):
        village.append(kit.house(f"HouseE{i + 1}", [10, 0, z], size=(7, 3, 6), door="west", material="plaster",
                                 roof="rooftile"))
    # Yard walls between the houses: waist-high mud brick, cover from the lane.
    for i, (x, z, sx, sz) in enumerate(((-10, 32, 8, 0.4), (10, 44, 7, 0.4), (-10, 55, 8, 0.4), (10, 67, 7, 0.4),
                                        (-6.5, 10, 0.4, 5), (6.5, 22, 0.4, 5))):
        village.append(kit.box(f"YardWall{i + 1}", [x, 0.6, z], [sx, 1.2, sz], "plaster", color=MUD))
    for part in village:
        tint(part)
    lv.add(group("Village", village))

    for i, (x, z) in enumerate(((1.5, 14), (-1.8, 38), (2, 61), (-2.2, 72))):
        lv.add(kit.crate(f"Crate{i + 1}", [x, 0, z], yaw=15 * i, heavy=True))
    lv.add(kit.sandbags("Sandbags1", [0, 0, 96]), kit.sandbags("Sandbags2", [4, 0, 100], yaw=60))
    lv.add(kit.wall("LaneWall", [-5, 0, 86], length=5, yaw=0))
    lv.add(kit.ammo_box("AmmoStart", [2, 0, 2], weapon=0, amount=60),
           kit.ammo_box("AmmoLane", [-4.5, 0, 50], weapon=0, amount=60),
           kit.ammo_box("AmmoSniper", [4.5, 0, 26], weapon=1, amount=10))

    r1 = lv.route("Route1", [[0, 36], [0, 58], [-4, 62], [0, 40]])
    r2 = lv.route("Route2", [[17, 40], [17, 74], [14, 84], [17, 50]])
    r3 = lv.route("Route3", [[-17, 30], [-17, 70], [-6, 80]])
    lv.patrol_soldier("PatrolSoldier1", r1)
    lv.patrol_soldier("PatrolSoldier2", r2)
    lv.patrol_soldier("PatrolSoldier3", r3)
    # A rifleman in the doorway of the middle west house, looking down the lane.
    lv.static_soldier("StaticSoldier1", [-5.4, 0, 44], facing=200)
    lv.static_soldier("StaticSoldier2", [2, 0, 98], facing=180)
    lv.wander_soldier("WanderSoldier1", [-4, 0, 94], [f"Route1/P2", "Route3/P3"], radius=6)
    lv.wander_soldier("WanderSoldier2", [20, 0, 62], ["Route2/P2", "Route2/P1"], radius=5)

    lv.player([0, 0, -4], 0)
    lv.hint = "A village on the dirt road. Clear its houses: use the yard walls and crates along the lane."
    return lv


def tint(o):
    """Mud-brick walls and faded roofs for the kit's plaster houses."""
    for c in o.get("children", []):
        for comp in c.get("components", []):
            if comp.get("type") == "MeshRenderer" and "color" not in comp:
                comp["color"] = kit.r(ROOF if comp.get("material") == "rooftile" else MUD)
        tint(c)
