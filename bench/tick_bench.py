#!/usr/bin/env python3
"""What the player pays for the launcher's 2-second tick, beside a bare lister.

For each folder size the real launcher (OrvanePvPLauncher.exe, config.ini beside it naming
the folder) and the bare lister (bare_lister.exe: a 2 s timer and a plain
FindFirstFileW/FindNextFileW listing of "*.bat") run one after the other under Wine:

  idle tick   CPU of the Wine process (sum of its threads' /proc/<pid>/task/*/schedstat)
              over exactly IDLE_TICKS tick intervals, divided by IDLE_TICKS; nothing in the
              folder changes meanwhile.
  window      window_probe.exe sends WM_NULL every 10 ms for PROBE_SECONDS and records how
              long each answer took (p99 and longest); measured apart from the CPU, which
              the probe's messages would add to.
  new file    a complete .bat file without a role token (which the launcher leaves alone
              without a word) is made from the Linux side; the CPU over the two tick
              intervals that follow, less one idle tick, is the tick that found it. Median
              of NEW_FILE_ROUNDS rounds.

  arrival     at the sizes in ARRIVAL_SIZES: a lobby file is written beside the folder (same
              volume) and renamed into it, at a random moment, with the note on its origin a
              browser keeps beside a download (Zone.Identifier; under Wine a file of that name
              beside it; BENCH_NOTES=0 leaves it out); the time from the rename to
              the first instruction of the stand-in emulator it starts (timed_stand_in.exe
              reads the clock first thing), over ARRIVALS arrivals: median, p95, max. Each
              arrival waits for the previous one's download to be gone and two more ticks.
  stall       the window probe runs while STALL_LAUNCHES matches launch, one after the
              other; the longest answer is the window's longest stall while a match launches.
  together    a host file and a join file renamed into the folder one right after the other,
              PAIRS times: the time from the first rename until both emulators run (the later
              of the two starts).

The bare lister lists at every tick, so its idle tick is also its tick with a new file; it
runs before and after the launcher, and its figure is the mean of the two.
Usage: tick_bench.py <build folder>   (run by scripts/bench.sh)
"""
import math
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

SIZES = [int(s) for s in os.environ.get("BENCH_SIZES", "1000,50000,200000").split(",")]
TICK_SECONDS = 2.0
IDLE_TICKS = 5
PROBE_SECONDS = 10.0
NEW_FILE_ROUNDS = 5
ARRIVAL_SIZES = [int(s) for s in os.environ.get("BENCH_ARRIVAL_SIZES", "1000,200000").split(",")
                 if s]
ARRIVALS = int(os.environ.get("BENCH_ARRIVALS", "20"))
STALL_LAUNCHES = 3
LAUNCH_TIMEOUT_SECONDS = 30
PAIRS = int(os.environ.get("BENCH_PAIRS", "10"))
# A browser notes where a download came from: here the lobby's own address (the build's
# default lobby host), which lets it run without a question.
NOTES = os.environ.get("BENCH_NOTES", "1") != "0"
NOTE = (b"[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://lobby.example.org/\r\n"
        b"HostUrl=https://lobby.example.org/m/match.bat\r\n")
