#!/bin/sh
# Builds the scan benchmark and runs it under the build tree's Wine wrapper.
#   scripts/bench.sh [build folder] [Windows folder to keep the test files in]
# The build folder defaults to build/mingw (configured when missing). Creating the
# 61,000 files takes minutes under Wine; with a folder such as 'C:\scanbench' they are
# made once and reused by later runs.
set -e
cd "$(dirname "$0")/.."
build=${1:-build/mingw}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset mingw -B "$build"
fi
cmake --build "$build" --target scan_benchmark wineprefix
exec "$build/wine-run" "$build/bench/scan_benchmark.exe" ${2:+"$2"}
