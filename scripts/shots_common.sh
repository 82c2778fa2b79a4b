# Sourced by the screenshot scripts: the game to shoot (this checkout's, set up and built, unless
# the script was given another build's program as $1) in $game, that game's own content folder
# in $content (so an older build is shot with the levels it knew), the checkout in $root, and a
# scratch folder in $work that goes at exit.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="${1:-}"
if [ -z "$game" ]; then
  "$root/scripts/setup.sh"
  "$root/scripts/build.sh" "$root/build" -DRIDGELINE_BENCH=OFF
  game="$root/build/app/ridgeline"
fi
content="$(dirname "$(dirname "$game")")/../content"
[ -d "$content" ] || content="$root/content"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
