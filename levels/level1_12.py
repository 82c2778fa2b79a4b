"""Level1.12, the airfield: the last level. Two hangars face a long runway, a control tower
watches the apron, parked jeeps give cover and an armed jeep patrols the runway, in the low
light of the evening."""
import kit
from kit import ammo_box, box, crate, lamp, sandbags
from kit import group, oval
from levels_c_pieces import hangar, parked_jeep

RUNWAY_Z = 48.0


def runway():
    """Asphalt laid on the ground (drawn only: the ground under it is what is walked), with
    white centre-line dashes and thresholds at both ends."""
    white = [0.92, 0.92, 0.9, 1]
    parts = [box("Strip", [0, 0.015, RUNWAY_Z], [184, 0.03, 28], material="asphalt", tag="Concrete",
                 color=[0.55, 0.55, 0.56, 1], collide=False),
             box("Apron", [0, 0.012, 2], [110, 0.024, 36], material="asphalt", tag="Concrete",
                 color=[0.66, 0.66, 0.66, 1], collide=False),
             box("Taxiway", [0, 0.014, 26], [14, 0.028, 14], material="asphalt", tag="Concrete",
                 color=[0.6, 0.6, 0.61, 1], collide=False)]
    for i in range(12):
        parts.append(box(f"Dash{i + 1}", [-77 + 14 * i, 0.035, RUNWAY_Z], [7, 0.01, 0.8], material="concrete",
                         color=white, collide=False))
    for end, x in (("West", -88), ("East", 88)):
        for k in range(6):
            parts.append(box(f"Threshold{end}{k + 1}", [x, 0.035, RUNWAY_Z - 10 + 4 * k], [5, 0.01, 1.4],
                             material="concrete", color=white, collide=False))
    return group("Runway", parts)


def build():
    level = kit.Level(12, music="music3", ground="dirt", ground_tag="Desert", ground_color=[0.9, 0.8, 0.64, 1],
                      wind=(2.5, 0, -1.0), bot_seconds=270, sky=dict(
                          zenith=[0.3, 0.42, 0.66], horizon=[0.98, 0.7, 0.45], belowHorizon=[0.45, 0.36, 0.3],
                          skyAmbient=[0.55, 0.52, 0.55], groundAmbient=[0.42, 0.34, 0.26],
                          fogColour=[0.9, 0.68, 0.5], fogDensity=0.004, sunDirection=[14, 250, 0],
                          sunColour=[1.0, 0.76, 0.5], sunIntensity=1.15))
    level.stage = "ordinary"
    level.hint = "The airfield, the last stand: clear the hangars and the control tower, then stop the jeep on the runway."

    level.add(runway())
    # The hangars open north onto the apron; the player comes in from the south, round them.
    level.add(hangar("HangarWest", [-34, 0, -8], yaw=180), hangar("HangarEast", [34, 0, -8], yaw=180))
    level.add(group("FuelShed", [box("Shed", [0, 1.5, 0], [6, 3, 4], material="steel", tag="Metal",
                                     color=[0.45, 0.5, 0.4, 1])], position=(-6, 0, -30)))
    # Parked jeeps across the apron: cover on the way to the tower.
    level.add(parked_jeep("ParkedJeep1", [-12, 0, 6], yaw=70), parked_jeep("ParkedJeep2", [10, 0, 0], yaw=-20),
              parked_jeep("ParkedJeep3", [-20, 0, 20], yaw=95), parked_jeep("ParkedJeep4", [18, 0, 18], yaw=160))
    level.add(sandbags("Bags1", [0, 0, -18]), sandbags("Bags2", [-4, 0, 10], yaw=10),
              sandbags("Bags3", [6, 0, 30]), sandbags("Bags4", [-34, 0, 20]), sandbags("Bags5", [34, 0, 20]),
              crate("Crate1", [6, 0, -24], heavy=True), crate("Crate2", [7, 0, -23], yaw=30, heavy=True),
              crate("Crate3", [-30, 0, -6], heavy=True), crate("Crate4", [30, 0, -4], yaw=15, heavy=True))
    level.add(ammo_box("SniperAmmo1", [-2, 0, -36], weapon=1, amount=15),
              ammo_box("RifleAmmo1", [2, 0, -36], weapon=0, amount=60),
              ammo_box("SniperAmmo2", [-8, 0, -2], weapon=1, amount=10),
              ammo_box("SniperAmmo3", [14, 0, 12], weapon=1, amount=10))
    # Apron lights coming on as the sun goes down.
    level.add(lamp("LampWest", [-18, 0, 12], intensity=1.2, reach=14), lamp("LampEast", [18, 0, 8], intensity=1.2, reach=14))

    apron_w = level.route("RouteApronWest", [[-20, 0, 12], [-8, 0, 16], [-24, 0, 28]])
    apron_e = level.route("RouteApronEast", [[22, 0, 10], [10, 0, 22], [26, 0, 30]])
    runway_walk = level.route("RouteRunway", [[-30, 0, 34], [0, 0, 35], [30, 0, 34]])
    hangar_w = level.route("RouteHangarWest", [[-34, 0, -6], [-22, 0, 6], [-40, 0, 8]])
    hangar_e = level.route("RouteHangarEast", [[34, 0, -6], [44, 0, 8], [24, 0, 6]])

    level.patrol_soldier("ApronPatrolWest", apron_w)
    level.patrol_soldier("ApronPatrolEast", apron_e)
    level.patrol_soldier("RunwayPatrol", runway_walk)
    level.wander_soldier("HangarGuardWest", [-34, 0, -6], hangar_w, radius=4)
    level.wander_soldier("HangarGuardEast", [34, 0, -6], hangar_e, radius=4)
    level.static_soldier("ApronGunner", [-4, 0, 12], 180)
    level.static_soldier("TaxiwayGunner", [6, 0, 32], 180)
    level.static_soldier("HangarGunner", [34, 0, 4.5], 200, damage=0.035)
    level.tower("ControlTower", [0, 0, 67], soldier="ControlTowerSoldier")
    # The jeep patrols the runway and halts by the taxiway, facing the apron.
    level.jeep("Vehicle", oval(0, RUNWAY_Z, 62, 9, points=12, start_deg=180),
               stops=[([0, 1.5, RUNWAY_Z - 9], (8, 3, 3))])

    level.player([0, 0, -40], 0)
    return level
