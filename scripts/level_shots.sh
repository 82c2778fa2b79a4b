#!/usr/bin/env bash
# Builds (unless a game is given), then takes every level as a player meets it under Xvfb into
# docs/levels/ for docs/levels.md: Level1.N-start.png (frame 30, the player at the start) and
# Level1.N-fight.png (the bot playing, at a frame where a soldier is in sight: aimed at, firing
# or falling). The window runs on a fixed 60 fps clock and the bot draws no random numbers, so
# each shot is the same moment on any machine. The PNGs are 960x540 copies of the 1280x720
# window when ImageMagick's convert is there (to keep the folder small), the window's own size
# otherwise. scripts/level_shots.sh OTHER/ridgeline takes another build's levels the same way.
set -euo pipefail
source "$(dirname "$0")/shots_common.sh"
out="$root/docs/levels"
mkdir -p "$out"

shoot() { # name frames args...
  local name="$1" frames="$2"
  shift 2
  local prefs="$work/$name.prefs.json" png="$work/$name.png"
  rm -f "$prefs"
  xvfb-run -a -s "-screen 0 1280x800x24" "$game" --window 1280x720 --prefs "$prefs" --fps 60 --frames "$frames" \
    --screenshot "$png" "$@" >"$work/$name.log" 2>&1 || { cat "$work/$name.log" >&2; return 1; }
  if command -v convert >/dev/null; then
    convert "$png" -resize 960x540 -strip "$out/$name.png"
  else
    cp "$png" "$out/$name.png"
  fi
  echo "docs/levels/$name.png"
}

# The fight's frame per level, chosen among a few candidates around the bot's shots and first
# kill (its log stamps each with its frame): in the scope on a soldier (3, 6, 9, 10, 11, 12), or
# the kill camera on a soldier going down (1, 2, 4, 5, 7, 8).
declare -A fight=(
  [1]=204 [2]=552 [3]=241 [4]=451 [5]=279 [6]=134
  [7]=360 [8]=520 [9]=157 [10]=95 [11]=85 [12]=85
)

# Two levels at a time: each run draws in software, on every core it can get.
pids=()
for n in $(seq 1 12); do
  (shoot "Level1.$n-start" 30 --scene "Level1.$n" && shoot "Level1.$n-fight" "${fight[$n]}" --scene "Level1.$n" --bot) &
  pids+=($!)
  if (( n % 2 == 0 )); then
    for pid in "${pids[@]}"; do wait "$pid"; done
    pids=()
  fi
done
