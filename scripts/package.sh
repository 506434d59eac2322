#!/usr/bin/env bash
# Builds the release archive build/mingw/package/OrvanePvPLauncher-<version>-win64.zip: the
# program (the same file the tests run), the player guide in Russian and SHA256SUMS.
# The lobby host is a build setting; for a release, set it once before packing:
#   cmake --preset mingw -D ORVANE_LOBBY_HOST=<the lobby's host name>
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-tools.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target launcher
build=build/mingw
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
archive=$(ls "$build"/package/*.zip)

echo "Archive: $archive"
unzip -l "$archive"
echo "The program in the build folder and in the archive:"
sha256sum "$build/app/OrvanePvPLauncher.exe"
unzip -p "$archive" '*/OrvanePvPLauncher.exe' | sha256sum | sed 's|-$|(in the archive)|'

# Unpacked as a player would: the checksums must hold.
unpacked=$build/package/unpacked
unzip -q "$archive" -d "$unpacked"
(cd "$unpacked"/*/ && sha256sum -c SHA256SUMS)
rm -rf "$unpacked"

host=$(sed -n 's/^ORVANE_LOBBY_HOST:STRING=//p' "$build/CMakeCache.txt")
if [ "$host" = lobby.example.org ]; then
    cat >&2 <<WARNING

WARNING: this build opens the EXAMPLE lobby host ($host), not a real lobby.
         Do not publish this archive. For a release, set the host and pack again:
           cmake --preset mingw -D ORVANE_LOBBY_HOST=<the lobby's host name>
           scripts/package.sh
WARNING
fi
