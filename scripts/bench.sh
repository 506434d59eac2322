#!/bin/sh
# Measures what the launcher's tick costs the player, beside a bare lister, at 1,000,
# 50,000 and 200,000 files; and at 1,000 and 200,000 files the time from a lobby file's
# arrival to the emulator's start and the window's longest stall while a match launches
# (bench/tick_bench.py). Prints the tables. About 12 minutes.
#   scripts/bench.sh [build folder]
# The build folder defaults to build/ci, the test command's (configured when missing). The
# test folders are made from the Linux side in <build folder>/bench-data and kept for the
# next run.
#
# With "startup" first: the launcher's start beside a minimal window program at 0, 50,000 and
# 200,000 files (how soon the window answers, its longest stall while the first listing runs,
# the memory it keeps), 8 interleaved rounds (bench/startup_bench.py). Further launchers, each
# an .exe or a build folder, optionally named (name=path), are measured in the same rounds.
# About 6 minutes for one launcher, 3 more for each further one.
#   scripts/bench.sh startup [build folder [[name=]launcher ...]]
set -e
cd "$(dirname "$0")/.."
bench=tick
if [ "${1:-}" = startup ]; then
    bench=startup
    shift
fi
build=${1:-build/ci}
if [ $# -gt 0 ]; then
    shift
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake --preset ci -B "$build"
fi
if [ "$bench" = startup ]; then
    cmake --build "$build" --target launcher minimal_window startup_probe session_keeper \
        wineprefix
    if [ -z "${DISPLAY:-}" ]; then
        # A display of its own: other runs on the machine may be choosing one at this moment.
        display=$((200 + $(od -An -N2 -tu2 /dev/urandom) % 700))
        exec xvfb-run -a -n "$display" -s "-screen 0 1280x1024x24" \
            python3 bench/startup_bench.py "$build" "$@"
    fi
    exec python3 bench/startup_bench.py "$build" "$@"
fi
cmake --build "$build" --target launcher bare_lister window_probe timed_stand_in wineprefix
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" python3 bench/tick_bench.py "$build"
fi
exec python3 bench/tick_bench.py "$build"
