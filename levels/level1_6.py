"""Level1.6 "Night base": a fenced army base at night. The player comes up the road from the
south to the gate; inside, work lamps light the yard, two barracks, sandbag posts, a tower in
each north corner and a jeep lapping the yard."""
import kit
from kit import group, merged
from levels_b_pieces import fence_line, rockets_here

# A moonlit night: bright enough ambient and moon that a soldier in the yard reads against the
# dirt from the gate, the lamps still the brightest things in it.
SKY = dict(zenith=[0.02, 0.03, 0.09], horizon=[0.07, 0.09, 0.18], belowHorizon=[0.03, 0.03, 0.05],
           skyAmbient=[0.36, 0.39, 0.52], groundAmbient=[0.22, 0.22, 0.27], fogColour=[0.05, 0.06, 0.11],
           fogDensity=0.006, sunDirection=[38, 210, 0], sunColour=[0.6, 0.68, 0.85], sunIntensity=0.7)

# The yard inside the fence, and the gate in its south side.
WEST, EAST, SOUTH, NORTH = -40, 40, 10, 80
GATE = 5


def build():
    level = kit.Level(6, music="music2", ground="dirt", ground_tag="Desert", ground_color=[0.55, 0.55, 0.6, 1],
                      wind=(0.6, 0, 0.3), bot_seconds=240, sky=SKY)
    level.stage = "ordinary"
    level.hint = "Night raid: get through the gate and clear the base - towers at the back corners"

    fence_tint = [0.5, 0.52, 0.55, 1]
    level.add(group("Fence", [
        fence_line("South1", (WEST, SOUTH), (-GATE, SOUTH), color=fence_tint),
        fence_line("South2", (GATE, SOUTH), (EAST, SOUTH), color=fence_tint),
        fence_line("North", (WEST, NORTH), (EAST, NORTH), color=fence_tint),
        fence_line("West", (WEST, SOUTH), (WEST, NORTH), color=fence_tint),
        fence_line("East", (EAST, SOUTH), (EAST, NORTH), color=fence_tint),
        kit.box("GatePostW", [-GATE - 0.3, 1.6, SOUTH], [0.6, 3.2, 0.6], "concrete"),
        kit.box("GatePostE", [GATE + 0.3, 1.6, SOUTH], [0.6, 3.2, 0.6], "concrete")]))

    # Barracks down either side of the yard, doors facing the yard's middle.
    level.add(merged(kit.house("BarracksWest", [-28, 0, 45], size=(10, 3.4, 16), door="east",
                               material="steel", roof="concrete")))
    level.add(merged(kit.house("BarracksEast", [28, 0, 35], size=(10, 3.4, 14), door="west",
                               material="steel", roof="concrete")))

    # A road block shields the start from the towers; then cover on the road up to the gate,
    # and sandbag posts inside.
    level.add(kit.wall("RoadBlock", [0, 0, -41], length=8))
    level.add(kit.rock("RoadRock1", [-9, 0, -30], 1.8), kit.rock("RoadRock2", [10, 0, -16], 1.6))
    level.add(kit.crate("RoadCrate1", [-3, 0, -8], heavy=True), kit.crate("RoadCrate2", [-2, 0, -7.4], 20, heavy=True))
    level.add(kit.sandbags("GateBags1", [-8, 0, 4]), kit.sandbags("GateBags2", [8, 0, 4]),
              kit.sandbags("GatePost", [-2.5, 0, 13.6]))
    level.add(kit.sandbags("PostW1", [-12, 0, 20]), kit.sandbags("PostW2", [-14.2, 0, 20.9], 60))
    level.add(kit.sandbags("PostE1", [13, 0, 24]), kit.sandbags("PostE2", [15.2, 0, 24.9], -60))
    level.add(kit.sandbags("PostN1", [0, 0, 66]), kit.sandbags("PostN2", [2.5, 0, 66]))
    level.add(kit.crate("YardCrate1", [-6, 0, 30]), kit.crate("YardCrate2", [7, 0, 52], heavy=True))
    level.add(kit.crate("YardCrate3", [-16, 0, 62], heavy=True), kit.crate("YardCrate4", [-15, 0, 62.4], 15, heavy=True))

    level.add(kit.ammo_box("RifleAmmo", [-4, 0, -20], weapon=0, amount=60))
    level.add(kit.ammo_box("SniperAmmo", [9, 0, 1], weapon=1, amount=10))
    level.add(kit.ammo_box("YardRifleAmmo", [-10, 0, 23], weapon=0, amount=60))
    rockets_here(level, "RocketsAtGate", [-9, 0, 1])

    # Work lights: the gate, the yard and each tower's foot, so the guards stand out.
    white = (0.85, 0.9, 1.0)
    level.add(kit.lamp("GateLampW", [-7, 0, 8], intensity=1.4, reach=14),
              kit.lamp("GateLampE", [7, 0, 8], intensity=1.4, reach=14),
              kit.lamp("YardLamp1", [-17, 0, 36], white, intensity=1.6, reach=18),
              kit.lamp("YardLamp2", [15, 0, 50], white, intensity=1.6, reach=18),
              kit.lamp("YardLamp3", [0, 0, 70], intensity=1.3, reach=16),
              kit.lamp("TowerLampW", [-30, 0, 68], intensity=1.2, reach=14),
              kit.lamp("TowerLampE", [30, 0, 68], intensity=1.2, reach=14))

    # Guards: one at each gate post, patrols across the yard, one at the north post.
    level.static_soldier("GateGuardW", [-2.5, 0, 15], 180)
    level.static_soldier("GateGuardE", [6, 0, 18], 200)
    level.patrol_soldier("YardPatrol1", level.route("YardRoute1", [[-14, 24], [-14, 62], [-18, 66], [-18, 22]]))
    level.patrol_soldier("YardPatrol2", level.route("YardRoute2", [[20, 22], [20, 60], [16, 66], [16, 26]]))
    level.wander_soldier("NorthGuard", [1, 0, 69], level.route("NorthRoute", [[1, 69], [-10, 72], [12, 72]]), radius=5)
    level.tower("TowerW", [-34, 0, 74])
    level.tower("TowerE", [34, 0, 74])

    # The jeep laps the middle of the yard and halts facing the gate, where a sniper shot from
    # the gate reaches its drum.
    level.jeep("Vehicle", [[0, 33], [9, 36], [11, 45], [8, 55], [0, 58], [-8, 55], [-11, 45], [-9, 36]],
               stops=[([0, 1.5, 33], (6, 3, 4))], start=2)

    level.player([0, 0, -50], 0)
    return level
