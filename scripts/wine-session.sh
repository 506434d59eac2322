#!/bin/sh
# Starts or ends the Wine session that the tests share: a window manager on the display,
# as players have, and one persistent wineserver with the desktop's helper processes
# already running, so that test programs started in parallel never race to bring them up.
# Usage: wine-session.sh start PREFIX [KEEPER] | stop PREFIX
# KEEPER is the test build's session_keeper.exe, which keeps Wine's desktop open until
# the session ends.
set -eu
export WINEPREFIX="$2" WINEDEBUG=-all LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
wm_state=$WINEPREFIX/.window-manager.pid
case "$1" in
start)
    # First, so that every window Wine makes is managed from the start.
    "$(dirname "$0")/window-manager.sh" start "$wm_state"
    # These leave processes behind (the server, the services, the desktop process that also
    # hosts the tray): started here with their output elsewhere, so that none of them is
    # started later by a test program and holds that test's output open until the end.
    # A server that is already running (the listing of the tests starts one) is ended
    # first: it is not persistent, so it would end at the first pause of 3 s without a
    # Windows program and take these helpers with it, and the next test would start new
    # ones that hold its output open until the following pause.
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    wineserver -p </dev/null >/dev/null 2>&1
    wine cmd /c exit 0 </dev/null >/dev/null 2>&1
    if [ -n "${DISPLAY:-}" ]; then
        if [ -n "${3:-}" ]; then
            # The desktop would otherwise end at the first pause of a second without a
            # Windows program, and the next test would start it as its own child.
            wine "$3" </dev/null >/dev/null 2>&1 &
        fi
        wine rundll32 user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
    fi
    ;;
stop)
    wineserver -k || true
    "$(dirname "$0")/window-manager.sh" stop "$wm_state"
    ;;
esac
