#!/usr/bin/env python3
"""Measures the demo as a whole process beside two C programs that print its
transcript: floor.c, static, one write(2) of the whole text, the least a
process that prints these bytes can cost; and printf.c, dynamically linked,
every field formatted by printf, as a C programmer would write it.

Usage: bench/process_speed.py [ROUNDS]   (20 rounds by default)

It builds the two with gcc and the demo as the README's run line does, checks
that both print the demo's transcript (line 6, the clock's, aside), then times
the three with hyperfine in ROUNDS rounds of 50 runs each, the order reversed
every other round, pinned to the last CPU (BENCH_CPU sets another), and counts
their instructions with valgrind's callgrind, which repeats exactly. A time
ratio is the median over the rounds of the ratio of the two programs' medians.
Targets: demo time at most 1.4 times the floor's and at most printf's; demo
instructions at most printf's. Exit status 1 when a target is missed.
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

repo = pathlib.Path(__file__).resolve().parent.parent
work = repo / "build" / "process-speed"
rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 20
cpu = os.environ.get("BENCH_CPU", str(os.cpu_count() - 1))


def run(*command, **options):
    return subprocess.run(command, check=True, cwd=repo, **options)


work.mkdir(parents=True, exist_ok=True)
programs = {"floor": work / "floor", "printf": work / "printf",
            "demo": repo / "build" / "release" / "house-demo"}
run("gcc", "-O2", "-Wall", "-Wextra", "-static", "-o", programs["floor"], "bench/floor.c")
run("gcc", "-O2", "-Wall", "-Wextra", "-o", programs["printf"], "bench/printf.c")
run("cmake", "--preset", "release", stdout=subprocess.DEVNULL)
run("cmake", "--build", "--preset", "release", stdout=subprocess.DEVNULL)

transcripts = {name: run(path, stdout=subprocess.PIPE).stdout.split(b"\n")
               for name, path in programs.items()}
for name in ("floor", "printf"):
    mismatch = [number for number, (line, demo_line)
                in enumerate(zip(transcripts[name], transcripts["demo"]), start=1)
                if number != 6 and line != demo_line]
    if mismatch or len(transcripts[name]) != len(transcripts["demo"]):
        sys.exit(f"{name} does not print the demo's transcript (lines {mismatch})")
print(f"floor and printf print the demo's {len(transcripts['demo']) - 1} lines, line 6 aside")

medians = {name: [] for name in programs}
for number in range(rounds):
    order = list(programs) if number % 2 == 0 else list(reversed(programs))
    with tempfile.NamedTemporaryFile(suffix=".json") as results:
        run("taskset", "-c", cpu, "hyperfine", "-N", "--warmup", "10", "--runs", "50",
            "--export-json", results.name, *(str(programs[name]) for name in order),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for name, result in zip(order, json.load(open(results.name, encoding="utf-8"))["results"]):
            medians[name].append(result["median"])

instructions = {}
for name, path in programs.items():
    report = run("valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", path,
                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    instructions[name] = int(report.split("Collected :")[1].split()[0])


def time_ratio(numerator, denominator):
    return statistics.median(a / b for a, b in zip(medians[numerator], medians[denominator]))


print(f"{'program':<8} {'median':>10} {'vs floor':>9} {'instructions':>13}")
for name in programs:
    print(f"{name:<8} {statistics.median(medians[name]) * 1e6:>7.1f} us "
          f"{time_ratio(name, 'floor'):>8.3f}x {instructions[name]:>13,}")
targets = [("demo time / floor time", time_ratio("demo", "floor"), 1.4),
           ("demo time / printf time", time_ratio("demo", "printf"), 1.0),
           ("demo instructions / printf instructions",
            instructions["demo"] / instructions["printf"], 1.0)]
for label, value, limit in targets:
    print(f"{label:<42} {value:.3f} (target <= {limit}): {'met' if value <= limit else 'MISSED'}")
sys.exit(0 if all(value <= limit for _, value, limit in targets) else 1)
