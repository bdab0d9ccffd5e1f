#!/usr/bin/env python3
"""Times the house command as a whole process, beside baselines in the same run.

Usage: bench/command_speed.py BUILD   (a bench preset's build folder)

  check --jobs 8 of 1 GiB of JSON Lines (houses of 100 rooms), on CPUs 2-9
  (BENCH_JOBS_CPUS), beside check --jobs 1 of it on one CPU (BENCH_CPU, 10 by
  default); the target is at most 0.2.
  convert of 10,000 such houses from JSON Lines to a CBOR sequence beside the
  library's own reading and writing of them (house-bench-convert-floor); the
  target is at most 1.2.
Each pair runs 5 times in alternation; the ratios are of the medians.

Then the peak resident memory of check, convert (to a file and to -), repair
and repair --dry-run of the 1 GiB file with --jobs 8 (repair of a copy with a
line changed in its middle), beside the program's own at its start (house
--version); the target is at most 64 MiB over the start.
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

REPETITIONS = 5


def house_line(n):
    rooms = [{"number": r, "area": 10 * r + n % 7} for r in range(1, 101)]
    doc = {"format": "house-object", "version": 1, "class": "CHouse",
           "object": {"dateOfFoundation": {"day": 1 + n % 28, "month": 1 + n % 12, "year": 1900 + n,
                                           "hour": 0, "minute": 0, "second": 0},
                      "rooms": rooms}}
    return json.dumps(doc, separators=(",", ":")).encode() + b"\n"


def write_houses(path, size=None, count=None):
    block = b"".join(house_line(n) for n in range(100))
    with open(path, "wb") as out:
        if count is not None:
            out.write(block * (count // 100))
        else:
            out.write(block * (size // len(block) + 1))


def write_damaged(path, size):
    """About `size` bytes of houses, a line in the middle of them refused."""
    block = b"".join(house_line(n) for n in range(100))
    half = size // len(block) // 2 + 1
    with open(path, "wb") as out:
        out.write(block * half)
        out.write(b'{"format":"house-object","version":2}\n')
        out.write(block * half)


# Starts the program from this small interpreter rather than from the
# benchmark's: a process's peak counts that of the process it was forked
# from. Prints the program's exit status and peak resident memory in KiB.
MEASURE = ("import os, sys\n"
           "null = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_WRONLY, 0) for fd in (1, 2)]\n"
           "pid = os.posix_spawn(sys.argv[1], sys.argv[1:], os.environ, file_actions=null)\n"
           "_, status, usage = os.wait4(pid, 0)\n"
           "print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)\n")


def peak_mib(command):
    measured = subprocess.run([sys.executable, "-S", "-c", MEASURE, *command],
                              capture_output=True, check=True)
    status, kib = map(int, measured.stdout.split())
    return status, kib / 1024


def memory(house, big, damaged, folder):
    _, start = peak_mib([house, "--version"])
    print(f"{'Command/Memory/Start':<28} {start:8.1f} MiB")
    out = str(pathlib.Path(folder, "out.cborseq"))
    cases = [("Check", ["check", big]), ("Convert", ["convert", big, out]),
             ("ConvertToStandardOutput", ["convert", "--to", "cborseq", big, "-"]),
             ("RepairDryRun", ["repair", "--dry-run", damaged]), ("Repair", ["repair", damaged])]
    for name, arguments in cases:
        status, peak = peak_mib([house, arguments[0], "--jobs", "8", *arguments[1:]])
        over = peak - start
        verdict = "meets" if over <= 64 else "MISSES"
        print(f"{'Command/Memory/' + name:<28} {peak:8.1f} MiB  over the start {over:6.1f} MiB"
              f"  status {status}  target 64: {verdict}")


def timed(command, cpus):
    started = time.perf_counter()
    subprocess.run(["taskset", "-c", cpus, *command], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - started


def compare(name, model, baseline, target):
    times = {"model": [], "baseline": []}
    for _ in range(REPETITIONS):
        for side, (command, cpus) in (("model", model), ("baseline", baseline)):
            times[side].append(timed(command, cpus))
    medians = {side: statistics.median(values) for side, values in times.items()}
    ratio = medians["model"] / medians["baseline"]
    verdict = "meets" if ratio <= target else "MISSES"
    print(f"{name:<28} model {medians['model']:8.3f} s  baseline {medians['baseline']:8.3f} s"
          f"  ratio {ratio:5.3f}  target {target}: {verdict}")


def main():
    build = pathlib.Path(sys.argv[1])
    house = str(build / "app/house/house")
    floor = str(build / "bench/house-bench-convert-floor")
    one = os.environ.get("BENCH_CPU", "10")
    many = os.environ.get("BENCH_JOBS_CPUS", "2-9")
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as folder:
        big = pathlib.Path(folder, "big.jsonl")
        write_houses(big, size=1 << 30)
        small = pathlib.Path(folder, "small.jsonl")
        write_houses(small, count=10000)
        out = str(pathlib.Path(folder, "out.cborseq"))
        compare("Command/Check/Jobs8", ([house, "check", "--jobs", "8", str(big)], many),
                ([house, "check", "--jobs", "1", str(big)], one), 0.2)
        compare("Command/Convert/Floor", ([house, "convert", "--jobs", "1", str(small), out], one),
                ([floor, str(small), out], one), 1.2)
        damaged = pathlib.Path(folder, "damaged.jsonl")
        write_damaged(damaged, 1 << 30)
        memory(house, str(big), str(damaged), folder)


main()
