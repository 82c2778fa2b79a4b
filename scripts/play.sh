#!/usr/bin/env bash
# Sets everything up, builds, and runs the game. Arguments go to the game; without any, it
# plays the first level headless for ten seconds with a short scripted walk (run, turn, jump,
# crouch) and prints what happened.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DRIDGELINE_BENCH=OFF
if [ $# -eq 0 ]; then
  set -- --headless --scene Level1.1 --seconds 10 --input "$root/content/demo/walk.json"
fi
exec "$root/build/app/ridgeline" "$@"
