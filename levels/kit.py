"""The pieces levels are built from: each level module (levels/level1_N.py) builds its scene with
these and `python3 levels/build.py` writes content/scenes/Level1.N.json, byte for byte the same
each time. Level1.1 was laid out by hand before the kit and is not written by it.

Every enemy a level counts stands under one object, "Enemies" (see Level.enemy), because the
heads-up display of the later levels counts the objects under that root: with nothing else
under it, "17 objects or fewer" means every enemy there is gone (a living soldier alone brings
two dozen objects: his bones, his muzzle). Bodies, blood and bullet holes never land under it
(bodies and blood go to the scene's top, holes onto what was struck, and nothing strikable but
enemies stands there); a wrecked vehicle leaves it.
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "content", "scenes")
ENEMIES = "Enemies"
ALL_OBJECTIVES = ["Terrorist", "Vehicle", "TowerTerrorist"]
# Components that are being built while the levels are laid out; a level names them all the
# same and the kit leaves out those the game does not have yet.
READY = {"Sky": True, "BotBudget": True, "GamePlayGUI": True}


def r(v, digits=3):
    """Rounded, with whole numbers written as integers, so files stay short and stable."""
    if isinstance(v, (list, tuple)):
        return [r(x, digits) for x in v]
    if isinstance(v, float):
        v = round(v, digits)
        if v == int(v):
            return int(v)
    return v


def obj(name, position=None, rotation=None, scale=None, tag=None, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if tag:
        o["tag"] = tag
    if position is not None:
        o["position"] = r(position)
    if rotation is not None:
        o["rotation"] = r(rotation)
    if scale is not None:
        o["scale"] = r(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def placed(prefab, name, position=None, rotation=None, components=None, children=None, tag=None):
    """A prefab placed in the scene: its object keys override the prefab root's."""
    return {"prefab": prefab, **obj(name, position, rotation, tag=tag, components=components, children=children)}


def yaw_towards(frm, to):
    """The heading (degrees about y) that looks from `frm` towards `to` (z forward)."""
    return math.degrees(math.atan2(to[0] - frm[0], to[-1] - frm[-1]))


# --- scenery -------------------------------------------------------------------------------

def box(name, position, size, material="concrete", tag="Concrete", rotation=None, color=None, collide=True):
    """A plain block: a wall, a roof, a slab, a ramp (tilted), drawn as a scaled cube."""
    mesh = {"type": "MeshRenderer", "mesh": "cube", "material": material}
    if color:
        mesh["color"] = r(color)  # red, green, blue and alpha; alpha 1 when left out
    comps = [{"type": "BoxCollider", "size": r(size)}] if collide else []
    return obj(name, position, rotation, tag=tag, components=comps,
               children=[obj("Mesh", scale=size, components=[mesh])])


def group(name, children, position=None):
    """Static scenery under one parent that merges its meshes into one per material (and
    colour) before the first frame: a street of houses is then a few draw calls."""
    return obj(name, position, components=[{"type": "CombineChildren"}], children=list(children))


def merged(o):
    """The same object (a kit.house, say) with its parts merged into one mesh per material."""
    o.setdefault("components", []).append({"type": "CombineChildren"})
    return o


def oval(cx, cz, rx, rz, points=8, start_deg=0.0):
    """Points round an ellipse, anticlockwise seen from above, for a vehicle's circuit."""
    out = []
    for i in range(points):
        a = math.radians(start_deg + 360.0 * i / points)
        out.append([r(cx + rx * math.cos(a), 2), 0, r(cz + rz * math.sin(a), 2)])
    return out


def wall(name, position, length=6.0, yaw=0.0):
    """The concrete wall model stretched to `length` (2.5 m high)."""
    x, y, z = position
    return obj(name, [x, y + 1.25, z], [0, yaw, 0] if yaw else None, tag="Concrete",
               components=[{"type": "BoxCollider", "size": [r(length), 2.5, 0.6]}],
               children=[obj("Mesh", [0, -1.25, 0], scale=[length / 4.05, 1, 1.333],
                             components=[{"type": "MeshRenderer", "model": "wall"}])])


def crate(name, position, yaw=0.0, heavy=False):
    x, y, z = position
    comps = [{"type": "BoxCollider", "size": [1, 1, 1]}]
    if not heavy:
        comps.append({"type": "Rigidbody", "mass": 20})
    return obj(name, [x, y + 0.5, z], [0, yaw, 0] if yaw else None, tag="Wood", components=comps,
               children=[obj("Mesh", [0, -0.5, 0], scale=[1, 1, 1], components=[{"type": "MeshRenderer", "model": "crate"}])])


