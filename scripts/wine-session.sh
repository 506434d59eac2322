#!/bin/sh
# Starts or ends the Wine session that the tests share: one persistent wineserver with
# the desktop's helper processes already running, so that test programs started in
# parallel never race to bring them up.
# Usage: wine-session.sh start|stop PREFIX
set -eu
export WINEPREFIX="$2" WINEDEBUG=-all LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
case "$1" in
start)
    # Both leave processes behind (the server, the desktop's helpers): they must not hold
    # the test runner's output open.
    wineserver -p </dev/null >/dev/null 2>&1
    wine cmd /c exit 0 </dev/null >/dev/null 2>&1
    ;;
stop)
    wineserver -k || true
    ;;
esac
