#!/usr/bin/env python3
"""The whole launcher against a real browser.

Lays out a player's folder (the launcher beside mednafen_p1 and mednafen_p2, each with a
stand-in emulator and a game file, and a downloads folder), starts the real launcher under
Wine, serves a test lobby page on loopback and lets headless Chromium download the match
files into the watched folder the way a browser does (a .crdownload file first, then the
final name). Every download must be launched exactly once by the right emulator copy,
also when a file name comes back after it was launched.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lobby_server import LobbyServer  # noqa: E402

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
WINDOW_MANAGER = os.path.join(SCRIPTS, "window-manager.sh")
WAIT_FOR_WINDOW = os.path.join(SCRIPTS, "wait-for-window.sh")
MATCHES = ["host_7f3a.bat", "join_7f3a.bat", "lurker_2_7f3a.bat", "host_7f3a.bat"]
EXPECTED = {"mednafen_p1": 2, "mednafen_p2": 2}


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def lay_out(root, launcher, stand_in):
    program = os.path.join(root, "Tarn_pvp_coop")
    downloads = os.path.join(root, "Downloads")
    os.makedirs(downloads)
    for copy in EXPECTED:
        os.makedirs(os.path.join(program, copy, "games"))
        shutil.copy(stand_in, os.path.join(program, copy, copy + ".exe"))
        with open(os.path.join(program, copy, "games", "demo.cue"), "w") as f:
            f.write('FILE "demo.bin" BINARY\n')
    shutil.copy(launcher, os.path.join(program, "OrvanePvPLauncher.exe"))
    settings = ("\ufeff\r\n"
                f"DownloadsFolder = {windows_path(downloads)}\\\r\n"
                "OpenBrowserOnStart = 0\r\n"
                "CheckRom = 1\r\n")
    with open(os.path.join(program, "config.ini"), "w", encoding="utf-8", newline="") as f:
        f.write(settings)
    return program, downloads


def starts(program, copy):
    """The starts the stand-in emulator recorded: (command line, working folder) pairs."""
    path = os.path.join(program, copy, copy + ".exe.record.txt")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        records = [r for r in f.read().split("\n\n") if r.strip()]
    return [tuple(r.split("\n")[:2]) for r in records]


def chromium_profile(root, downloads):
    profile = os.path.join(root, "profile")
    os.makedirs(os.path.join(profile, "Default"))
    preferences = {
        "download": {"default_directory": downloads, "prompt_for_download": False,
                     "directory_upgrade": True},
        "profile": {"default_content_setting_values": {"automatic_downloads": 1}},
        "safebrowsing": {"enabled": False},
    }
    with open(os.path.join(profile, "Default", "Preferences"), "w") as f:
        json.dump(preferences, f)
    return profile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--stand-in", required=True)
    parser.add_argument("--chromium", default="chromium")
    args = parser.parse_args()

    root = tempfile.mkdtemp(prefix="orvane-browser-")
    launcher = None
    failures = []
    # A window manager on the display, as a player's desktop has (none is started when one
    # runs already, as under the test run's Wine session).
    window_manager = os.path.join(root, "window-manager.pid")
    subprocess.run([WINDOW_MANAGER, "start", window_manager], check=True)
    try:
        program, downloads = lay_out(root, args.launcher, args.stand_in)
        launcher = subprocess.Popen([args.wine_run, "OrvanePvPLauncher.exe"], cwd=program,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The window shows once the launcher has taken its first look at the downloads
        # folder: a download from then on is a new file.
        subprocess.run([WAIT_FOR_WINDOW, str(launcher.pid), "Orvane PvP Launcher", "60"],
                       check=True)

        with LobbyServer(downloads) as lobby:
            url = f"http://127.0.0.1:{lobby.port}/lobby?files=" + ",".join(MATCHES)
            # Off the network: no background requests, no updates, no sync, a fresh profile.
            browser = [args.chromium, "--headless", "--no-sandbox", "--disable-gpu",
                       "--disable-quic", "--no-first-run", "--disable-background-networking",
                       "--disable-component-update", "--disable-sync",
                       "--disable-default-apps", "--no-default-browser-check",
                       f"--user-data-dir={chromium_profile(root, downloads)}", url]
            try:
                # The page closes the browser when it has downloaded every match.
                subprocess.run(browser, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=150, check=False)
            except subprocess.TimeoutExpired:
                failures.append("the browser did not finish within 150 s")
            if not lobby.done.is_set():
                failures.append("the lobby page did not see every download taken")
            print(f"served: {lobby.served}")

        deadline = time.time() + 20
        while time.time() < deadline and any(
                len(starts(program, c)) < n for c, n in EXPECTED.items()):
            time.sleep(0.5)
        time.sleep(3)  # a duplicate launch would show up within one more tick

        for copy, expected in EXPECTED.items():
            recorded = starts(program, copy)
            print(f"{copy}: {len(recorded)} start(s)")
            for command, folder in recorded:
                print(f"  {command!r} in {folder!r}")
                if folder.rstrip("\\") != windows_path(os.path.join(program, copy)):
                    failures.append(f"{copy} started in {folder}")
            if len(recorded) != expected:
                failures.append(f"{copy}: {len(recorded)} starts, expected {expected}")
        for name in set(MATCHES):
            copy = "mednafen_p1" if name.startswith("host") else "mednafen_p2"
            if not os.path.exists(os.path.join(program, copy, name)):
                failures.append(f"{name} was not copied into {copy}")
        left = [n for n in os.listdir(downloads) if n.lower().endswith(".bat")]
        if left:
            failures.append(f"left in the downloads folder: {left}")
    finally:
        if launcher is not None:
            launcher.kill()
            launcher.wait()
        subprocess.run([WINDOW_MANAGER, "stop", window_manager], check=False)
        shutil.rmtree(root, ignore_errors=True)

    for failure in failures:
        print("FAILED:", failure)
    print("browser scenario:", "passed" if not failures else "failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
