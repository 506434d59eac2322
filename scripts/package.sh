#!/usr/bin/env bash
# Builds the release archive build/release/package/OrvanePvPLauncher-<version>-win64.zip: the
# program, the player guide in Russian and SHA256SUMS. The program is built alone (preset
# "release": no tests, no Wine, no GoogleTest) with the lobby host of the tested build, and
# the archive is kept only when its program has the SHA-256 of the one scripts/test.sh
# tested (build/ci/tested-launcher.sha256).
# For a release, set the lobby host of the tested build, test, then pack:
#   cmake --preset ci -D ORVANE_LOBBY_HOST=<the lobby's host name>
#   scripts/test.sh
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

ORVANE_NEED_TESTS=0 scripts/ensure-tools.sh
tested_build=build/ci
record=$tested_build/tested-launcher.sha256
if [ ! -s "$record" ]; then
    echo "No tested program ($record): run scripts/test.sh first." >&2
    echo "The archive holds only the program that passed the tests." >&2
    exit 1
fi
tested=$(cut -d' ' -f1 "$record")
host=$(sed -n 's/^ORVANE_LOBBY_HOST:STRING=//p' "$tested_build/CMakeCache.txt")

cmake --preset release -D ORVANE_LOBBY_HOST="$host" >/dev/null
cmake --build --preset release
build=build/release
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
archive=$(ls "$build"/package/*.zip)

echo "Archive: $archive"
unzip -l "$archive"
packed=$(unzip -p "$archive" '*/OrvanePvPLauncher.exe' | sha256sum | cut -d' ' -f1)
echo "The program that was tested and the one in the archive:"
echo "$tested  $tested_build/app/OrvanePvPLauncher.exe (tested)"
echo "$packed  (in the archive)"
if [ "$packed" != "$tested" ]; then
    rm -f "$archive"
    echo "The program in the archive is not the one that was tested (the sources or the" >&2
    echo "settings changed since): run scripts/test.sh again, then pack. Archive removed." >&2
    exit 1
fi

# Unpacked as a player would: the checksums must hold.
unpacked=$build/package/unpacked
unzip -q "$archive" -d "$unpacked"
(cd "$unpacked"/*/ && sha256sum -c SHA256SUMS)
rm -rf "$unpacked"

if [ "$host" = lobby.example.org ]; then
    cat >&2 <<WARNING

WARNING: this build opens the EXAMPLE lobby host ($host), not a real lobby.
         Do not publish this archive. For a release, set the host, test and pack again:
           cmake --preset ci -D ORVANE_LOBBY_HOST=<the lobby's host name>
           scripts/test.sh
           scripts/package.sh
WARNING
fi
