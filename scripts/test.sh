#!/usr/bin/env bash
# Checks the formatting, builds the launcher and its tests for Windows with warnings as errors,
# checks that clang builds the launcher without a warning and that a second build gives the
# same bytes, and runs every test under Wine and Xvfb.
# Usage: scripts/test.sh [extra ctest arguments, e.g. -R Dispatch]
set -euo pipefail
cd "$(dirname "$0")/.."

ORVANE_NEED_BROWSER=1 scripts/ensure-tools.sh

scripts/check-format.sh
cmake --preset mingw -D ORVANE_WERROR=ON
cmake --build --preset mingw
scripts/check-clang.sh
scripts/check-reproducible.sh
# Tests that open windows need a display; a private Xvfb keeps them off the user's screen.
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset mingw "$@"
