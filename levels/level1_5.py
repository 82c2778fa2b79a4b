"""Level1.5 "Dunes at dusk": sand ridges round an oil-drum depot, a jeep running a circuit between
the dunes, patrols and wanderers, a watch tower over the depot. Low orange sun, warm fog, work
lamps at the depot."""
import kit
from kit import group, oval
from levels_a_pieces import drums, dune

SAND = [0.95, 0.78, 0.58]


def build():
    lv = kit.Level(5, music="music2", ground="dune", ground_tag="Desert", ground_size=440, ground_height=40,
                   ground_color=SAND, play_size=260, wind=(3.0, 0, 1.2), bot_seconds=270,
                   sky=dict(zenith=[0.22, 0.26, 0.45], horizon=[1.0, 0.58, 0.3], belowHorizon=[0.4, 0.28, 0.2],
                            skyAmbient=[0.42, 0.34, 0.36], groundAmbient=[0.4, 0.28, 0.2], fogColour=[0.95, 0.6, 0.38],
                            fogDensity=0.008, sunDirection=[7, 280, 0], sunColour=[1.0, 0.6, 0.32], sunIntensity=0.95))

    # Ridges across the way from the start to the depot: each a crest to crouch behind.
    ridges = [dune("Dune1", [-10, 0, 22], length=26, yaw=8, color=SAND),
              dune("Dune2", [22, 0, 34], length=20, yaw=-20, color=SAND),
              dune("Dune3", [-30, 0, 48], length=22, yaw=25, color=SAND),
              dune("Dune4", [34, 0, 70], length=20, yaw=70, color=SAND),
              dune("Dune5", [-36, 0, 86], length=18, yaw=-60, color=SAND)]
    # The depot: a low concrete apron, a steel shed open to the south, fuel drums in rows.
    depot = [kit.box("Apron", [0, 0.05, 80], [22, 0.1, 16], "concrete", color=[0.7, 0.66, 0.6], collide=False),
             kit.box("ShedBack", [0, 1.6, 87.8], [10, 3.2, 0.3], "steel", tag="Metal", color=[0.52, 0.5, 0.46]),
             kit.box("ShedW", [-4.85, 1.6, 85], [0.3, 3.2, 5.4], "steel", tag="Metal", color=[0.52, 0.5, 0.46]),
             kit.box("ShedE", [4.85, 1.6, 85], [0.3, 3.2, 5.4], "steel", tag="Metal", color=[0.52, 0.5, 0.46]),
             kit.box("ShedRoof", [0, 3.35, 85], [10.6, 0.2, 6.2], "steel", tag="Metal", color=[0.45, 0.43, 0.4])]
    depot += [drums("DrumsA", [-7, 0, 76], 2, 4), drums("DrumsB", [7, 0, 75], 3, 3, color=[0.55, 0.18, 0.12]),
              drums("DrumsC", [-2.5, 0, 84], 2, 3), drums("DrumsD", [9, 0, 84], 2, 2, color=[0.25, 0.3, 0.42])]
    lv.add(group("Dunes", ridges), group("Depot", depot))
    for i, (x, z, s) in enumerate(((6, 10, 1.5), (-20, 30, 1.8), (14, 50, 1.4), (-14, 64, 2.0), (26, 90, 1.6))):
        lv.add(kit.rock(f"Rock{i + 1}", [x, 0, z], size=s, yaw=50 * i))
    lv.add(kit.sandbags("Sandbags1", [0, 0, 68]), kit.sandbags("Sandbags2", [-12, 0, 74], yaw=60))
    for i, (x, z) in enumerate(((-11, 72), (11, 80), (0, 92))):
        lv.add(kit.lamp(f"Lamp{i + 1}", [x, 0, z], intensity=1.4, reach=16))
    lv.add(kit.ammo_box("AmmoStart", [3, 0, 2], weapon=0, amount=60),
           kit.ammo_box("AmmoDune", [-12, 0, 18], weapon=1, amount=10),
           kit.ammo_box("AmmoDepot", [-4, 0, 66], weapon=0, amount=60))

    # The jeep circles the depot through the hollows between the ridges.
    lv.jeep("Vehicle", oval(0, 74, 44, 30, points=10, start_deg=-90), stops=[([0, 1.5, 44], [5, 3, 5])], start=0)
    lv.tower("WatchTower", [14, 0, 96])
    r1 = lv.route("Route1", [[-16, 56], [16, 58], [12, 70], [-12, 70]])
    r2 = lv.route("Route2", [[-20, 80], [-20, 96], [6, 100], [-6, 92]])
    lv.patrol_soldier("PatrolSoldier1", r1)
    lv.patrol_soldier("PatrolSoldier2", r2)
    lv.wander_soldier("WanderSoldier1", [4, 0, 78], ["Route1/P3", "Route1/P4"], radius=5)
    lv.wander_soldier("WanderSoldier2", [28, 0, 56], ["Route1/P2", "Route1/P1"], radius=6)
    lv.static_soldier("StaticSoldier1", [0, 0, 86], facing=180)

    lv.player([0, 0, -4], 0)
    lv.hint = "A fuel depot among the dunes at dusk. Keep to the crests, stop the jeep, clear the depot."
    return lv
