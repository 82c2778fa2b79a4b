"""Level1.11, the harbour: a container yard on the docks, lanes between the stacks, two cranes
over the quay and the sea beyond it. Soldiers patrol the lanes, a sniper lies on a container and
another walks a tower; a jeep laps the quay road."""
import kit
from kit import ammo_box, crate, house, sandbags
from kit import group, oval
from levels_c_pieces import container, crane, quay, ramp

QUAY_EDGE = 70.0

# Stacks of the yard: (x, z of the middle, colour, how many high). Containers lie along z, so
# the lanes between the columns run from the gate to the quay.
STACKS = [
    (-36, 10, "blue", 2), (-36, 28, "red", 1),
    (-24, 10, "green", 1), (-24, 28, "orange", 2),
    (-12, 10, "red", 2), (-12, 28, "blue", 1),
    (12, 10, "orange", 1), (12, 28, "green", 2),
    (24, 10, "blue", 2), (24, 28, "red", 1),
    (36, 10, "green", 1), (36, 28, "orange", 2),
]


def yard():
    boxes = []
    for i, (x, z, colour, high) in enumerate(STACKS):
        for level in range(high):
            boxes.append(container(f"Container{i + 1}{'AB'[level]}", [x, 0, z], colour, yaw=90, level=level))
    # Short ones across the middle lane: cover on the way, with the lane open beside them.
    boxes.append(container("CrossA", [-3, 0, 2], "red", long=False))
    boxes.append(container("CrossB", [3, 0, 24], "blue", long=False))
    # The way up to the sniper's container, from the lane west of it (its west side is at -13.22).
    slope, _ = ramp("SniperRamp", [-13.22 - 2.6 / 0.4663, 0, 25], 2.6, yaw=90)
    boxes.append(slope)
    return group("Yard", boxes)


def build():
    level = kit.Level(11, music="music2", ground="concrete", ground_tag="Concrete", ground_color=[0.62, 0.63, 0.64, 1],
                      ground_size=600, wind=(3.0, 0, 1.0), bot_seconds=240, sky=dict(
                          zenith=[0.46, 0.52, 0.58], horizon=[0.68, 0.72, 0.75], belowHorizon=[0.4, 0.44, 0.47],
                          skyAmbient=[0.5, 0.55, 0.6], groundAmbient=[0.36, 0.38, 0.4],
                          fogColour=[0.64, 0.68, 0.71], fogDensity=0.009, sunDirection=[32, 200, 0],
                          sunColour=[0.85, 0.88, 0.92], sunIntensity=0.7))
    level.stage = "ordinary"
    level.hint = "The harbour: clear the container yard, the sniper on the containers and the tower, then the jeep on the quay."
    # The play area ends at the quay's edge: the sea is to look at.
    for o in level.head:
        if o["name"] == "PlayArea":
            o["position"] = [0, 15, -5]
            o["components"][0]["size"] = [190, 50, 150]

    level.add(yard())
    edge, water = quay("Quay", QUAY_EDGE, -95, 95)
    level.add(edge, water)
    level.add(group("Cranes", [crane("CraneWest", [-30, 0, 62]), crane("CraneEast", [25, 0, 62])]))
    # The gate house at the start and cover on the way in.
    level.add(house("GateHouse", [-16, 0, -26], size=(8, 3.2, 6), door="east", material="plaster", roof="steel"))
    level.add(crate("Crate1", [-4, 0, -18], heavy=True), crate("Crate2", [-3, 0, -17], yaw=25, heavy=True),
              sandbags("Bags1", [4, 0, -12]), sandbags("Bags2", [-2, 0, 14]),
              crate("Crate3", [8, 0, 58], heavy=True), crate("Crate4", [9, 0, 58.5], yaw=30, heavy=True),
              sandbags("Bags3", [-30, 0, 36]))
    level.add(ammo_box("SniperAmmo1", [-2, 0, -24], weapon=1, amount=15),
              ammo_box("RifleAmmo1", [2, 0, -24], weapon=0, amount=60),
              ammo_box("SniperAmmo2", [-30, 0, 19], weapon=1, amount=10),
              ammo_box("SniperAmmo3", [18, 0, 19], weapon=1, amount=10))

    lane_w = level.route("RouteLaneWest", [[-20.8, 0, 6], [-20.8, 0, 32], [-30, 0, 19]])
    lane_e = level.route("RouteLaneEast", [[18, 0, 32], [18, 0, 6], [30, 0, 19]])
    cross = level.route("RouteCross", [[-6, 0, 19], [7, 0, 19], [0, 0, 36]])
    around_e = level.route("RouteYardEast", [[30, 0, 30], [30, 0, 4], [6, 0, 12]])
    around_w = level.route("RouteYardWest", [[-30, 0, 4], [-6, 0, 8], [-30, 0, 30]])

    level.patrol_soldier("LanePatrolWest", lane_w)
    level.patrol_soldier("LanePatrolEast", lane_e)
    level.patrol_soldier("CrossPatrol", cross)
    level.wander_soldier("YardWandererEast", [30, 0, 30], around_e, radius=4)
    level.wander_soldier("YardWandererWest", [-30, 0, 4], around_w, radius=4)
    level.static_soldier("ContainerSniper", [-12, 2.6, 31], 180)
    level.static_soldier("QuayGunner", [9, 0, 60.5], 180)
    level.tower("QuayTower", [46, 0, 30], soldier="QuayTowerSoldier")
    # The jeep laps the quay road between the yard and the cranes, halting at its south side.
    level.jeep("Vehicle", oval(0, 46, 40, 8, points=10, start_deg=180), stops=[([0, 1.5, 38], (8, 3, 3))])

    level.player([0, 0, -30], 0)
    return level
