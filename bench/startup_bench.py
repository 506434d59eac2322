#!/usr/bin/env python3
"""The launcher's start as a player meets it, beside a minimal window program.

For each folder size (BENCH_SIZES, by default 0, 50,000 and 200,000 files lobby_NNNNNN.bat
without a role token, plus a tenth as many files of other kinds, made from the Linux side in
<build folder>/bench-data/startup-<size> and kept for the next run), each launcher under test
(a copy of its .exe with config.ini beside it naming the folder, OpenBrowserOnStart = 0) and
the minimal window program (minimal_window.exe: the launcher's window, tray icon and 2 s timer,
nothing else) are started ROUNDS times under Wine, interleaved: one of each in turn, the
order rotating from round to round. One untimed round of each comes first. Per start:

  window ready  from the moment the bench starts the program (wine-run, as the player's
                double click starts a Windows program) until its main window first answers
                WM_NULL (startup_probe.exe, already running, looks for the window by class
                and title every millisecond and sends the message as soon as it exists).
  stall         from then on, WM_NULL every 10 ms for PROBE_SECONDS plus a second and a half
                per 100,000 files (long enough for a first listing of 200,000 files after the
                window): the longest answer.
  idle memory   once start-up has settled (the probe done and the Wine process's CPU below
                QUIET_CPU_MS_PER_S for half a second), the process's anonymous memory:
                "Anonymous" in /proc/<pid>/smaps_rollup, the pages that no file stands behind
                and that only this process holds (the Windows heaps, stacks and
                VirtualAlloc'd memory that has been touched, and the DLL pages written to).
                It is what Windows counts as private bytes, less what is committed but never
                touched (Wine allocates those pages only when first used).
  over time     the anonymous memory (RssAnon in /proc/<pid>/status) and the CPU of the
                process every SAMPLE_MS from its start to the idle figure: at the largest
                size, the last round's series and where that memory lies are printed.

For the record, the first LISTING_ROUNDS rounds end with one more start of the minimal program,
listing the folder once after its window (minimal_window.exe <folder>: a plain FindFirstFileW/
FindNextFileW on the window's thread, in pieces of 1,000 names between messages, nothing
kept): the longest piece the window cannot answer during, and what such a listing leaves in a
Wine process, which is the platform's and not the launcher's.

Then the program is asked to close (WM_CLOSE, as a click on the window's close box does) and
waited for; one that does not end within 15 s is killed. Medians over the rounds.
Usage: startup_bench.py <build folder> [[name=]<launcher .exe or build folder> ...]
The build folder gives the helpers, the Wine prefix and the first launcher (its
app/OrvanePvPLauncher.exe); further launchers are measured beside it in the same rounds.
Run by scripts/bench.sh startup.
"""
import os
import queue
import signal
import statistics
import struct
import subprocess
import sys
import threading
import time

from tick_bench import process_cpu_ns, windows_path

SIZES = [int(s) for s in os.environ.get("BENCH_SIZES", "0,50000,200000").split(",")]
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "8"))
PROBE_SECONDS = float(os.environ.get("BENCH_STARTUP_PROBE_SECONDS", "3"))
PROBE_SECONDS_PER_100K = 1.5
SAMPLE_MS = 20
QUIET_CPU_MS_PER_S = 50
QUIET_LIMIT_SECONDS = 20
QUIET_STEP_SHARE = 0.2  # of a core: more than the probe's messages, less than a listing
CLOSE_TIMEOUT_SECONDS = 15
READY_TIMEOUT_SECONDS = 90
OTHER_KINDS = ("zip", "pdf", "txt", "exe", "png", "html", "rar", "jpg", "mp4", "torrent")
LAUNCHER_WINDOW = ("OrvaneToolkitWindow", "Orvane PvP Launcher")
MINIMAL_WINDOW = ("MinimalWindow", "Minimal window")
LISTING_ROUNDS = int(os.environ.get("BENCH_LISTING_ROUNDS", "2"))
# 100-ns units from 1601-01-01 (a FILETIME) to the Unix epoch.
FILETIME_UNIX_EPOCH = 116444736000000000
MIB = 1024 * 1024

