#!/bin/sh
# Builds the scan benchmark and runs it under the build tree's Wine wrapper.
#   scripts/bench.sh [build folder]     (default: build/mingw, configured if missing)
set -e
cd "$(dirname "$0")/.."
build=${1:-build/mingw}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset mingw -B "$build"
fi
cmake --build "$build" --target run_scan_benchmark
