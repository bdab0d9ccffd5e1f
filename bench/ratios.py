#!/usr/bin/env python3
"""Runs one benchmark program of bench/ and prints each model/baseline ratio.

Usage: bench/ratios.py PROGRAM [BENCHMARK OPTION...]
  for example: bench/ratios.py build/bench/bench/house-bench-parse

Every case is a pair named <area>/<case>/model[/N] and <area>/<case>/baseline[/N].
The program runs with 10 repetitions in random interleaved order, so that a slow
spell falls on both sides of a pair, pinned to the last CPU (BENCH_CPU sets
another, "none" none); the ratio is the model's median time over the baseline's.
The last column tells whether the case meets its target, where it has one.
"""
import json
import os
import subprocess
import sys
import tempfile

# Ratio limits by case (or by area, for every case of it): one limit for
# every number of rooms, or a limit for each number of rooms the case is
# judged at. Equality and IsValid are counted in walks of the room list, at
# 30,000 rooms; the JSON and CBOR houses are judged at 2, 1,000 and 100,000
# rooms, or at some of them.
LARGE = ("1000", "100000")
RATIO_LIMITS = {"Text": 3.5, "House/FindRoom": 1.3, "House/AddRoom": 1.3,
                "House/Equality": {"30000": 300}, "House/IsValid": {"30000": 300},
                "Parse/FromString": 0.25,
                "Json/Read": {"2": 0.10, "1000": 0.15, "100000": 0.15},
                "Json/ReadVsSimdjson": 1.0, "Json/ReadAny": dict.fromkeys(LARGE, 0.15),
                "Json/Write": dict.fromkeys(LARGE, 0.25), "Json/WriteVsPlain": 1.3,
                "Cbor/Read": dict.fromkeys(LARGE, 0.10), "Cbor/ReadVsJson": {"2": 0.75},
                "Cbor/ReadVsFloor": dict.fromkeys(LARGE, 1.2),
                "Cbor/Write": dict.fromkeys(LARGE, 0.25), "Cbor/WriteVsPlain": 1.3,
                "Lines/PerLine": 1.1, "Lines/Tree": 0.10,
                "CborSequence/PerItem": 1.1, "CborSequence/Tree": 0.10, "Zone": 0.5,
                "Stdin/ReadJson": 3.0, "Stdin/ReadCbor": 3.0, "Stdin/Lines": 2.0,
                "Stdin/CborSequence": 2.0}
# The counters printed, model's over baseline's, where the model has them.
COUNTERS = ("allocs_per_text", "allocs_per_copy", "allocs_per_read", "allocs_per_write")


def verdict(case, argument, ratio, model):
    if case == "House/CopyEqualSize":
        return "met" if model.get("allocs_per_copy") == 0 else "MISSED (allocates)"
    limit = RATIO_LIMITS.get(case, RATIO_LIMITS.get(case.split("/")[0]))
    if isinstance(limit, dict):
        limit = limit.get(argument)
    if limit is None:
        return ""
    return f"{'met' if ratio <= limit else 'MISSED'} (<= {limit})"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cpu = os.environ.get("BENCH_CPU", str(os.cpu_count() - 1))
    pin = [] if cpu == "none" else ["taskset", "-c", cpu]
    with tempfile.NamedTemporaryFile(suffix=".json") as results:
        subprocess.run(pin + [sys.argv[1], "--benchmark_repetitions=10",
                              "--benchmark_enable_random_interleaving=true",
                              "--benchmark_report_aggregates_only=true",
                              f"--benchmark_out={results.name}", "--benchmark_out_format=json"]
                       + sys.argv[2:], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        data = json.load(open(results.name, encoding="utf-8"))

    medians = {}
    for entry in data["benchmarks"]:
        if entry.get("error_occurred"):
            sys.exit(f"{entry['name']}: {entry.get('error_message')}")
        if entry.get("aggregate_name") == "median":
            medians[entry["run_name"]] = entry
    print(f"{data['context']['host_name']}, {data['context']['num_cpus']} CPUs, "
          f"load average {data['context'].get('load_avg')}")
    print(f"{'case':<24} {'N':>8} {'model':>12} {'baseline':>12} {'ratio':>8}  counters")
    def order(name):
        parts = name.split("/")
        return parts[:2], int(parts[3]) if len(parts) > 3 else 0

    for name, model in sorted(medians.items(), key=lambda item: order(item[0])):
        area, case, role, *argument = name.split("/")
        baseline = medians.get("/".join([area, case, "baseline"] + argument))
        if role != "model" or baseline is None:
            continue
        ratio = model["real_time"] / baseline["real_time"]
        unit = model["time_unit"]
        counters = " ".join(f"{key}={model[key]:g}/"
                            + (f"{baseline[key]:g}" if key in baseline else "-")
                            for key in COUNTERS if key in model)
        print(f"{area + '/' + case:<24} {''.join(argument):>8} "
              f"{model['real_time']:>9.1f} {unit} {baseline['real_time']:>9.1f} {unit} "
              f"{ratio:>8.3f}  {counters} {verdict(area + '/' + case, ''.join(argument), ratio, model)}")


if __name__ == "__main__":
    main()
