#!/bin/sh
# Starts Debian's openbox on the X display ($DISPLAY) unless a window manager already runs
# there, as on a player's desktop; "stop" ends the one it started. Without a window manager
# Wine blocks a program about 2 s each time one of its windows goes away (a message box
# closed, the window hidden in the tray) while it waits for a reply that never comes.
# Usage: window-manager.sh start|stop STATEFILE   (STATEFILE holds the process id)
set -eu
state=$2

running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

case "$1" in
start)
    [ -n "${DISPLAY:-}" ] || exit 0
    running && exit 0
    # Its output goes to a file, so that it never holds a caller's pipe open (ctest waits
    # for every holder of a test's output). It ends by itself when the display closes. A
    # display that has only just come up has been seen to refuse it once: it is tried again.
    for attempt in 1 2 3; do
        openbox --sm-disable </dev/null >"$state.log" 2>&1 &
        echo $! >"$state"
        tries=0
        while [ $tries -lt 100 ] && kill -0 "$(cat "$state")" 2>/dev/null; do
            running && exit 0
            tries=$((tries + 1))
            sleep 0.05
        done
        kill "$(cat "$state")" 2>/dev/null || true
        sleep 0.5
    done
    echo "openbox did not start on display $DISPLAY:" >&2
    cat "$state.log" >&2
    rm -f "$state"
    exit 1
    ;;
stop)
    if [ -f "$state" ]; then
        kill "$(cat "$state")" 2>/dev/null || true
        rm -f "$state" "$state.log"
    fi
    ;;
esac
