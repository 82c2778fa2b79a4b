#!/usr/bin/env bash
# Records content/demos/Level1.N.jsonl for every level (or the levels given: 3 7) from the bot,
# each from the level's start to two seconds after the bot has won it. Record them again when a
# change alters how the game plays (the replay test says which demo and frame stopped matching).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${GAME:-$root/build/app/ridgeline}"
[ -x "$game" ] || { "$root/scripts/setup.sh" && "$root/scripts/build.sh" "$root/build" -DRIDGELINE_BENCH=OFF; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$root/content/demos"
levels=("$@")
[ ${#levels[@]} -gt 0 ] || levels=(1 2 3 4 5 6 7 8 9 10 11 12)
for n in "${levels[@]}"; do
  scene="Level1.$n"
  rm -f "$work/prefs.json"
  "$game" --headless --scene "$scene" --bot --seconds 300 --prefs "$work/prefs.json" --report "$work/r.json" >/dev/null
  won=$(python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["bot"]; print(b["timeToWin"] if b["won"] else "")' "$work/r.json")
  [ -n "$won" ] || { echo "the bot did not win $scene" >&2; exit 1; }
  seconds=$(python3 -c "import math; print(math.ceil($won) + 2)")
  rm -f "$work/prefs.json"
  "$game" --headless --scene "$scene" --bot --seconds "$seconds" --prefs "$work/prefs.json" \
    --record "$root/content/demos/$scene.jsonl" >/dev/null
  echo "content/demos/$scene.jsonl: $seconds s ($(du -k "$root/content/demos/$scene.jsonl" | cut -f1) KB)"
done