def sandbags(name, position, yaw=0.0):
    x, y, z = position
    return obj(name, [x, y + 0.285, z], [0, yaw, 0] if yaw else None, tag="nodecal",
               components=[{"type": "BoxCollider", "size": [2.4, 0.57, 0.7]}],
               children=[obj("Mesh", [0, -0.285, 0], components=[{"type": "MeshRenderer", "model": "sandbags"}])])


def rock(name, position, size=1.4, yaw=0.0):
    x, y, z = position
    half = size / 2
    return obj(name, [x, y + half, z], [0, yaw, 0] if yaw else None, tag="Concrete",
               components=[{"type": "BoxCollider", "size": [r(1.3 * size), r(size), r(1.1 * size)]}],
               children=[obj("Mesh", [0, -half, 0], scale=[size, size, size], components=[{"type": "MeshRenderer", "model": "rock"}])])


def bunker(name, position, yaw=0.0, sections=3):
    x, y, z = position
    width = 4.0 * sections
    meshes = [obj(f"Mesh{i + 1}", [4.0 * i - 4.0 * (sections - 1) / 2, -1.5, 0], scale=[0.92, 1.07, 1.18],
                  components=[{"type": "MeshRenderer", "model": "bunker"}]) for i in range(sections)]
    return obj(name, [x, y + 1.5, z], [0, yaw, 0] if yaw else None, tag="Concrete",
               components=[{"type": "BoxCollider", "size": [width, 3, 6]}], children=meshes)