# Goals for a launcher beside the minimal program.
READY_RATIO_GOAL = 1.3
STALL_GOAL_MS = 50
STALL_GOAL_SIZE = 200000
MEMORY_GOAL_MIB = 4
MEMORY_GOAL_SIZE = 200000


def anonymous_kib(pid):
    """RssAnon from /proc/<pid>/status: cheap enough to read every few milliseconds."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("RssAnon:"):
                return int(line.split()[1])
    return 0


def smaps_rollup(pid):
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and parts[2] == "kB":
                fields[parts[0].rstrip(":")] = int(parts[1])
    return fields


def image_range(exe):
    """The preferred address range of a PE image: where Wine maps it when it is free."""
    with open(exe, "rb") as f:
        header = f.read(4096)
    pe = struct.unpack_from("<I", header, 0x3C)[0]
    optional = pe + 24
    base = struct.unpack_from("<Q", header, optional + 24)[0]
    size = struct.unpack_from("<I", header, optional + 56)[0]
    return base, base + size


UNNAMED = ("unnamed mappings (the Windows heaps, stacks, VirtualAlloc; Wine's Unix "
           "allocations over 128 KiB)")
PROGRAM_IMAGE = "the program file's image"
WINDOWS_FILES = "DLLs, code pages and other files"
UNIX_HEAP = "Wine's Unix heap and stack"
UNIX_LIBRARIES = "Unix libraries"
OTHER = "other"
MEMORY_KINDS = (UNNAMED, PROGRAM_IMAGE, WINDOWS_FILES, UNIX_HEAP, UNIX_LIBRARIES, OTHER)


def where_memory_lies(pid, exe):
    """The process's anonymous memory (kB) by the kind of mapping that holds it."""
    image_start, image_end = image_range(exe)
    exe = os.path.realpath(exe)
    kinds = {}
    kind = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if "-" in parts[0] and not parts[0].endswith(":"):
                start, end = (int(x, 16) for x in parts[0].split("-"))
                path = parts[5] if len(parts) > 5 else ""
                if path == exe or (start < image_end and end > image_start):
                    kind = PROGRAM_IMAGE
                elif path in ("", "[anon]") or path.startswith("[anon:"):
                    kind = UNNAMED
                elif path in ("[heap]", "[stack]"):
                    kind = UNIX_HEAP
                elif ".so" in os.path.basename(path):
                    kind = UNIX_LIBRARIES
                elif path.startswith("["):
                    kind = OTHER
                else:
                    kind = WINDOWS_FILES
            elif parts[0] == "Anonymous:" and kind is not None:
                kinds[kind] = kinds.get(kind, 0) + int(parts[1])
    return kinds


def fill_folder(folder, bats):
    """Exactly bats files lobby_NNNNNN.bat and a tenth as many downloads of other kinds."""
    os.makedirs(folder, exist_ok=True)
    wanted = {f"lobby_{i:06d}.bat": b"@echo off\r\n" for i in range(bats)}
    for i in range(bats // 10):
        wanted[f"download_{i:06d}.{OTHER_KINDS[i % len(OTHER_KINDS)]}"] = b"\0" * 16
    present = set(os.listdir(folder))
    for name in present - wanted.keys():
        os.remove(os.path.join(folder, name))
    for name in wanted.keys() - present:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(wanted[name])


def warm(folder):
    """Reads the folder's entries and their attributes once, so that the first program to start
    does not pay for a cold cache alone."""
    for entry in os.scandir(folder):
        entry.stat()


def server_and_session(build):
    session = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts",
                            "wine-session.sh")]
    return session, os.path.join(build, "wineprefix")


