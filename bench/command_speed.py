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


main()
