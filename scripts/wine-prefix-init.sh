#!/bin/sh
# Creates a Wine prefix for the tests: booted once, crash dialog off, quiet.
set -eu
prefix=$1
export WINEPREFIX="$prefix" WINEDEBUG=-all LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
mkdir -p "$prefix"
wineboot -u >/dev/null 2>&1 || true
wineserver -w
# A crash must fail the test that caused it instead of waiting for someone to close a dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w
test -f "$prefix/system.reg"
touch "$prefix/.orvane-ready"
