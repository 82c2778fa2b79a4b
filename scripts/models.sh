#!/usr/bin/env bash
# Rebuilds every model in content/models/ from its script in models/ with Blender, headless.
# The exported files are committed: building and testing the game never needs Blender. With
# names (scripts/models.sh crate jeep) it rebuilds only those.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/setup.sh" blender python3-numpy

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for script in "$root"/models/*.py; do
    name="$(basename "$script" .py)"
    # Shared modules, not models.
    case "$name" in common | rigging | shapes) continue ;; esac
    names+=("$name")
  done
fi

mkdir -p "$root/content/models"
for name in "${names[@]}"; do
  script="$root/models/$name.py"
  [ -f "$script" ] || { echo "models: no script models/$name.py" >&2; exit 1; }
  log="$(mktemp)"
  if ! blender --background --factory-startup --python-exit-code 1 --python "$script" -- "$root/content/models/$name.glb" >"$log" 2>&1; then
    cat "$log" >&2
    echo "models: $name failed" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
  echo "models: content/models/$name.glb ($(stat -c %s "$root/content/models/$name.glb") bytes)"
done
