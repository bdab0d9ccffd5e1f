#!/usr/bin/env python3
"""Pairs each model benchmark with its baseline and prints their ratio.

Reads the JSON that house-benchmarks writes with --benchmark_out, run with
--benchmark_repetitions (medians are used; a run without repetitions falls
back to its single result). Names are "<topic>/<case>/<role>[/<argument>]",
role "model" or "baseline". The ratio is the model's median time over the
baseline's median time from the same run; per-visit times are the median time
over the visits per iteration. Targets:
  Text/*                 ratio at most 3.5
  House/FindRoom, AddRoom ratio at most 1.3
  House/CopyEqualSize    no allocation per copy
  Parse/FromString       ratio at most 0.25
"""
import json
import sys


def load(path):
    with open(path, encoding="utf-8") as stream:
        data = json.load(stream)
    medians, singles = {}, {}
    for entry in data["benchmarks"]:
        if entry.get("error_occurred"):
            sys.exit(f"benchmark {entry['name']} failed: {entry.get('error_message')}")
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                medians[entry["run_name"]] = entry
        else:
            singles.setdefault(entry["run_name"], entry)
    return data["context"], medians or singles


def split(name):
    parts = name.split("/")
    return "/".join(parts[:2]), parts[2], "/".join(parts[3:])


def target(case, ratio, model):
    if case.startswith("Text/"):
        return f"<= 3.5: {'met' if ratio <= 3.5 else 'MISSED'}"
    if case in ("House/FindRoom", "House/AddRoom"):
        return f"<= 1.3: {'met' if ratio <= 1.3 else 'MISSED'}"
    if case == "Parse/FromString":
        return f"<= 0.25: {'met' if ratio <= 0.25 else 'MISSED'}"
    if case == "House/CopyEqualSize":
        allocations = model.get("allocs_per_copy", 0.0)
        return f"0 allocs: {'met' if allocations == 0 else 'MISSED'}"
    return ""


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: benchmark-ratios.py RESULTS.json")
    context, results = load(sys.argv[1])
    pairs = {}
    for name, entry in results.items():
        case, role, argument = split(name)
        pairs.setdefault((case, argument), {})[role] = entry
    print(f"host {context.get('host_name')}, {context.get('num_cpus')} CPUs, "
          f"load average {context.get('load_avg')}")
    header = (f"{'case':<30} {'N':>7} {'model ns':>12} {'base ns':>12} {'ratio':>6} "
              f"{'model/visit':>11} {'base/visit':>10} {'allocs m/b':>13}  target")
    print(header)
    print("-" * len(header))
    missed = 0
    def order(key):
        case, argument = key
        return (case.split("/")[0] != "Text", case, int(argument) if argument.isdigit() else 0)

    for (case, argument), roles in sorted(pairs.items(), key=lambda item: order(item[0])):
        if "model" not in roles or "baseline" not in roles:
            continue
        model, base = roles["model"], roles["baseline"]
        if model["time_unit"] != base["time_unit"]:
            sys.exit(f"{case}: time units differ")
        ratio = model["real_time"] / base["real_time"]
        visits = model.get("visits")
        per_visit = (f"{model['real_time'] / visits:>11.3f} {base['real_time'] / visits:>10.3f}"
                     if visits else f"{'':>11} {'':>10}")
        key = "allocs_per_copy" if "allocs_per_copy" in model else "allocs_per_text"
        allocations = (f"{model[key]:>6.1f}/{base[key]:<6.1f}" if key in model else f"{'':>13}")
        verdict = target(case, ratio, model)
        missed += "MISSED" in verdict
        print(f"{case:<30} {argument:>7} {model['real_time']:>12.1f} {base['real_time']:>12.1f} "
              f"{ratio:>6.2f} {per_visit} {allocations:>13}  {verdict}")
    print(f"targets missed: {missed}")


if __name__ == "__main__":
    main()
