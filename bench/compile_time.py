#!/usr/bin/env python3
"""Times how long a program that uses the documents takes to compile.

Usage: bench/compile_time.py [SOURCE_ROOT] [COMPILER]
  SOURCE_ROOT: the tree whose model/ headers are included (this one by default)
  COMPILER: g++ by default

Each probe is a small translation unit that calls the API of one header on a
house; the baseline includes model/House.h alone and builds the same house.
Each compiles with -std=c++17 -O2 nine times, in turn with the baseline, and
the ratio is of the medians of their wall times.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

HOUSE = "CHouse house(CDate(1, 1, 2000, 0, 0, 0));\n    house.AddRoom(CRoom(1, 2));\n"
PROBES = {
    "model/House.h alone": ("model/House.h", "return house.IsValid() ? 0 : 1;"),
    "model/JsonText.h": ("model/JsonText.h",
                         "return FromJsonAs<CHouse>(ToJson(house)) == house ? 0 : 1;"),
    "model/Cbor.h": ("model/Cbor.h", "return FromCborAs<CHouse>(ToCbor(house)) == house ? 0 : 1;"),
    "model/JsonFiles.h": ("model/JsonFiles.h",
                          'SaveJsonFile("h.json", house);\n'
                          '    return LoadJsonFileAs<CHouse>("h.json") == house ? 0 : 1;'),
    "model/CborFiles.h": ("model/CborFiles.h",
                          'SaveCborFile("h.cbor", house);\n'
                          '    return LoadCborFileAs<CHouse>("h.cbor") == house ? 0 : 1;'),
}
ROUNDS = 9


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    compiler = sys.argv[2] if len(sys.argv) > 2 else "g++"
    times = {name: [] for name in PROBES}
    with tempfile.TemporaryDirectory() as folder:
        sources = {}
        for name, (header, body) in PROBES.items():
            sources[name] = os.path.join(folder, f"probe{len(sources)}.cpp")
            with open(sources[name], "w", encoding="utf-8") as source:
                source.write(f'#include "model/House.h"\n#include "{header}"\n\n'
                             f"int main()\n{{\n    {HOUSE}    {body}\n}}\n")
        for _ in range(ROUNDS):
            for name, source in sources.items():
                start = time.perf_counter()
                subprocess.run([compiler, "-std=c++17", "-O2", "-I", root, "-c", source, "-o",
                                os.devnull], check=True)
                times[name].append(time.perf_counter() - start)
    baseline = statistics.median(times["model/House.h alone"])
    print(f"{compiler}, -std=c++17 -O2, {root}; medians of {ROUNDS}")
    for name, measured in times.items():
        median = statistics.median(measured)
        print(f"{name:<22} {median:6.2f} s  {median / baseline:5.2f}")


if __name__ == "__main__":
    main()