LOBBY_FILES = {
    copy: f"@echo off\r\n{copy}.exe -connect -netplay.host 127.0.0.1 games\\demo.cue\r\n".encode()
    for copy in ("mednafen_p1", "mednafen_p2")
}
# 100-ns units from 1601-01-01 (a FILETIME) to the Unix epoch.
FILETIME_UNIX_EPOCH = 116444736000000000
LAUNCHER_TITLE = "Orvane PvP Launcher"
BARE_TITLE = "Bare lister"


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def process_cpu_ns(pid):
    """CPU time of all threads of the process so far, in nanoseconds."""
    total = 0
    task_dir = f"/proc/{pid}/task"
    for tid in os.listdir(task_dir):
        try:
            with open(f"{task_dir}/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that just ended
    return total


def server_pids(prefix):
    """The Wine server of the prefix: it does part of the work of every Windows call that
    opens, closes or waits on a handle, in a process of its own."""
    pids = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                program = f.read().split(b"\0")[0]
            if not os.path.basename(program).startswith(b"wineserver"):
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if b"WINEPREFIX=" + os.fsencode(prefix) in f.read().split(b"\0"):
                    pids.append(int(pid))
        except OSError:
            pass
    return pids


def fill_folder(folder, count):
    """Exactly count files lobby_NNNNNN.bat, and nothing else."""
    os.makedirs(folder, exist_ok=True)
    wanted = {f"lobby_{i:06d}.bat" for i in range(count)}
    present = set(os.listdir(folder))
    for name in present - wanted:
        os.remove(os.path.join(folder, name))
    for name in wanted - present:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(b"@echo off\r\n")


class Program:
    """A Windows program started under Wine; its Linux process is the one measured."""

    def __init__(self, wine_run, exe, arguments, cwd):
        self.process = subprocess.Popen(
            [wine_run, exe] + arguments, cwd=cwd, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = self.process.pid  # the wrappers exec: the Wine process keeps this id

    def cpu_ns(self):
        return process_cpu_ns(self.pid)

    def end(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()


def probe(wine_run, probe_exe, title, seconds):
    out = subprocess.run(
        [wine_run, probe_exe, title, str(int(seconds * 1000)), "10"],
        capture_output=True, text=True, timeout=seconds + 120)
    fields = dict(item.split("=") for item in out.stdout.split())
    if "p99_ms" not in fields:
        sys.exit(f"window probe failed for {title!r}: {out.stderr.strip()}")
    return float(fields["p99_ms"]), float(fields["max_ms"])


def wait_for_window(wine_run, probe_exe, title):
    # A short probe returns once the window exists and answers.
    probe(wine_run, probe_exe, title, 0.05)


def settle(seconds):
    time.sleep(seconds)


def idle_tick_ms(program, servers):
    """The program's CPU per tick, and the Wine server's over the same ticks."""
    server_cpu = lambda: sum(process_cpu_ns(pid) for pid in servers)
    start, server_start = program.cpu_ns(), server_cpu()
    time.sleep(IDLE_TICKS * TICK_SECONDS)
    return ((program.cpu_ns() - start) / IDLE_TICKS / 1e6,
            (server_cpu() - server_start) / IDLE_TICKS / 1e6)


def measure_bare(tools, folder, size, with_probe):
    program = Program(tools["wine_run"], tools["bare"], [windows_path(folder)], tools["work"])
    try:
        wait_for_window(tools["wine_run"], tools["probe"], BARE_TITLE)
        settle(TICK_SECONDS + size / 100000)
        result = dict(zip(("idle", "server"), idle_tick_ms(program, tools["servers"])))
        if with_probe:
            result["p99"], result["max"] = probe(tools["wine_run"], tools["probe"], BARE_TITLE,
                                                 PROBE_SECONDS)
    finally:
        program.end()
    return result


def wait_for(condition, what, journal=None):
    deadline = time.monotonic() + LAUNCH_TIMEOUT_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            # What was running and what the launcher wrote, to tell a file never seen from a
            # start that never ran.
            processes = subprocess.run(["ps", "-eo", "pid,stat,etimes,args"], capture_output=True,
                                       text=True).stdout.splitlines()
            print("\n".join(line for line in processes
                            if re.search(r"(?i)cmd|conhost|mednafen|launcher", line)),
                  file=sys.stderr)
            if journal and os.path.exists(journal):
                with open(journal, encoding="utf-8", errors="replace") as f:
                    print("journal, last lines:\n" + "".join(f.readlines()[-5:]), file=sys.stderr)
            sys.exit(f"timed out waiting for {what}")
        time.sleep(0.01)


class Arrivals:
    """Lobby files moved into the downloads folder in one rename, each starting the stand-in
    emulator in the program's mednafen_p1 or mednafen_p2 folder."""

    def __init__(self, tools, program_folder, folder):
        self.times_paths = {}
        for copy in LOBBY_FILES:
            copy_folder = os.path.join(program_folder, copy)
            os.makedirs(os.path.join(copy_folder, "games"))
            shutil.copy(tools["stand_in"], os.path.join(copy_folder, f"{copy}.exe"))
            with open(os.path.join(copy_folder, "games", "demo.cue"), "wb") as f:
                f.write(b'FILE "demo.bin" BINARY\r\n')
            self.times_paths[copy] = os.path.join(copy_folder, f"{copy}.exe.times.txt")
        # Beside the folder, on the same volume, so that the move is one rename.
        self.staging = os.path.join(tools["work"], "staging")
        shutil.rmtree(self.staging, ignore_errors=True)
        os.makedirs(self.staging)
        self.folder = folder
        self.journal = os.path.join(program_folder, "launcher.log")
        self.count = 0
        self.random = random.Random(int(os.environ.get("BENCH_SEED", "17")))

    def starts(self, copy):
        try:
            with open(self.times_paths[copy]) as f:
                return [int(line) for line in f.read().split()]
        except FileNotFoundError:
            return []

    def arrive(self, copies=("mednafen_p1",)):
        """One lobby file per emulator copy in, one rename right after the other, each
        emulator started and each download gone: the time from the first rename to the last
        emulator's first instruction, in ms."""
        names = {}
        for copy in copies:
            role = "host" if copy == "mednafen_p1" else "join"
            names[copy] = f"{role}_arrival_{self.count:03d}.bat"
            with open(os.path.join(self.staging, names[copy]), "wb") as f:
                f.write(LOBBY_FILES[copy])
        self.count += 1
        notes = [os.path.join(self.folder, name + ":Zone.Identifier") for name in names.values()]
        for note in notes if NOTES else []:
            with open(note, "wb") as f:
                f.write(NOTE)
        before = {copy: len(self.starts(copy)) for copy in copies}
        arrived_ns = time.time_ns()
        for copy in copies:
            os.rename(os.path.join(self.staging, names[copy]),
                      os.path.join(self.folder, names[copy]))
        started_ns = 0
        for copy in copies:
            wait_for(lambda: len(self.starts(copy)) > before[copy], f"the start of {names[copy]}",
                     self.journal)
            started_ns = max(started_ns,
                             (self.starts(copy)[before[copy]] - FILETIME_UNIX_EPOCH) * 100)
            wait_for(lambda: not os.path.exists(os.path.join(self.folder, names[copy])),
                     f"the removal of {names[copy]}", self.journal)
        for note in notes if NOTES else []:
            os.remove(note)  # on NTFS it goes with the download
        return (started_ns - arrived_ns) / 1e6

    def quiet(self, random_phase):
        """Two ticks, so that the launch's own changes have been listed, and a moment
        anywhere within a tick."""
        settle(2 * TICK_SECONDS + (self.random.uniform(0, TICK_SECONDS) if random_phase else 0))


def nearest_rank(values, share):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(share * len(ordered)) - 1)]


def measure_arrivals(tools, arrivals, size):
    arrivals.quiet(True)
    latencies = []
    for _ in range(ARRIVALS):
        latencies.append(arrivals.arrive())
        arrivals.quiet(True)
    print(f"{size} files: arrival to emulator " + ", ".join(f"{ms:.0f}" for ms in latencies) +
          " ms", file=sys.stderr, flush=True)
    together = []
    for _ in range(PAIRS):
        together.append(arrivals.arrive(tuple(LOBBY_FILES)))
        arrivals.quiet(True)
    print(f"{size} files: host and join together, both running " +
          ", ".join(f"{ms:.0f}" for ms in together) + " ms", file=sys.stderr, flush=True)
    # The window's answers while matches launch: the probe runs over all of them.
    duration = STALL_LAUNCHES * (4 * TICK_SECONDS) + TICK_SECONDS
    probe_run = subprocess.Popen(
        [tools["wine_run"], tools["probe"], LAUNCHER_TITLE, str(int(duration * 1000)), "10"],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    settle(TICK_SECONDS)  # the probe is running and has found the window
    begun = time.monotonic()
    for _ in range(STALL_LAUNCHES):
        arrivals.arrive()
        arrivals.quiet(False)
    if time.monotonic() - begun > duration - TICK_SECONDS:
        print("warning: the launches outlasted the window probe", file=sys.stderr)
    out, err = probe_run.communicate(timeout=duration + 120)
    fields = dict(item.split("=") for item in out.split())
    if "max_ms" not in fields:
        sys.exit(f"window probe failed during launches: {err.strip()}")
    return {"median": statistics.median(latencies), "p95": nearest_rank(latencies, 0.95),
            "max": max(latencies), "min": min(latencies), "stall": float(fields["max_ms"]),
            "together": statistics.median(together), "together_max": max(together)}


def measure_launcher(tools, folder, size):
    program_folder = os.path.join(tools["work"], "program")
    shutil.rmtree(program_folder, ignore_errors=True)
    os.makedirs(program_folder)
    exe = os.path.join(program_folder, "OrvanePvPLauncher.exe")
    shutil.copy(tools["launcher"], exe)
    arrivals = Arrivals(tools, program_folder, folder)
    with open(os.path.join(program_folder, "config.ini"), "wb") as f:
        f.write(("\ufeff\r\nDownloadsFolder = " + windows_path(folder) +
                 "\\\r\nOpenBrowserOnStart = 0\r\nCheckRom = 1\r\n").encode("utf-8"))
    program = Program(tools["wine_run"], exe, [], program_folder)
    try:
        wait_for_window(tools["wine_run"], tools["probe"], LAUNCHER_TITLE)
        settle(TICK_SECONDS + size / 100000)
        idle, server = idle_tick_ms(program, tools["servers"])
        p99, longest = probe(tools["wine_run"], tools["probe"], LAUNCHER_TITLE, PROBE_SECONDS)
        settle(TICK_SECONDS)
        found = []
        for round_number in range(NEW_FILE_ROUNDS):
            path = os.path.join(folder, f"bench_new_{round_number}.bat")
            start = program.cpu_ns()
            with open(path, "wb") as f:
                f.write(b"@echo off\r\necho benchmark\r\n")
            time.sleep(2 * TICK_SECONDS)
            found.append((program.cpu_ns() - start) / 1e6 - idle)
            if not os.path.exists(path):
                sys.exit("the launcher took a file without a role token")
            os.remove(path)
            settle(2 * TICK_SECONDS)  # the removal is a change too: let it be listed
        print(f"{size} files: new-file ticks " + ", ".join(f"{ms:.1f}" for ms in found) + " ms",
              file=sys.stderr, flush=True)
        arrival = measure_arrivals(tools, arrivals, size) if size in ARRIVAL_SIZES else None
    finally:
        program.end()
    return {"idle": idle, "server": server, "p99": p99, "max": longest,
            "new": statistics.median(found), "arrival": arrival}


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/mingw")
    tools = {
        "wine_run": os.path.join(build, "wine-run"),
        "launcher": os.path.join(build, "app", "OrvanePvPLauncher.exe"),
        "bare": os.path.join(build, "bench", "bare_lister.exe"),
        "probe": os.path.join(build, "bench", "window_probe.exe"),
        "stand_in": os.path.join(build, "bench", "timed_stand_in.exe"),
        "work": os.path.join(build, "bench-data"),
    }
    os.makedirs(tools["work"], exist_ok=True)
    # The Wine server and the desktop's helper processes are started once, apart, so that
    # none of them inherits a program's output and keeps it open.
    session = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts",
                            "wine-session.sh")]
    prefix = os.path.join(build, "wineprefix")
    subprocess.run(session + ["start", prefix], check=True)
    tools["servers"] = server_pids(prefix)
    try:
        rows = measure_all(tools)
    finally:
        subprocess.run(session + ["stop", prefix])
    print_table(rows)


