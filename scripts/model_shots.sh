#!/usr/bin/env bash
# Builds (unless a game is given), then takes close-ups of the models in play under Xvfb into
# docs/models/: soldiers standing, aiming and fallen, the jeep and the tank, Level1.1 seen by
# the player (by the bunkers, the sniper rifle in the arms; by the jeep), and the arms with
# each gun, screwing on the silencer, throwing a grenade and slashing with the knife. The
# window runs on a fixed 60 fps clock, so each shot is the same moment on any machine. With a game and a prefix
# (scripts/model_shots.sh OTHER/ridgeline before) it shoots another build's Level1.1 views the
# same way, for a before-and-after.
set -euo pipefail
source "$(dirname "$0")/shots_common.sh"
prefix="${2:-after}"
out="$root/docs/models"
mkdir -p "$out"

shoot() { # name frames args...
  local name="$1" frames="$2"
  shift 2
  rm -f "$work/prefs.json"
  xvfb-run -a -s "-screen 0 1280x800x24" "$game" --window 1280x720 --prefs "$work/prefs.json" --fps 60 --frames "$frames" --screenshot "$out/$name.png" "$@" \
    >/dev/null 2>&1
  echo "docs/models/$name.png"
}

# Level1.1 with the player put somewhere else, looking a given way.
placed() { # file x z yaw
  python3 - "$content/scenes/Level1.1.json" "$1" "$2" "$3" "$4" <<'PY'
import json, sys
scene, out, x, z, yaw = sys.argv[1:]
d = json.load(open(scene))
for o in d["objects"]:
    if o.get("prefab") == "PlayerRig" or o.get("name") == "PlayerRig":
        o["position"], o["rotation"] = [float(x), 0, float(z)], [0, float(yaw), 0]
json.dump(d, open(out, "w"))
PY
}

placed "$work/bunker.json" -6 60 20
placed "$work/jeep.json" -43 31 -55  # beside the jeep setting off on its circuit
shoot "$prefix-level" 30 --scene-file "$work/bunker.json"
shoot "$prefix-jeep-in-level" 30 --scene-file "$work/jeep.json"
[ "$prefix" = after ] || exit 0

cat >"$work/soldiers.json" <<'JSON'
{"name": "Showcase", "objects": [
  {"name": "Ground", "scale": [60, 1, 60], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "sand"}]},
  {"name": "Eye", "tag": "MainCamera", "position": [0, 1.3, -3.6], "rotation": [6, 0, 0], "components": [{"type": "Camera", "fieldOfView": 45}]},
  {"name": "Idle", "position": [-1.3, 0, 0], "rotation": [0, 200, 0], "components": [{"type": "ModelRig", "model": "soldier"}, {"type": "ClipAnimation", "clips": ["soldier/Idle/loop"], "clip": "soldier/Idle/loop"}]},
  {"name": "Aim", "position": [0.2, 0, 0.4], "rotation": [0, 160, 0], "components": [{"type": "ModelRig", "model": "soldier"}, {"type": "ClipAnimation", "clips": ["soldier/Aim/loop"], "clip": "soldier/Aim/loop"}]},
  {"name": "Dead", "position": [1.2, 0, -0.6], "rotation": [0, 100, 0], "components": [{"type": "ModelRig", "model": "soldier"}, {"type": "ClipAnimation", "clips": ["soldier/Death2"], "clip": "soldier/Death2"}]}
]}
JSON
cat >"$work/vehicles.json" <<'JSON'
{"name": "Showcase", "objects": [
  {"name": "Ground", "scale": [80, 1, 80], "components": [{"type": "MeshRenderer", "mesh": "plane", "material": "sand"}]},
  {"name": "Eye", "tag": "MainCamera", "position": [2, 3.2, -9.5], "rotation": [14, -8, 0], "components": [{"type": "Camera", "fieldOfView": 50}]},
  {"name": "Jeep", "position": [-3.2, 0, -1], "rotation": [0, 140, 0], "components": [{"type": "MeshRenderer", "model": "jeep"}]},
  {"name": "Tank", "position": [3.5, 0, 3], "rotation": [0, 215, 0], "components": [{"type": "MeshRenderer", "model": "tank"}]}
]}
JSON
shoot soldiers 300 --scene-file "$work/soldiers.json"
shoot vehicles 10 --scene-file "$work/vehicles.json"

# The arms: the rifle is drawn in a copy of the content whose player starts with it.
cp -r "$content" "$work/rifle-content"
python3 - "$work/rifle-content/prefabs/PlayerRig.json" <<'PY'
import json, sys
path = sys.argv[1]
d = json.load(open(path))
for c in [c for ch in d["children"] for c in ch.get("components", [])]:
    if c["type"] == "WeaponInventory":
        c["currentWeapon"] = 0
json.dump(d, open(path, "w"))
PY
press() { # file frame button
  printf '{"events": [{"frame": %s, "button": "%s", "down": true}, {"frame": %s, "button": "%s", "down": false}]}' \
    "$2" "$3" "$(($2 + 4))" "$3" >"$1"
}
press "$work/silencer.json" 60 Special
press "$work/throw.json" 60 ThrowGrenade
press "$work/knife.json" 60 Melee
shoot arms-rifle 50 --scene-file "$work/bunker.json" --content "$work/rifle-content"
shoot arms-silencer 90 --scene-file "$work/bunker.json" --content "$work/rifle-content" --input "$work/silencer.json"
shoot arms-throw 76 --scene-file "$work/bunker.json" --content "$work/rifle-content" --input "$work/throw.json"
shoot arms-sniper 50 --scene-file "$work/bunker.json"
shoot arms-knife 75 --scene-file "$work/bunker.json" --input "$work/knife.json"