def ammo_box(name, position, weapon=1, amount=10):
    """Ammunition for weapon `weapon` of the player's inventory (0 rifle, 1 sniper rifle)."""
    x, y, z = position
    return obj(name, [x, y + 0.5, z], components=[
        {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": True},
        {"type": "AmmoPickup", "weapon": weapon, "amount": amount, "pickupSound": "ammopickup"}],
        children=[obj("Mesh", [0, -0.5, 0], scale=[1.1, 1.1, 1.1], components=[{"type": "MeshRenderer", "model": "ammobox"}])])


def house(name, position, size=(8, 3.2, 6), yaw=0.0, door="south", material="plaster", roof="rooftile"):
    """A one-room house: four walls (a doorway in one), a flat roof. Walls 0.3 thick."""
    w, h, d = size
    t = 0.3
    parts = []
    def side(nm, pos, sz, with_door):
        if not with_door:
            parts.append(box(nm, pos, sz, material))
            return
        # Two pieces either side of a 1.6 m doorway and a lintel above it.
        along_x = sz[0] > sz[2]
        span = sz[0] if along_x else sz[2]
        piece = (span - 1.6) / 2
        for k, sign in (("A", -1), ("B", 1)):
            off = sign * (1.6 / 2 + piece / 2)
            p = [pos[0] + (off if along_x else 0), pos[1], pos[2] + (0 if along_x else off)]
            s = [piece, sz[1], sz[2]] if along_x else [sz[0], sz[1], piece]
            parts.append(box(nm + k, p, s, material))
        lintel_h = sz[1] - 2.2
        parts.append(box(nm + "Top", [pos[0], 2.2 + lintel_h / 2, pos[2]],
                         [1.6, lintel_h, sz[2]] if along_x else [sz[0], lintel_h, 1.6], material))
    side("South", [0, h / 2, -d / 2], [w, h, t], door == "south")
    side("North", [0, h / 2, d / 2], [w, h, t], door == "north")
    side("West", [-w / 2, h / 2, 0], [t, h, d - 2 * t], door == "west")
    side("East", [w / 2, h / 2, 0], [t, h, d - 2 * t], door == "east")
    parts.append(box("Roof", [0, h + 0.15, 0], [w + 0.4, 0.3, d + 0.4], roof))
    return obj(name, list(position), [0, yaw, 0] if yaw else None, children=parts)


def watch_tower(name, position):
    x, y, z = position
    legs = []
    for nm, dx, dz in (("LegA", -1.8, -1.8), ("LegB", 1.8, -1.8), ("LegC", -1.8, 1.8), ("LegD", 1.8, 1.8)):
        legs.append(obj(nm, [dx, 4, dz], tag="Wood", components=[{"type": "BoxCollider", "size": [0.4, 8, 0.4]}]))
    legs.append(obj("Platform", [0, 8.1, 0], tag="Wood", components=[{"type": "BoxCollider", "size": [4.4, 0.2, 4.4]}]))
    legs.append(obj("Rail", [0, 8.7, -2.1], tag="Wood", components=[{"type": "BoxCollider", "size": [4.4, 1, 0.1]}]))
    return obj(name, [x, y, z], children=legs, components=[{"type": "MeshRenderer", "model": "tower"}])


def lamp(name, position, color=(1.0, 0.78, 0.5), intensity=1.0, reach=12.0, pole=True):
    """A work lamp on a pole: a point light where night needs one."""
    x, y, z = position
    children = [obj("Light", [0, 4.2, 0], components=[{"type": "Light", "color": r([color[0], color[1], color[2], 1]),
                                                           "intensity": intensity, "range": reach}])]
    if pole:
        children.append(obj("Pole", [0, 2.1, 0], scale=[0.12, 4.2, 0.12],
                            components=[{"type": "MeshRenderer", "mesh": "cylinder", "material": "metal"}]))
        children.append(obj("Head", [0, 4.25, 0], scale=[0.4, 0.2, 0.4],
                            components=[{"type": "MeshRenderer", "mesh": "sphere", "material": "muzzleflash"}]))
    return obj(name, [x, y, z], children=children)


def paused_panel(name, display, interface):
    """The display's paused panel: back to the fight (the display's own way back), restart or
    the menu (the in-level menu's)."""
    def button(label, x, target, operation):
        return obj(label, components=[{"type": "UIButton", "position": [x, 450], "size": [260, 110],
                                       "color": [0.78, 0.64, 0.4, 0.95], "target": target, "operation": operation}],
                   children=[obj("Label", components=[{"type": "Text", "text": label, "position": [x, 450], "size": [260, 110],
                                                       "fontSize": 36, "color": [0.1, 0.08, 0.05, 1], "centred": True}])])
    return obj(name, active=False, components=[{"type": "Canvas"}], children=[
        obj("Backdrop", components=[{"type": "RawImage", "color": [0, 0, 0, 0.45], "fullScreen": True}]),
        obj("Title", components=[{"type": "Text", "text": "Paused", "position": [140, 280], "size": [1000, 80],
                                  "fontSize": 56, "color": [1, 1, 1, 1], "centred": True}]),
        button("Resume", 210, display, "ResumeGame"),
        button("Restart", 510, interface, "RestartGame"),
        button("Menu", 810, interface, "ReturnToMenu")])


def _with_alpha(o):
    """Colours written as red, green, blue get alpha 1: the scene loader takes four numbers."""
    for comp in o.get("components", []):
        c = comp.get("color")
        if isinstance(c, list) and len(c) == 3:
            comp["color"] = c + [1]
    for child in o.get("children", []):
        _with_alpha(child)


# --- the level ---------------------------------------------------------------------------

class Level:
    """One level scene under construction. Objects are kept in insertion order; enemies go
    under the "Enemies" root, which is written after the scenery and before the player."""

    def __init__(self, number, music="music1", ground="sand", ground_tag="Desert", ground_size=400,
                 ground_height=12, ground_color=None, play_size=360, objectives=None, bot_seconds=240,
                 wind=(1.5, 0, 0.5), ambient="ambientwind", sky=None):
        self.name = f"Level1.{number}"
        self.number = number
        self.scenery = []
        self.enemies = []
        self.late = []
        self.objectives = objectives or list(ALL_OBJECTIVES)
        self.player_at = ([0, 0, 0], 0)
        self.hint = None
        self.bot_seconds = bot_seconds
        # The heads-up display's stage (levels at build position 9 and up, Level1.6 on):
        # "ordinary", "tank" (one health refill) or "final" (three waves, then the menu).
        self.stage = None
        self.waves = None  # for the final battle: three lists of enemies, the first in play
        self._wave = None
        self.rockets = 6  # the launcher's reserve, besides the one in the tube
        head = [obj("Music", components=[{"type": "AudioSource", "clip": music, "loop": True, "playOnAwake": True,
                                           "volume": 0.35}]),
                placed("LevelInterface", "Interface")]
        mesh = {"type": "MeshRenderer", "mesh": "terrain", "material": ground}
        if ground_color:
            mesh["color"] = r(ground_color)
        head.append(obj("Ground", [0, 0, 0], tag=ground_tag, scale=[ground_size, ground_height, ground_size],
                        components=[{"type": "MeshCollider", "mesh": "terrain"}, mesh]))
        head.append(obj("PlayArea", [0, 15, 0], components=[{"type": "PlayArea", "size": [play_size, 50, play_size],
                                                               "thickness": 2, "killHeight": -20}]))
        self.head = head
        self.env = obj("Environment", components=[{"type": "AS_Environment", "WindSpeed": r(list(wind))},
                                                  {"type": "AudioSource", "clip": ambient, "loop": True, "playOnAwake": True}])
        self.sky = sky

    # scenery and helpers at the top of the scene
    def add(self, *objects):
        self.scenery.extend(objects)
        return objects[0] if objects else None

    def route(self, name, points, y=0.0):
        """Named points Routes-style: returns their paths ("Name/P1" ...)."""
        self.scenery.append(obj(name, children=[obj(f"P{i + 1}", [p[0], p[1] if len(p) > 2 else y, p[-1]])
                                                for i, p in enumerate(points)]))
        return [f"{name}/P{i + 1}" for i in range(len(points))]

    def circuit(self, name, points, smooth=True, y=0.0):
        """A WaypointRoute (for a vehicle or a tower soldier); points P0..Pn-1."""
        kids = [obj(f"P{i}", [p[0], p[1] if len(p) > 2 else y, p[-1]]) for i, p in enumerate(points)]
        self.scenery.append(obj(name, components=[{"type": "WaypointRoute", "smoothRoute": smooth,
                                                    "waypointList": {"items": [f"{name}/P{i}" for i in range(len(points))]}}],
                                children=kids))
        return name

    # enemies, all under the "Enemies" root
    def enemy(self, o):
        (self.waves[self._wave] if self._wave is not None else self.enemies).append(o)
        return o

    def wave(self, index):
        """Enemies added after this call join wave `index` (0, 1, 2) of the final battle:
        "Enemies/Wave1" fights from the start, "Wave2" and "Wave3" wait, switched off, until
        the display calls them. Paths to a wave's soldiers run through the wave."""
        if self.waves is None:
            self.waves = [[], [], []]
        self._wave = index
        return f"{ENEMIES}/Wave{index + 1}"

    def enemy_path(self, name):
        return f"{ENEMIES}/Wave{self._wave + 1}/{name}" if self._wave is not None else f"{ENEMIES}/{name}"

    def patrol_soldier(self, name, route, damage=0.05):
        """Walks `route` (paths), stopping at each point; alerted, chases and fires."""
        start = self._point(route[0])
        return self.enemy(placed("Soldier", name, start, components=[
            {"type": "WanderBehavior", "enabled": False},
            {"type": "PatrolActionBehavior", "patrolPoints": route, "damage": damage},
            {"type": "PatrolBehavior", "patrolPoints": route, "patrolWalkAnimationList": ["soldier/Walk/loop"],
             "patrolIdleAnimationList": ["soldier/Idle/loop", "soldier/Idle/loop"], "navAgent": self.enemy_path(name)}]))

    def wander_soldier(self, name, position, route, radius=6, damage=0.05):
        """Wanders round where it stands; alerted, patrols `route` firing at every stop."""
        return self.enemy(placed("Soldier", name, position, components=[
            {"type": "WanderBehavior", "wanderRadius": radius},
            {"type": "PatrolActionBehavior", "patrolPoints": route, "damage": damage}]))

    def static_soldier(self, name, position, facing, damage=0.03):
        """Holds a spot and fires when the player is in sight; `facing` in degrees. The level's
        first hit alerts him like every soldier: he chases, then his alerted patrol brings him
        back to the one point of his post, where he stands and fires."""
        rest = f"{name}Rest"
        x, y, z = position
        back = math.radians(facing + 180)
        self.scenery.append(obj(rest, [x + 1.5 * math.sin(back), y, z + 1.5 * math.cos(back)]))
        post = self.route(f"{name}Post", [[x, y, z]])
        return self.enemy(placed("Soldier", name, position, [0, facing, 0], components=[
            {"type": "WanderBehavior", "enabled": False},
            {"type": "PatrolActionBehavior", "patrolPoints": post},
            {"type": "StaticFireBehavior", "shootSound": "enemyshot", "returnPosition": rest,
             "fireAnimation": "soldier/Fire/loop", "standingAnimation": "soldier/Aim/loop",
             "particle": self.enemy_path(name) + "/Muzzle", "damage": damage}]))

    def tower(self, name, position, soldier=None, damage=0.03):
        """A watch tower with a sniper walking its platform (tagged "TowerTerrorist")."""
        x, y, z = position
        self.scenery.append(watch_tower(name, position))
        soldier = soldier or f"{name}Soldier"
        top = y + 8.2
        circuit = self.circuit(f"{name}Route", [[x - 1.2, top, z - 1.2], [x + 1.2, top, z - 1.2], [x + 1.2, top, z + 1.2],
                                                [x - 1.2, top, z + 1.2]], smooth=False)
        return self.enemy(placed("Soldier", soldier, [x - 1.2, top, z - 1.2], tag="TowerTerrorist", components=[
            {"type": "NavMeshAgent", "enabled": False},
            {"type": "WanderBehavior", "enabled": False},
            {"type": "TowerSoliderAI", "patrolWalkSpeed": 1.5, "patrolWalkAnimationList": ["soldier/Walk/loop"],
             "patrolIdleAnimationList": ["soldier/Aim/loop", "soldier/Idle/loop"], "delayAtPatrolPointMin": 2,
             "delayAtPatrolPointMax": 4, "circuit": circuit, "shootSound": "enemyshot",
             "particle": self.enemy_path(soldier) + "/Muzzle", "damage": damage}]))

    def jeep(self, name, points, stops=(), start=0):
        """An armed jeep driving the closed circuit `points`, halting in each of `stops`
        (trigger boxes: (position, size)) for its crew to fire."""
        circuit = self.circuit(f"{name}Circuit", points)
        p0, p1 = points[start], points[(start + 1) % len(points)]
        for i, (pos, size) in enumerate(stops):
            self.scenery.append(obj(f"{name}Stop{i + 1}", pos, components=[
                {"type": "BoxCollider", "isTrigger": True, "size": r(list(size))}, {"type": "VehicleTrigger"}]))
        if name == "Vehicle":
            # The in-level menu's pause holds the level's vehicle through this (it looks the
            # vehicle up by that name).
            self.scenery.append(obj("VehicleHold", components=[{"type": "AIVehicleStoping",
                                                                 "enemyVehicle": self.enemy_path(name)}]))
        return self.enemy(placed("EnemyJeep", name, [p0[0], 0.1, p0[-1]], [0, yaw_towards(p0, p1), 0],
                                 components=[{"type": "CarAIControl", "circuit": circuit}]))

    def tank(self, name, points, start=0):
        circuit = self.circuit(f"{name}Circuit", points)
        p0, p1 = points[start], points[(start + 1) % len(points)]
        return self.enemy(placed("EnemyTank", name, [p0[0], 0.1, p0[-1]], [0, yaw_towards(p0, p1), 0],
                                 components=[{"type": "CarAIControl", "circuit": circuit}]))

    def _point(self, path):
        name, point = path.split("/")
        for o in self.scenery:
            if o["name"] == name:
                for c in o.get("children", []):
                    if c["name"] == point:
                        return c["position"]
        raise KeyError(path)

    # the player and what is written last
    def player(self, position, yaw=0.0):
        self.player_at = (list(position), yaw)

    def _sky(self):
        """The Sky component from the level's lighting: colours as given, the sun's direction
        from its pitch below the horizon and its heading (degrees)."""
        sky = dict(self.sky)
        if "fogColour" in sky:
            sky["fogColor"] = sky.pop("fogColour")
        if "sunColour" in sky:
            sky["sunColor"] = sky.pop("sunColour")
        if "sunDirection" in sky:
            pitch, heading = math.radians(sky["sunDirection"][0]), math.radians(sky["sunDirection"][1])
            sky["sunDirection"] = r([math.cos(pitch) * math.sin(heading), -math.sin(pitch),
                                     math.cos(pitch) * math.cos(heading)])
        return obj("Sky", components=[dict({"type": "Sky"}, **{k: r(v) for k, v in sky.items()})])

    def _enemy_centre(self):
        points = [o["position"] for o in self.enemies + sum(self.waves or [], []) if "position" in o]
        if not points:
            return [0, 0, 40]
        return [sum(p[i] for p in points) / len(points) for i in range(3)]

    def _display(self):
        """The heads-up display of the later levels, its paused view and panel."""
        rig = "PlayerRig/Player/Camera"
        start, _ = self.player_at
        centre = self._enemy_centre()
        # The paused and mission-over view: above and behind the start, looking at the fight.
        away = [start[0] - centre[0], start[2] - centre[2]]
        length = math.hypot(*away) or 1
        eye = [start[0] + 18 * away[0] / length, start[1] + 22, start[2] + 18 * away[1] / length]
        flat = math.hypot(centre[0] - eye[0], centre[2] - eye[2])
        pitch = math.degrees(math.atan2(eye[1] - centre[1], flat))
        overview = obj("PausedCamera", eye, [pitch, yaw_towards(eye, centre), 0], tag="MainCamera", active=False,
                       components=[{"type": "Camera", "fieldOfView": 60, "depth": 3}])
        fields = {
            "type": "GamePlayGUI",
            "healthArray": [f"gauge.health.{100 - 5 * k}" for k in range(21)],
            "gameSkin": "hud",
            "GamePausedCamera": "PausedCamera", "GamePausedGUI": "PausedPanel",
            "playerCamera": rig, "GameOverGUI": "Interface/GameOverUI", "GAMECLEARGUI": "Interface/NextLevelUI",
            "zoomCamera": f"{rig}/ScopeCamera", "actualCamera": f"{rig}/WeaponCamera",
            "ENEMYSTATUS": [ENEMIES],
            "SniperGun": f"{rig}/Gunspring/SniperRifle", "RocketLauncher": f"{rig}/Gunspring/RocketLauncher",
        }
        if self.waves:
            fields["LastBattleEnemy"] = [f"{ENEMIES}/Wave{i + 1}" for i in range(3)]
        display = obj("GamePlay", components=[fields, {"type": "GamePlayHealthLink"}])
        return [overview, display, paused_panel("PausedPanel", "GamePlay", "Interface")]

    def scene(self):
        objects = list(self.head)
        if self.sky and READY["Sky"]:
            objects.append(self._sky())
        objects.append(obj("LevelHub", components=[
            {"type": "LockLevel"},
            {"type": "LevelLogic", "gameOverUI": "Interface/GameOverUI", "gamePauseUI": "Interface/GamePauseUI",
             "nextLevelUI": "Interface/NextLevelUI", "gamePlayUI": "Interface/GamePlayUI",
             "levelObjective": self.objectives, **({"reserves": [f"{ENEMIES}/Wave2", f"{ENEMIES}/Wave3"]} if self.waves else {})}] +
            ([{"type": "BotBudget", "seconds": self.bot_seconds}] if READY["BotBudget"] else [])))
        objects.extend(self.scenery)
        objects.append(self.env)
        enemies = list(self.enemies)
        if self.waves is not None:
            enemies += [obj("Wave1", children=self.waves[0]), obj("Wave2", active=False, children=self.waves[1]),
                        obj("Wave3", active=False, children=self.waves[2])]
        objects.append(obj(ENEMIES, children=enemies))
        objects.extend(self.late)
        if self.stage and READY["GamePlayGUI"]:
            objects.extend(self._display())
        position, yaw = self.player_at
        rig = placed("PlayerRig", "PlayerRig", position if any(position) else None, [0, yaw, 0] if yaw else None,
                     children=[obj("Target", [0, 1.5, 0])])
        if self.stage and READY["GamePlayGUI"]:
            # The display swaps the sniper rifle and the rocket launcher; the inventory keeps out of it.
            rig["overrides"] = {
                "Player": {"components": [{"type": "WeaponInventory", "switchedElsewhere": True}]},
                "Player/Camera/Gunspring/RocketLauncher": {"components": [{"type": "RocketLauncher", "ammo": self.rockets}]},
            }
        objects.append(rig)
        board = [obj("Board", components=[{"type": "Text", "text": "", "position": [30, 80], "size": [400, 80],
                                            "fontSize": 22, "color": [1, 0.95, 0.8, 1]}])]
        if self.hint:
            board.append(obj("Hint", components=[
                {"type": "Text", "text": self.hint, "position": [240, 560], "size": [800, 40], "fontSize": 22,
                 "centred": True, "color": [1, 0.85, 0.3, 1]},
                {"type": "FadeOnStart", "from": 1, "to": 0, "delay": 8, "seconds": 1.5}]))
        objects.append(obj("Objectives", components=[{"type": "Canvas"}, {"type": "ObjectiveBoard", "text": "Objectives/Board"}],
                           children=board))
        for o in objects:
            _with_alpha(o)
        return {"name": self.name, "objects": objects}

    def write(self):
        path = os.path.join(SCENES, f"{self.name}.json")
        with open(path, "w") as f:
            json.dump(self.scene(), f, indent=1)
            f.write("\n")
        return path
