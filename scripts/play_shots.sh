#!/usr/bin/env bash
# Builds (unless a game is given), then takes Level1.1 as a player meets it under Xvfb into
# docs/play/: the heads-up display with the touch controls at 16:9 and 20:9, and the moment
# the soldiers have won (the player lying in the sand behind "Mission failed"). With a game and
# a prefix (scripts/play_shots.sh OTHER/ridgeline before) it takes another build's the same way,
# for a before-and-after. The window runs on a fixed clock, so each shot is the same moment on
# any machine.
set -euo pipefail
source "$(dirname "$0")/shots_common.sh"
prefix="${2:-after}"
out="$root/docs/play"
mkdir -p "$out"

shoot() { # name window fps frames args...
  local name="$1" window="$2" fps="$3" frames="$4"
  shift 4
  rm -f "$work/prefs.json"
  xvfb-run -a -s "-screen 0 1700x800x24" "$game" --window "$window" --prefs "$work/prefs.json" --fps "$fps" \
    --frames "$frames" --screenshot "$out/$prefix-$name.png" "$@" >/dev/null 2>&1
  echo "docs/play/$prefix-$name.png"
}

# By the bunkers, a soldier in sight.
python3 - "$content/scenes/Level1.1.json" "$work/bunker.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
for o in d["objects"]:
    if o.get("prefab") == "PlayerRig" or o.get("name") == "PlayerRig":
        o["position"], o["rotation"] = [-8, 0, 52], [0, 25, 0]
json.dump(d, open(sys.argv[2], "w"))
PY
shoot hud-16x9 1280x720 60 90 --scene-file "$work/bunker.json" --touch
shoot hud-20x9 1600x720 60 90 --scene-file "$work/bunker.json" --touch
# Standing in the open at the start until the soldiers win: 50 s of play in 20 fps frames.
shoot dead 1280x720 20 1000 --scene Level1.1
