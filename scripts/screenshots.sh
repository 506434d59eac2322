#!/bin/sh
# Takes a picture of each view of the launcher's window under Xvfb and Wine and stores
# them as docs/screenshot-info.png and docs/screenshot-settings.png.
#
#   scripts/screenshots.sh [build folder]     (default: build/mingw)
#
# The ShellScreenshots test of e2e_test runs the built launcher in a demo folder with
# its own config.ini, inside a Wine virtual desktop so that Wine draws the window frame
# itself. For each view it writes the window's place to <view>.rect and waits for
# <view>.taken; this script takes the picture from the X screen in between. Needs
# xvfb-run and ImageMagick (import, convert).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/mingw}" && pwd)

cmake --build "$build" --target e2e_test

# Wine draws the caption buttons with Marlett; a prefix without it shows letters there.
# Only Marlett: Wine's own Tahoma would replace the system font and lacks the arrow of
# the rules text.
fonts=$build/wineprefix/drive_c/windows/Fonts
if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ ! -f "$fonts/marlett.ttf" ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
fi

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
export ORVANE_SCREENSHOT_DIR="$shots"

cd "$build/tests/e2e"
xvfb-run -a -s "-screen 0 800x600x24" sh -c '
    build=$1 shots=$2
    "$build/wine-run" explorer /desktop=screenshots,800x600 ./e2e_test.exe \
        --gtest_filter="ShellScreenshots.*" &
    for view in info settings; do
        tries=0
        while [ ! -s "$shots/$view.rect" ]; do
            tries=$((tries + 1))
            [ $tries -le 600 ] || { echo "no $view view to picture" >&2; exit 1; }
            sleep 0.1
        done
        read -r width height x y < "$shots/$view.rect"
        import -window root -crop "${width}x${height}+${x}+${y}" +repage "$shots/$view.png"
        touch "$shots/$view.taken"
    done
    wait
' sh "$build" "$shots"

mkdir -p "$root/docs"
for view in info settings; do
    convert "$shots/$view.png" -strip "$root/docs/screenshot-$view.png"
    echo "docs/screenshot-$view.png"
done
