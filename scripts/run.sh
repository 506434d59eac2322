#!/usr/bin/env bash
# Builds the launcher and runs it under Wine.
#
#   scripts/run.sh           demo: lays out a player's folder under build/demo, starts the
#                            launcher there, drops a lobby file into its downloads folder,
#                            prints what was launched, where and how, and stops.
#   scripts/run.sh FOLDER    runs the launcher in FOLDER (the folder that holds mednafen_p1
#                            and mednafen_p2); it keeps config.ini there. Close its window or
#                            press Ctrl+C to stop (without a display: Ctrl+C).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ -z "${DISPLAY:-}" ] && [ -z "${ORVANE_IN_XVFB:-}" ]; then
    scripts/ensure-tools.sh
    # No screen: run on a virtual one.
    exec env ORVANE_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
[ -n "${ORVANE_IN_XVFB:-}" ] || scripts/ensure-tools.sh

cmake --preset mingw >/dev/null
cmake --build --preset mingw --target launcher stand_in wineprefix
build=$root/build/mingw
wine_run=$build/wine-run
exe=$build/app/OrvanePvPLauncher.exe

launcher=
window_manager=
# Ends the launcher if it still runs, then Wine's server and its desktop helpers, before a
# virtual screen closes under them. Safe when the launcher has already exited.
stop_launcher() {
    if [ -n "$launcher" ]; then
        kill "$launcher" 2>/dev/null || true
        wait "$launcher" 2>/dev/null || true
    fi
    WINEPREFIX=$build/wineprefix wineserver -k 2>/dev/null || true
    if [ -n "$window_manager" ]; then
        scripts/window-manager.sh stop "$window_manager"
        rm -f "$window_manager"
    fi
}
trap stop_launcher EXIT
trap 'exit 130' INT TERM

if [ -n "${ORVANE_IN_XVFB:-}" ]; then
    # The virtual screen gets a window manager, as a player's desktop has.
    window_manager=$(mktemp)
    scripts/window-manager.sh start "$window_manager"
fi

if [ $# -gt 0 ]; then
    folder=$(cd "$1" && pwd)
    cp "$exe" "$folder/OrvanePvPLauncher.exe"
    if [ -n "${ORVANE_IN_XVFB:-}" ]; then
        echo "Running the launcher in $folder on a virtual screen (no display here)."
        echo "Press Ctrl+C to stop it."
    else
        echo "Running the launcher in $folder (close its window or press Ctrl+C to stop)"
    fi
    (cd "$folder" && exec "$wine_run" OrvanePvPLauncher.exe) &
    launcher=$!
    wait "$launcher" || true
    launcher=
    exit 0
fi

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

demo=$build/demo
rm -rf "$demo"
program=$demo/Tarn_pvp_coop
downloads=$demo/Downloads
mkdir -p "$downloads"
for copy in mednafen_p1 mednafen_p2; do
    mkdir -p "$program/$copy/games"
    cp "$build/tests/stand_in.exe" "$program/$copy/$copy.exe"
    printf 'FILE "demo.bin" BINARY\r\n' > "$program/$copy/games/demo.cue"
done
cp "$exe" "$program/OrvanePvPLauncher.exe"
printf '\xEF\xBB\xBF\r\nDownloadsFolder = %s\\\r\nOpenBrowserOnStart = 0\r\nCheckRom = 1\r\n' \
    "$(winpath "$downloads")" > "$program/config.ini"

echo "Demo folder: $demo"
(cd "$program" && exec "$wine_run" OrvanePvPLauncher.exe) &
launcher=$!
scripts/wait-for-window.sh "$launcher" "Orvane PvP Launcher" 60

lobby_file=host_demo.bat
dropped=$(date +%s%N)
printf '@echo off\r\nmednafen_p1.exe -connect -netplay.host 127.0.0.1 games\\demo.cue\r\n' \
    > "$downloads/$lobby_file"
echo "Dropped the lobby file $lobby_file into $(winpath "$downloads")"

record=$program/mednafen_p1/mednafen_p1.exe.record.txt
for _ in $(seq 1 600); do
    [ -s "$record" ] && break
    sleep 0.05
done
if [ ! -s "$record" ]; then
    echo "Nothing was launched within 30 s." >&2
    exit 1
fi
started=$(date +%s%N)
{ IFS= read -r command; IFS= read -r folder; } < "$record"
echo "The emulator was started $(( (started - dropped) / 1000000 )) ms after the file arrived" \
    "(the launcher sees it at once and waits 500 ms before the copy)."
echo "Launched: $(winpath "$program/mednafen_p1/$lobby_file") (copied from the downloads folder, run hidden)"
echo "  the batch file started: $command"
echo "  working folder:         $folder"
if [ -e "$downloads/$lobby_file" ]; then
    echo "  the download is still in the downloads folder"
else
    echo "  the download was removed from the downloads folder"
fi