def measure_all(tools):
    rows = []
    for size in SIZES:
        folder = os.path.join(tools["work"], f"files-{size}")
        fill_folder(folder, size)
        # The bare lister before and after the launcher: the machine's other load changes
        # over minutes, and each program then meets about the same share of it.
        bare = measure_bare(tools, folder, size, with_probe=True)
        launcher = measure_launcher(tools, folder, size)
        after = measure_bare(tools, folder, size, False)
        for key in ("idle", "server"):
            bare[key] = (bare[key] + after[key]) / 2
        rows.append((size, bare, launcher))
        print(f"measured {size} files", file=sys.stderr, flush=True)
    return rows


def print_table(rows):
    print("CPU per tick (ms) and window answers (ms) of the launcher and of the bare lister")
    print(f"(a 2 s timer listing \"*.bat\"), same run; idle = mean of {IDLE_TICKS} ticks (the "
          f"bare lister's: before and after the launcher), new file = median of "
          f"{NEW_FILE_ROUNDS}")
    print()
    print("| files | idle tick: launcher | bare | ratio | new-file tick: launcher | ratio "
          "| launcher window p99 / max | bare window p99 / max |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|")
    for size, bare, launcher in rows:
        print(f"| {size:,} | {launcher['idle']:.3f} | {bare['idle']:.2f} "
              f"| {launcher['idle'] / bare['idle']:.4f} | {launcher['new']:.2f} "
              f"| {launcher['new'] / bare['idle']:.2f} "
              f"| {launcher['p99']:.2f} / {launcher['max']:.2f} "
              f"| {bare['p99']:.2f} / {bare['max']:.2f} |")
    print()
    print("The Wine server's CPU over the same idle ticks, per tick (ms; it serves every "
          "Windows process of the prefix):")
    for size, bare, launcher in rows:
        print(f"  {size:,} files: launcher {launcher['server']:.3f}, "
              f"bare lister {bare['server']:.3f}")
    print()
    timed = [(size, launcher["arrival"]) for size, _, launcher in rows if launcher["arrival"]]
    if timed:
        print(f"From a lobby file's arrival (one rename into the folder, at a random moment) to "
              f"the stand-in emulator's first instruction, over {ARRIVALS} arrivals; the "
              f"window's longest answer while {STALL_LAUNCHES} matches launch; a host and a "
              f"join file renamed in together until both emulators run, {PAIRS} times (ms):")
        print()
        print("| files | arrival → emulator: median | p95 | max | min "
              "| window's longest stall while a match launches "
              "| host and join together: median / max |")
        print("|---:|---:|---:|---:|---:|---:|---:|")
        for size, a in timed:
            print(f"| {size:,} | {a['median']:.0f} | {a['p95']:.0f} | {a['max']:.0f} "
                  f"| {a['min']:.0f} | {a['stall']:.0f} "
                  f"| {a['together']:.0f} / {a['together_max']:.0f} |")
        print()
    idle_ok = all(l["idle"] <= 0.01 * b["idle"] for s, b, l in rows if s >= 50000)
    window_ok = all(l["p99"] <= 50 for s, b, l in rows)
    new_ok = all(l["new"] <= 1.3 * b["idle"] for s, b, l in rows)
    print(f"Goals: idle tick at 50,000 and more <= 1 % of the bare lister: "
          f"{'met' if idle_ok else 'NOT met'}; window p99 <= 50 ms while idle: "
          f"{'met' if window_ok else 'NOT met'}; new-file tick <= 1.3 x: "
          f"{'met' if new_ok else 'NOT met'}")
    def verdict(checks):
        return "not measured" if not checks else "met" if all(checks) else "NOT met"

    new_fast = [l["new"] <= 5 for s, b, l in rows if s == 200000]
    arrival_ok = [a["median"] <= 600 and a["p95"] <= 700 for s, a in timed]
    stall_ok = [a["stall"] <= 50 for s, a in timed]
    together_ok = [a["together_max"] <= 700 for s, a in timed]
    print(f"Goals: new-file tick at 200,000 <= 5 ms: {verdict(new_fast)}; arrival to emulator "
          f"median <= 600 ms and p95 <= 700 ms: {verdict(arrival_ok)}; longest stall while a "
          f"match launches <= 50 ms: {verdict(stall_ok)}; host and join together both "
          f"running <= 700 ms: {verdict(together_ok)}")


if __name__ == "__main__":
    main()
