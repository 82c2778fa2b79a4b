#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite: once in an optimised build and
# once with the address and undefined-behaviour sanitizers; then each fuzz target for a short
# while (fuzz/README.md; RIDGELINE_FUZZ_SECONDS, default 30 each). The benchmarks are built
# too, so they cannot rot, but not run (see bench/README.md).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh"

echo "== build and test"
"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs"

echo "== build and test with sanitizers"
"$root/scripts/build.sh" "$root/build-sanitize" -DRIDGELINE_SANITIZE=ON -DRIDGELINE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$jobs"

echo "== fuzz"
"$root/scripts/build.sh" "$root/build-fuzz" -DRIDGELINE_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
"$root/fuzz/run.sh" "$root/build-fuzz" "${RIDGELINE_FUZZ_SECONDS:-30}"
