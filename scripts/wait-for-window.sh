#!/bin/sh
# Waits until the X display ($DISPLAY) has a window with the title that belongs to the Linux
# process (Wine gives each window its process's id, _NET_WM_PID). The launcher makes its
# window once it has read its settings and taken its first look at the downloads folder, so
# a file dropped after that is a new one. Fails when the process ends or the time runs out.
# Usage: wait-for-window.sh PID TITLE [SECONDS]   (default 30)
set -eu
pid=$1 title=$2 seconds=${3:-30}

found() {
    for window in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\":" | awk '{print $1}'); do
        if xprop -id "$window" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$"; then
            return 0
        fi
    done
    return 1
}

tries=$((seconds * 10))
until found; do
    tries=$((tries - 1))
    if [ $tries -le 0 ] || ! kill -0 "$pid" 2>/dev/null; then
        echo "No window \"$title\" of process $pid." >&2
        exit 1
    fi
    sleep 0.1
done
