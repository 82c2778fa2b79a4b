#!/usr/bin/env bash
# Sets everything up, builds, and runs the game. Arguments go to the game; without any, it
# opens the first level in a window, or, on a machine without a display, says so and plays
# that level headless for ten seconds with a short scripted walk and prints what happened.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DRIDGELINE_BENCH=OFF
exec "$root/build/app/ridgeline" "$@"
