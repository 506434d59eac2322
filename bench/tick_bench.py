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

The bare lister lists at every tick, so its idle tick is also its tick with a new file; it
runs before and after the launcher, and its figure is the mean of the two.
Usage: tick_bench.py <build folder>   (run by scripts/bench.sh)
"""
import os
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


def measure_launcher(tools, folder, size):
    program_folder = os.path.join(tools["work"], "program")
    shutil.rmtree(program_folder, ignore_errors=True)
    os.makedirs(program_folder)
    exe = os.path.join(program_folder, "OrvanePvPLauncher.exe")
    shutil.copy(tools["launcher"], exe)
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
    finally:
        program.end()
    print(f"{size} files: new-file ticks " + ", ".join(f"{ms:.1f}" for ms in found) + " ms",
          file=sys.stderr, flush=True)
    return {"idle": idle, "server": server, "p99": p99, "max": longest,
            "new": statistics.median(found)}


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/mingw")
    tools = {
        "wine_run": os.path.join(build, "wine-run"),
        "launcher": os.path.join(build, "app", "OrvanePvPLauncher.exe"),
        "bare": os.path.join(build, "bench", "bare_lister.exe"),
        "probe": os.path.join(build, "bench", "window_probe.exe"),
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
    idle_ok = all(l["idle"] <= 0.01 * b["idle"] for s, b, l in rows if s >= 50000)
    window_ok = all(l["p99"] <= 50 for s, b, l in rows)
    new_ok = all(l["new"] <= 1.3 * b["idle"] for s, b, l in rows)
    print(f"Goals: idle tick at 50,000 and more <= 1 % of the bare lister: "
          f"{'met' if idle_ok else 'NOT met'}; window p99 <= 50 ms while idle: "
          f"{'met' if window_ok else 'NOT met'}; new-file tick <= 1.3 x: "
          f"{'met' if new_ok else 'NOT met'}")


if __name__ == "__main__":
    main()
