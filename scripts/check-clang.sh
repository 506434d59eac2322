#!/usr/bin/env bash
# Builds the launcher with a second compiler, Debian's clang for x86_64-w64-windows-gnu
# (preset "clang", build/clang) and fails on any warning. Everything is
# compiled every time, so that a warning in an unchanged file is still reported. The warning
# flags are the project's own (CMakeLists.txt: -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow).
set -euo pipefail
cd "$(dirname "$0")/.."
log=build/clang-build.log
mkdir -p build
cmake --preset clang >/dev/null
if ! cmake --build --preset clang --clean-first >"$log" 2>&1; then
    cat "$log" >&2
    echo "The clang build failed." >&2
    exit 1
fi
if grep -qi 'warning' "$log"; then
    grep -i -B2 -A6 'warning' "$log" >&2
    echo "The clang build has warnings (full log: $log)." >&2
    exit 1
fi
echo "clang $(clang -dumpversion), x86_64-w64-windows-gnu: the launcher builds with -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow and no warning."
