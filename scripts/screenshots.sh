#!/usr/bin/env bash
# Builds, then takes the README's screenshots of the menus and panels under Xvfb, each at a
# 16:9 window (1280x720) and a phone's 20:9 (1600x720), into docs/screens/. A fresh
# preferences file in a temporary folder keeps the player's own settings out of it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DRIDGELINE_BENCH=OFF
game="$root/build/app/ridgeline"
out="$root/docs/screens"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Taps and keys by frame (the window's clock is the wall's; frames are not). Touches count from
# the bottom of a 720-pixel-high window; the 20:9 window's layout is centred, 160 pixels in.
script() { printf '{"events": [%s]}' "$1" >"$work/$2.json"; echo "$work/$2.json"; }
tap() { # frame x y (interface pixels, from the top-left of the 1280 x 720 layout)
  printf '{"frame": %d, "touch": 0, "phase": "began", "x": %s, "y": %s}, {"frame": %d, "touch": 0, "phase": "ended", "x": %s, "y": %s}' \
    "$1" "$(($2 + ${offset}))" "$((720 - $3))" "$(($1 + 2))" "$(($2 + ${offset}))" "$((720 - $3))"
}
key() { printf '{"frame": %d, "key": "%s", "down": true}, {"frame": %d, "key": "%s", "down": false}' "$1" "$2" "$(($1 + 2))" "$2"; }

shoot() { # name frames args...
  local name="$1" frames="$2"
  shift 2
  rm -f "$work/prefs.json"
  printf '{"format": "ridgeline-preferences", "version": 1, "values": {"level1:2": {"int": 1}, "level1:3": {"int": 1}}}' >"$work/prefs.json"
  xvfb-run -a -s "-screen 0 1700x800x24" "$game" --window "$size" --prefs "$work/prefs.json" --frames "$frames" \
    --screenshot "$out/$name-$shape.png" "$@" >/dev/null 2>&1
  echo "docs/screens/$name-$shape.png"
}

# The first level with nothing left to defeat: it is won 2.5 s in, the real level behind the panel.
sed -e '/"levelObjective": \[/,/\]/c\     "levelObjective": []' "$root/content/scenes/Level1.1.json" >"$work/won.json"

for shape in 16x9 20x9; do
  if [ "$shape" = 16x9 ]; then size=1280x720 offset=0; else size=1600x720 offset=160; fi
  shoot menu 60 --scene Menu
  shoot options 90 --scene Menu --input "$(script "$(tap 20 640 425)" options)"
  shoot levels 10 --scene LevelScreen1
  shoot loading 8 --scene LevelScreen1 --input "$(script "$(tap 5 180 250)" loading)"
  shoot pause 60 --scene Level1.1 --input "$(script "$(key 30 P)" pause)"
  shoot interstitial 60 --scene Level1.1 --ads-ready --input "$(script "$(key 30 P)" interstitial)"
  shoot complete 400 --scene-file "$work/won.json"
  shoot failed 1500 --scene-file "$root/tests/scenes/player/fall.json"
done
