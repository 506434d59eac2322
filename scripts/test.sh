#!/usr/bin/env bash
# Checks the formatting, builds the launcher and its tests for Windows with warnings as errors
# (preset "ci", build/ci, so that a developer's build/mingw stays as it is), checks that clang
# builds the launcher without a warning and that a second build gives the same bytes (both
# beside the tests), and runs every test under Wine on a virtual screen with a window manager (the Wine session of the
# tests starts openbox there). A full run that passes records the SHA-256 of the program it
# tested in build/ci/tested-launcher.sha256, which scripts/package.sh checks the archive
# against.
# Usage: scripts/test.sh [extra ctest arguments, e.g. -R Dispatch]
set -euo pipefail
cd "$(dirname "$0")/.."

ORVANE_NEED_BROWSER=1 scripts/ensure-tools.sh

build=build/ci
tested=$build/tested-launcher.sha256
rm -f "$tested"
scripts/check-format.sh
cmake --preset ci
cmake --build --preset ci
# The clang build and the second build of the reproducibility check run beside the tests, at
# the lowest priority: the tests mostly wait on Wine, and these take what they leave idle.
# Their output follows the tests'; either failing fails the command.
checks_log=build/checks.log
(nice -n 19 scripts/check-clang.sh && nice -n 19 scripts/check-reproducible.sh ci built) \
    >"$checks_log" 2>&1 &
checks=$!
finish_checks() {
    local passed=0
    wait "$checks" || passed=$?
    cat "$checks_log"
    if [ "$passed" -ne 0 ]; then
        echo "The clang build or the reproducibility check failed (log: $checks_log)." >&2
        exit "$passed"
    fi
}
# Tests that open windows need a display; a private Xvfb keeps them off the user's screen.
# Display numbers are taken from a random start: other runs on the machine may be choosing
# one at the same moment. The Wine session is started before ctest lists the tests (each
# test program is asked for its list under Wine: 1.5 s in all with a running session, 48 s
# without); its first test starts it again and its last ends it, as does this script when
# the tests chosen needed none.
tests_passed=0
xvfb-run -a -n $((200 + RANDOM % 700)) -s "-screen 0 1280x1024x24" sh -c '
    prefix=$1
    shift
    scripts/wine-session.sh start "$prefix" "$(dirname "$prefix")/tests/session_keeper.exe" || exit
    ctest --preset ci "$@"
    passed=$?
    scripts/wine-session.sh stop "$prefix" >/dev/null 2>&1
    exit $passed
' sh "$PWD/$build/wineprefix" "$@" || tests_passed=$?
finish_checks
if [ "$tests_passed" -ne 0 ]; then
    exit "$tests_passed"
fi
if [ $# -eq 0 ]; then
    (cd "$build/app" && sha256sum OrvanePvPLauncher.exe) >"$tested"
    echo "Tested: $(cat "$tested")"
fi
