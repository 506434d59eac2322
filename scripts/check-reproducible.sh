#!/usr/bin/env bash
# Builds the launcher a second time, from a copy of the sources in another folder, and checks
# that the program file is byte for byte the one in the preset's build folder: anyone who
# builds the same commit must be able to reproduce a published checksum. Prints both hashes;
# fails when they differ.
#   scripts/check-reproducible.sh [preset [built]]   (default: mingw; the test command gives ci)
# With "built", the preset's build folder is taken as it stands, neither configured nor built
# again: the test command runs this beside its tests, which that folder serves meanwhile.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
preset=${1:-mingw}
build=$root/build/$preset
first=$build/app/OrvanePvPLauncher.exe

if [ "${2:-}" != built ]; then
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target launcher >/dev/null
fi

# The same settings as the first build, nothing else: only the program, no tests.
host=$(sed -n 's/^ORVANE_LOBBY_HOST:STRING=//p' "$build/CMakeCache.txt")
type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
again=$root/build/reproduce
rm -rf "$again"
mkdir -p "$again/source"
tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$again/source" -xf -
cmake -S "$again/source" -B "$again/build" -G Ninja \
    -D CMAKE_TOOLCHAIN_FILE="$again/source/cmake/mingw-w64-x86_64.cmake" \
    -D CMAKE_BUILD_TYPE="$type" -D ORVANE_BUILD_TESTS=OFF -D ORVANE_LOBBY_HOST="$host" >/dev/null
cmake --build "$again/build" --target launcher >/dev/null
second=$again/build/app/OrvanePvPLauncher.exe

echo "Reproducible build check:"
sha256sum "$first" "$second"
if ! cmp -s "$first" "$second"; then
    echo "The two builds differ: the program file is not reproducible." >&2
    cmp -l "$first" "$second" | head -5 >&2 || true
    exit 1
fi
echo "Both builds are byte for byte the same ($(stat -c %s "$first") bytes)."
rm -rf "$again"