class Program:
    """One program under test: how to start it and the class and title of its main window."""

    def __init__(self, name, exe, window, folder=None, lists=False):
        self.name = name
        self.exe = exe
        self.source = exe
        self.window = window
        self.folder = folder  # the launcher's own folder, with config.ini; None: the minimal
        self.lists = lists  # the minimal program that lists the downloads folder once
        self.arguments = []

    def prepare(self, downloads):
        if self.lists:
            self.arguments = [windows_path(downloads)]
        if self.folder is None:
            return
        with open(os.path.join(self.folder, "config.ini"), "wb") as f:
            f.write(("\ufeff\r\nDownloadsFolder = " + windows_path(downloads) +
                     "\\\r\nOpenBrowserOnStart = 0\r\nCheckRom = 1\r\n").encode("utf-8"))


def launcher_copy(work, index, name, exe):
    folder = os.path.join(work, "startup-programs", str(index))
    os.makedirs(folder, exist_ok=True)
    copy = os.path.join(folder, "OrvanePvPLauncher.exe")
    with open(exe, "rb") as source, open(copy, "wb") as target:
        target.write(source.read())
    program = Program(name, copy, LAUNCHER_WINDOW, folder)
    program.source = exe
    return program


def read_lines(stream, lines):
    for line in stream:
        lines.put(line.strip())
    lines.put(None)


def end(process):
    """Kills a process this bench started, if it still runs."""
    if process.poll() is None:
        process.send_signal(signal.SIGKILL)
    process.wait()


