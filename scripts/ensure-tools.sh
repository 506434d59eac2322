#!/usr/bin/env bash
# Installs what building and testing the launcher need, when it is missing (Debian).
# Safe to run again: it installs nothing when everything is there. ORVANE_NEED_TESTS=0
# asks only for what builds and packs the program (scripts/package.sh).
set -euo pipefail

tests=${ORVANE_NEED_TESTS:-1}
need=()
have() { command -v "$1" >/dev/null 2>&1; }
have x86_64-w64-mingw32-g++-posix || need+=(g++-mingw-w64-x86-64-posix)
have x86_64-w64-mingw32-windres || need+=(binutils-mingw-w64-x86-64)
have cmake || need+=(cmake)
have ninja || need+=(ninja-build)
have unzip || need+=(unzip)
if [ "$tests" = 1 ]; then
    have wine || need+=(wine wine64)
    # Wine's own fonts: without Marlett the caption buttons show letters instead of symbols.
    [ -e /usr/share/wine/fonts/marlett.ttf ] || need+=(fonts-wine)
    have xvfb-run || need+=(xvfb xauth)
    # A window manager on the tests' virtual screen, as on a player's desktop, and xprop,
    # which tells whether one runs and reads what it knows of a window.
    have openbox || need+=(openbox)
    have xprop || need+=(x11-utils)
    have python3 || need+=(python3)
    # The second compiler that checks the code (scripts/check-clang.sh).
    have clang || need+=(clang)
    # The formatting check (scripts/check-format.sh): Debian 12's clang-format is version 14.
    have clang-format-14 || have clang-format || need+=(clang-format)
    [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
    if [ "${ORVANE_NEED_BROWSER:-0}" = 1 ]; then
        have chromium || need+=(chromium)
    fi
    if [ "${ORVANE_NEED_SCREENSHOTS:-0}" = 1 ]; then
        have convert || need+=(imagemagick)
    fi
fi

# Wine takes the ANSI code page (1251) and the encoding of file names from the Russian
# locale, which must be generated for Cyrillic file names to work.
needs_locale() {
    [ "$tests" = 1 ] && ! locale -a 2>/dev/null | grep -qiE '^ru_RU\.utf-?8$'
}
if needs_locale; then
    [ -f /etc/locale.gen ] || need+=(locales)
fi

sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)
if [ ${#need[@]} -gt 0 ]; then
    echo "Installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" </dev/null
fi
if needs_locale; then
    echo "Generating the ru_RU.UTF-8 locale"
    "${sudo[@]}" sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen ||
        echo 'ru_RU.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen >/dev/null
fi
