#!/usr/bin/env bash
# Runs each fuzz target of a RIDGELINE_FUZZ build for a bounded time:
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]     (targets: scene prefs input; default all)
# Each starts from its seeds; with RIDGELINE_FUZZ_KEEP=1 what it learns stays in
# BUILD_DIR/corpus/TARGET for the next run (otherwise that folder starts empty, so that the
# start-up run over the corpus, which -max_total_time does not bound, stays small). A crash stops the run with its input in BUILD_DIR/crashes/TARGET/ and the end of the
# fuzzer's report; copy that input into fuzz/regressions/TARGET/ once it is understood.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scene prefs input)

seeds() {
  case "$1" in
    scene) echo "$root/content/prefabs $root/tests/scenes $root/content/scenes $root/fuzz/regressions/scene" ;;
    prefs) echo "$root/fuzz/corpus/prefs $root/fuzz/regressions/prefs" ;;
    input) echo "$root/fuzz/corpus/input $root/content/demo $root/fuzz/regressions/input" ;;
    *) echo "fuzz/run.sh: no target \"$1\" (scene, prefs, input)" >&2; exit 2 ;;
  esac
}

status=0
for t in "${targets[@]}"; do
  dirs="$(seeds "$t")"
  corpus="$build/corpus/$t"
  crashes="$build/crashes/$t"
  log="$build/fuzz-$t.log"
  [ "${RIDGELINE_FUZZ_KEEP:-0}" = 1 ] || rm -rf "$corpus"
  mkdir -p "$corpus" "$crashes"
  # The first folder is the one libFuzzer adds to; the seeds are only read. A run that takes
  # longer than -timeout or more than -rss_limit_mb is a fault like a crash. -max_len keeps to
  # inputs the size of a level file.
  # shellcheck disable=SC2086
  if "$build/fuzz/fuzz_$t" "$corpus" $dirs -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
       -max_len=65536 -artifact_prefix="$crashes/" -print_final_stats=1 >"$log" 2>&1; then
    echo "fuzz $t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds}s, nothing found"
  else
    status=1
    echo "fuzz $t: FOUND A FAULT (input in $crashes/, whole report in $log):"
    grep -E "ERROR|runtime error|SUMMARY|Test unit written|differ|terminate|what\(\)" "$log" | head -20 || tail -30 "$log"
  fi
done
exit $status
