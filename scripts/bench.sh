#!/bin/sh
# Measures what the launcher's tick costs the player, beside a bare lister, at 1,000,
# 50,000 and 200,000 files; and at 1,000 and 200,000 files the time from a lobby file's
# arrival to the emulator's start and the window's longest stall while a match launches
# (bench/tick_bench.py). Prints the tables. About 12 minutes.
#   scripts/bench.sh [build folder]
# The build folder defaults to build/ci, the test command's (configured when missing). The
# test folders are made from the Linux side in <build folder>/bench-data and kept for the
# next run.
set -e
cd "$(dirname "$0")/.."
build=${1:-build/ci}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset ci -B "$build"
fi
cmake --build "$build" --target launcher bare_lister window_probe timed_stand_in wineprefix
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/tick_bench.py "$build"
fi
exec python3 bench/tick_bench.py "$build"
