#!/usr/bin/env bash
# The golden-report check on its own: builds, then runs the fixed headless runs of
# tests/golden/cases.json and compares their reports, logs and summaries with
# tests/golden/expected/. With --update it writes what the runs give now instead: do that only
# for a change that means to change what the game does, and say why in its commit.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh" "$root/build"
if [ "${1:-}" = "--update" ]; then
  rm -rf "$root/tests/golden/expected"
  RIDGELINE_GOLDEN_UPDATE=1 "$root/build/tests/golden_tests"
  git -C "$root" status --short tests/golden/expected
else
  "$root/build/tests/golden_tests"
fi