def start_once(tools, program, probe_seconds, keep_detail):
    """Starts the program once, measures it, closes it. Returns the round's figures."""
    probe = subprocess.Popen(
        [tools["wine_run"], tools["probe"], *program.window, str(int(probe_seconds * 1000)),
         "10"],
        cwd=tools["work"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, text=True)
    lines = queue.Queue()
    threading.Thread(target=read_lines, args=(probe.stdout, lines), daemon=True).start()
    process = None
    try:
        try:
            first = lines.get(timeout=60)
        except queue.Empty:
            first = None
        if first != "looking":
            sys.exit("the window probe did not start")
        started = time.time_ns()
        process = subprocess.Popen(
            [tools["wine_run"], program.exe] + program.arguments,
            cwd=program.folder or tools["work"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pid = process.pid  # the wrappers exec: the Wine process keeps this id
        samples = []  # (ms since the start, anonymous KiB, CPU ns so far)
        fields = {}
        probe_done = False
        while not probe_done:
            try:
                samples.append(((time.time_ns() - started) / 1e6, anonymous_kib(pid),
                                process_cpu_ns(pid)))
            except (FileNotFoundError, ProcessLookupError):
                pass
            while True:
                try:
                    line = lines.get_nowait()
                except queue.Empty:
                    break
                if line is None:
                    sys.exit(f"the window probe ended for {program.name}: "
                             f"{probe.stderr.read().strip()}")
                fields.update(item.split("=", 1) for item in line.split() if "=" in item)
                probe_done = "max_ms" in fields
            if process.poll() is not None:
                sys.exit(f"{program.name} ended during its start (exit code "
                         f"{process.returncode})")
            if "answered" not in fields and (time.time_ns() - started) / 1e9 > READY_TIMEOUT_SECONDS:
                sys.exit(f"the window of {program.name} did not answer within "
                         f"{READY_TIMEOUT_SECONDS} s")
            time.sleep(SAMPLE_MS / 1000)
        ready_ms = ((int(fields["answered"]) - FILETIME_UNIX_EPOCH) * 100 - started) / 1e6
        busy_after_probe = not quiet(samples)
        deadline = time.monotonic() + QUIET_LIMIT_SECONDS
        while not quiet(samples) and time.monotonic() < deadline:
            time.sleep(SAMPLE_MS / 1000)
            samples.append(((time.time_ns() - started) / 1e6, anonymous_kib(pid),
                            process_cpu_ns(pid)))
        settled = smaps_rollup(pid)
        detail = where_memory_lies(pid, program.exe) if keep_detail else None
        probe.stdin.write("close\n")
        probe.stdin.close()
        try:
            process.wait(timeout=CLOSE_TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            print(f"warning: {program.name} did not close within {CLOSE_TIMEOUT_SECONDS} s: "
                  "killed", file=sys.stderr)
        return {
            "ready": ready_ms,
            "found": ((int(fields["found"]) - FILETIME_UNIX_EPOCH) * 100 - started) / 1e6,
            "stall": float(fields["max_ms"]),
            "stall_at": float(fields["max_at_ms"]),
            "memory": settled["Anonymous"] * 1024,
            "private_dirty": settled.get("Private_Dirty", 0) * 1024,
            "quiet": quiet(samples),
            "busy_after_probe": busy_after_probe,
            "samples": samples,
            "detail": detail,
        }
    finally:
        if process is not None:
            end(process)
        end(probe)


def quiet(samples):
    """Whether the process used less than QUIET_CPU_MS_PER_S over the last half second."""
    if not samples or samples[-1][0] - samples[0][0] < 500:
        return False
    last_ms, _, last_cpu = samples[-1]
    for at_ms, _, cpu in reversed(samples):
        if last_ms - at_ms >= 500:
            return (last_cpu - cpu) / 1e6 < QUIET_CPU_MS_PER_S * (last_ms - at_ms) / 1000
    return False


def probe_seconds(size):
    return PROBE_SECONDS + PROBE_SECONDS_PER_100K * size / 100000


def measure_all(tools, programs, listing):
    """The programs' rounds at each size; in the first LISTING_ROUNDS rounds, the minimal
    program that lists the folder after them."""
    results = {}  # (size, program name) -> list of rounds
    first = os.path.join(tools["work"], f"startup-{SIZES[0]}")
    for program in programs:
        program.prepare(first)
        start_once(tools, program, 1, False)  # untimed: the prefix's caches, the desktop
    for size in SIZES:
        folder = os.path.join(tools["work"], f"startup-{size}")
        warm(folder)
        for program in programs + [listing]:
            program.prepare(folder)
        for number in range(ROUNDS):
            turn = number % len(programs)
            order = programs[turn:] + programs[:turn]
            if number < LISTING_ROUNDS:
                order.append(listing)
            for program in order:
                last = size == SIZES[-1] and number == (
                    LISTING_ROUNDS - 1 if program is listing else ROUNDS - 1)
                result = start_once(tools, program, probe_seconds(size), last)
                results.setdefault((size, program.name), []).append(result)
                print(f"{size:,} files, round {number + 1}/{ROUNDS}, {program.name}: window "
                      f"made at {result['found']:.0f} ms, ready {result['ready']:.0f} ms, longest answer {result['stall']:.0f} ms "
                      f"(at +{result['stall_at']:.0f} ms), idle memory "
                      f"{result['memory'] / MIB:.1f} MiB"
                      + ("" if result["quiet"] else " (never quiet)")
                      + (" (busy after the probe)" if result["busy_after_probe"] else ""),
                      file=sys.stderr, flush=True)
                time.sleep(0.5)  # the desktop takes the tray icon away
    return results


def median(results, size, name, key):
    return statistics.median(r[key] for r in results[(size, name)])


def size_header(title):
    cells = " | ".join(f"{size:,}" for size in SIZES)
    return f"| {title} | {cells} |\n|---|" + "---:|" * len(SIZES)


def ready_range_row(results, name):
    return ("| window ready, fastest – slowest round (ms) | " +
            " | ".join(f"{min(r['ready'] for r in results[(s, name)]):,.0f} – "
                       f"{max(r['ready'] for r in results[(s, name)]):,.0f}" for s in SIZES) + " |")


def signed_mib(value):
    return f"{'+' if value >= 0 else '−'}{abs(value) / MIB:.1f} MiB"


def verdict(checks):
    return "not measured" if not checks else "met" if all(checks) else "NOT met"


def print_launcher(results, program, minimal):
    name = program.name
    print(f"### {name}: {program.source}")
    print()
    print(size_header("`.bat` files in the downloads folder (plus a tenth as many others)"))
    ratios, stalls, memories = {}, {}, {}
    for size in SIZES:
        ratios[size] = (median(results, size, name, "ready") /
                        median(results, size, minimal.name, "ready"))
        stalls[size] = median(results, size, name, "stall")
        memories[size] = (median(results, size, name, "memory") -
                          median(results, size, minimal.name, "memory"))
    print("| window ready ÷ the minimal program | " +
          " | ".join(f"{ratios[s]:.2f}" for s in SIZES) + " |")
    print("| window ready (ms, this machine) | " +
          " | ".join(f"{median(results, s, name, 'ready'):,.0f}" for s in SIZES) + " |")
    print(ready_range_row(results, name))
    print("| longest stall during start-up's listing (ms) | " +
          " | ".join(f"{stalls[s]:,.0f}" for s in SIZES) + " |")
    print("| idle memory (private, anonymous) − the minimal program's | " +
          " | ".join(signed_mib(memories[s]) for s in SIZES) + " |")
    print("| idle memory (private, anonymous, MiB) | " +
          " | ".join(f"{median(results, s, name, 'memory') / MIB:.1f}" for s in SIZES) + " |")
    print()
    ratio_ok = [ratios[s] <= READY_RATIO_GOAL for s in SIZES]
    stall_ok = [stalls[s] <= STALL_GOAL_MS for s in SIZES if s == STALL_GOAL_SIZE]
    memory_ok = [memories[s] <= MEMORY_GOAL_MIB * MIB for s in SIZES if s == MEMORY_GOAL_SIZE]
    print(f"Goals ({name}): window ready ÷ the minimal program ≤ {READY_RATIO_GOAL} at "
          f"{', '.join(f'{s:,}' for s in SIZES)} files: {verdict(ratio_ok)}; longest stall "
          f"during start-up's listing ≤ {STALL_GOAL_MS} ms at {STALL_GOAL_SIZE:,} files: "
          f"{verdict(stall_ok)}; idle memory − the minimal program's ≤ {MEMORY_GOAL_MIB} MiB "
          f"at {MEMORY_GOAL_SIZE:,} files: {verdict(memory_ok)}")
    busy = sum(r["busy_after_probe"] for s in SIZES for r in results[(s, name)])
    if busy:
        print(f"Note: in {busy} start(s) the process was still busy when the probe ended: its "
              f"first listing may have outlasted the stall probe (BENCH_STARTUP_PROBE_SECONDS).")
    print()


def print_listing(results, listing, minimal):
    if not any((s, listing.name) in results for s in SIZES):
        return
    print(f"For the record, the minimal program listing the downloads folder once after its "
          f"window (FindFirstFileW/FindNextFileW of \"*\" on the window's thread in pieces of "
          f"1,000 names between messages, nothing kept; {LISTING_ROUNDS} rounds, medians): the "
          f"longest piece, during which the window cannot answer, and what the listing leaves in "
          f"the process")
    print()
    print(size_header("`.bat` files in the downloads folder (plus a tenth as many others)"))
    print("| window ready (ms) | " +
          " | ".join(f"{median(results, s, listing.name, 'ready'):,.0f}" for s in SIZES) + " |")
    print("| longest stall: the longest piece of the listing (ms) | " +
          " | ".join(f"{median(results, s, listing.name, 'stall'):,.0f}" for s in SIZES) + " |")
    print("| idle memory (private, anonymous) − the minimal program's | " +
          " | ".join(signed_mib(median(results, s, listing.name, "memory") -
                                median(results, s, minimal.name, "memory")) for s in SIZES) +
          " |")
    print()


def print_minimal(results, minimal):
    print(f"### {minimal.name}: {minimal.source}")
    print()
    print(size_header("`.bat` files in the downloads folder (it does not look at them)"))
    print("| window ready (ms) | " +
          " | ".join(f"{median(results, s, minimal.name, 'ready'):,.0f}" for s in SIZES) + " |")
    print(ready_range_row(results, minimal.name))
    print("| longest answer over the same probe (ms) | " +
          " | ".join(f"{median(results, s, minimal.name, 'stall'):,.0f}" for s in SIZES) + " |")
    print("| idle memory (private, anonymous, MiB) | " +
          " | ".join(f"{median(results, s, minimal.name, 'memory') / MIB:.1f}" for s in SIZES) +
          " |")
    print()


def series_row(samples, from_ms, to_ms):
    """Anonymous memory at the end of the step and CPU within it, or None past the end."""
    inside = [s for s in samples if from_ms <= s[0] < to_ms]
    before = [s for s in samples if s[0] < from_ms]
    if not inside:
        return None
    cpu_start = before[-1][2] if before else inside[0][2]
    return inside[-1][1] / 1024, (inside[-1][2] - cpu_start) / 1e6


def print_over_time(results, programs, step_ms=100):
    size = SIZES[-1]
    runs = [(p, results[(size, p.name)][-1]) for p in programs]
    print(f"Anonymous memory (MiB, RssAnon) and CPU (ms) of the Wine process per "
          f"{step_ms} ms from its start, at {size:,} files, the last round of each; "
          f"\"ready\" marks the step in which the window first answered; quiet steps "
          f"(each under {QUIET_STEP_SHARE:.0%} of a core, the memory unchanged) are joined, with "
          f"the CPU of the whole stretch:")
    print()
    print("| from (s) | " + " | ".join(f"{p.name}: MiB / CPU ms" for p, _ in runs) + " |")
    print("|---:|" + "---:|" * len(runs))
    end_ms = max(run["samples"][-1][0] for _, run in runs)
    rows = []  # (from ms, cells, memory per program, CPU per program, quiet)
    for at in range(0, int(end_ms) + 1, step_ms):
        cells, memory, cpu, is_quiet = [], [], [], True
        for program, run in runs:
            row = series_row(run["samples"], at, at + step_ms)
            if row is None:
                cells.append("")
                memory.append(None)
                cpu.append(0)
                continue
            mark = " ready" if at <= run["ready"] < at + step_ms else ""
            cells.append(f"{row[0]:.1f} / {row[1]:.0f}{mark}")
            memory.append(round(row[0], 1))
            cpu.append(row[1])
            is_quiet = is_quiet and row[1] < QUIET_STEP_SHARE * step_ms and not mark
        rows.append((at, cells, memory, cpu, is_quiet))
    first = 0
    while first < len(rows):
        at, cells, memory, _, is_quiet = rows[first]
        last = first
        while (is_quiet and last + 1 < len(rows) and rows[last + 1][4] and
               rows[last + 1][2] == memory):
            last += 1
        if last > first:
            stretch = rows[first:last + 1]
            print(f"| {at / 1000:.2f} – {(rows[last][0] + step_ms) / 1000:.2f} | " + " | ".join(
                "" if m is None else f"{m:.1f} / {sum(r[3][i] for r in stretch):.0f} in all"
                for i, m in enumerate(memory)) + " |")
        else:
            print(f"| {at / 1000:.2f} | " + " | ".join(cells) + " |")
        first = last + 1
    print()
    print(f"Anonymous memory at {size:,} files, medians of the rounds (MiB): when the window "
          f"first answered, the most during start-up, once settled (smaps_rollup); and where the "
          f"settled memory of the last round lies (/proc/<pid>/smaps, MiB):")
    print()
    kinds = [k for k in MEMORY_KINDS if any((run["detail"] or {}).get(k) for _, run in runs)]
    print("| | at window ready | most during start-up (at s) | settled | " +
          " | ".join(kinds) + " |")
    print("|---|---:|---:|---:|" + "---:|" * len(kinds))
    for program, run in runs:
        rounds = results[(size, program.name)]
        at_ready = statistics.median(
            next((s[1] for s in r["samples"] if s[0] >= r["ready"]), r["samples"][-1][1])
            for r in rounds) / 1024
        peaks = [max(r["samples"], key=lambda s: s[1]) for r in rounds]
        peak = statistics.median(s[1] for s in peaks) / 1024
        peak_at = statistics.median(s[0] for s in peaks) / 1000
        settled = median(results, size, program.name, "memory") / MIB
        detail = run["detail"] or {}
        print(f"| {program.name} | {at_ready:.1f} | {peak:.1f} ({peak_at:.2f}) | {settled:.1f} | " +
              " | ".join(f"{detail.get(k, 0) / 1024:.1f}" for k in kinds) + " |")
    print()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    tools = {
        "wine_run": os.path.join(build, "wine-run"),
        "probe": os.path.join(build, "bench", "startup_probe.exe"),
        "minimal": os.path.join(build, "bench", "minimal_window.exe"),
        "keeper": os.path.join(build, "tests", "session_keeper.exe"),
        "work": os.path.join(build, "bench-data"),
    }
    sources = [("A", os.path.join(build, "app", "OrvanePvPLauncher.exe"))]
    for number, argument in enumerate(sys.argv[2:]):
        name, _, path = argument.partition("=") if "=" in argument else ("", "", argument)
        if os.path.isdir(path):
            path = os.path.join(path, "app", "OrvanePvPLauncher.exe")
        sources.append((name or chr(ord("B") + number), os.path.abspath(path)))
    for name, path in sources:
        if not os.path.isfile(path):
            sys.exit(f"no launcher at {path}")
    os.makedirs(tools["work"], exist_ok=True)
    programs = []
    for index, (name, path) in enumerate(sources):
        program = launcher_copy(tools["work"], index, name, path)
        program.source = path
        programs.append(program)
    minimal = Program("minimal", tools["minimal"], MINIMAL_WINDOW)
    programs.append(minimal)
    listing = Program("minimal + listing", tools["minimal"], MINIMAL_WINDOW, lists=True)

    begun = time.monotonic()
    for size in SIZES:
        fill_folder(os.path.join(tools["work"], f"startup-{size}"), size)
    print(f"folders ready in {time.monotonic() - begun:.0f} s", file=sys.stderr, flush=True)
    session, prefix = server_and_session(build)
    # The desktop's keeper holds Wine's desktop open between rounds, so that no program pays
    # for starting it.
    keeper = [tools["keeper"]] if os.path.isfile(tools["keeper"]) else []
    if not keeper:
        print("warning: no session_keeper.exe: the desktop may restart between rounds",
              file=sys.stderr)
    subprocess.run(session + ["start", prefix] + keeper, check=True)
    try:
        results = measure_all(tools, programs, listing)
    finally:
        subprocess.run(session + ["stop", prefix])
    minutes = (time.monotonic() - begun) / 60
    print(f"Start-up of the launcher beside the minimal window program, {ROUNDS} interleaved "
          f"rounds, medians; window ready: from the program's start under Wine to its window's "
          f"first answer to WM_NULL; stall: the longest WM_NULL answer over the "
          f"{PROBE_SECONDS:g} s (+{PROBE_SECONDS_PER_100K:g} s per 100,000 files) after; idle "
          f"memory: smaps_rollup Anonymous once start-up has settled ({minutes:.0f} min in all)")
    print()
    for program in programs[:-1]:
        print_launcher(results, program, minimal)
    print_minimal(results, minimal)
    print_listing(results, listing, minimal)
    print_over_time(results, programs + ([listing] if LISTING_ROUNDS else []))


if __name__ == "__main__":
    main()
