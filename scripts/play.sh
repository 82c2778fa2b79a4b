#!/usr/bin/env bash
# Sets everything up, builds, and runs the game. Arguments go to the game; without any, it
# opens the game at its intro in a window, or, on a machine without a display, says so and
# plays 16 s headless (a scripted player taps through the menus into the first level and
# walks, shoots and throws there) and prints what happened.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DRIDGELINE_BENCH=OFF
exec "$root/build/app/ridgeline" "$@"
