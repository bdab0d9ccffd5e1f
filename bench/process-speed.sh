#!/usr/bin/env bash
# Measures the demo as a whole process against two C programs that print the
# same 626-byte transcript:
#   floor   bench/floor.c, static, one write(2) of a fixed transcript: the least
#           a process that prints these bytes can cost;
#   printf  bench/printf.c, dynamically linked, every field formatted by printf
#           and line 6 from the local clock, as a C programmer would write it;
#   demo    build/release/house-demo, built exactly as the README's run line
#           builds it (cmake --preset release && cmake --build --preset release).
# It checks that all three print 626 bytes in 20 lines that agree apart from
# line 6, then measures in one run:
#   wall time     hyperfine, many rounds of paired runs; the order of the
#                 programs reverses between rounds so drift hits them alike. A
#                 ratio is the median over the rounds of the ratio of the two
#                 programs' medians in a round, which a slow spell in some
#                 rounds cannot bias; the ratio of the medians over all runs is
#                 shown beside it;
#   instructions  valgrind --tool=callgrind, total Ir, several times each.
# Targets: demo wall time within 1.4 times the floor and at most the printf
# program's; demo instructions at most the printf program's.
#
# Environment (all optional):
#   PROCESS_SPEED_DIR     where the C programs and results go (build/process-speed)
#   PROCESS_SPEED_ROUNDS  hyperfine rounds (30)
#   PROCESS_SPEED_RUNS    runs of each program per round (60)
#   PROCESS_SPEED_WARMUP  warm-up runs of each program per round (20)
#   PROCESS_SPEED_CPU     CPU that hyperfine and the programs are pinned to, or
#                         "none" (the last CPU): one CPU keeps a fork and its
#                         exec on the same core, which steadies the times
#   PROCESS_SPEED_CALLGRIND_RUNS  callgrind runs of each program (3)
#   PROCESS_SPEED_EXTRA   more programs (paths, space-separated, distinct base
#                         names) to check and measure beside the three, such as
#                         the demo linked another way; they have no targets
# Exit status: 0 when every check passed and every target was met, 1 when a
# target was missed, 2 when a check failed.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${PROCESS_SPEED_DIR:-$repo/build/process-speed}
rounds=${PROCESS_SPEED_ROUNDS:-30}
runs=${PROCESS_SPEED_RUNS:-60}
warmup=${PROCESS_SPEED_WARMUP:-20}
cpu=${PROCESS_SPEED_CPU:-$(($(nproc) - 1))}
callgrind_runs=${PROCESS_SPEED_CALLGRIND_RUNS:-3}

fail() {
    echo "process-speed: $*" >&2
    exit 2
}

for tool in gcc cmake hyperfine valgrind python3 taskset readelf; do
    command -v "$tool" >/dev/null || fail "$tool is needed"
done

mkdir -p "$work"
floor=$work/floor
printf_program=$work/printf
demo=$repo/build/release/house-demo

echo "== building"
gcc -O2 -Wall -Wextra -static -o "$floor" "$repo/bench/floor.c"
gcc -O2 -Wall -Wextra -o "$printf_program" "$repo/bench/printf.c"
(cd "$repo" && cmake --preset release >/dev/null && cmake --build --preset release)

echo "== checking"
needed_libraries() {
    readelf -d "$1" 2>/dev/null | grep -c NEEDED || true
}
[[ $(needed_libraries "$floor") == 0 ]] || fail "the floor is not static"
[[ $(needed_libraries "$printf_program") != 0 ]] || fail "the printf program is not dynamically linked"
[[ $(needed_libraries "$demo") == 0 ]] || echo "note: the demo is dynamically linked"
read -r -a extra <<<"${PROCESS_SPEED_EXTRA:-}"
programs=("$floor" "$printf_program" "$demo" "${extra[@]}")
outputs=()
for program in "${programs[@]}"; do
    outputs+=("$work/$(basename "$program").txt")
    "$program" >"${outputs[-1]}" || fail "$program failed"
done
python3 - "${outputs[@]}" <<'EOF' || exit 2
import re
import sys

founding = re.compile(r"The house was founded on \d\d\.\d\d\.\d+ - \d\d:\d\d:\d\d "
                      r"and consists of 0 rooms: ")
texts = [open(path, "rb").read() for path in sys.argv[1:]]
lines = [text.decode("ascii").split("\n") for text in texts]
for path, text, text_lines in zip(sys.argv[1:], texts, lines):
    if len(text) != 626 or len(text_lines) != 21 or text_lines[-1] != "":
        sys.exit(f"{path}: {len(text)} bytes in {len(text_lines) - 1} lines, not 626 in 20")
    if not founding.fullmatch(text_lines[5]):
        sys.exit(f"{path}: line 6 reads {text_lines[5]!r}")
for path, text_lines in zip(sys.argv[2:], lines[1:]):
    for number, (line, floor_line) in enumerate(zip(text_lines, lines[0]), start=1):
        if number != 6 and line != floor_line:
            sys.exit(f"{path}: line {number} differs from the floor's")
print(f"all {len(texts)} print 626 bytes in 20 lines, identical apart from line 6")
EOF

pin=()
if [[ $cpu != none ]]; then
    pin=(taskset -c "$cpu")
fi

echo "== wall time: $rounds rounds of $runs paired runs each (warm-up $warmup), CPU $cpu"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -f "$work"/hyperfine-round-*.json
for ((round = 1; round <= rounds; ++round)); do
    order=("${programs[@]}")
    if ((round % 2 == 0)); then
        for ((index = 0; index < ${#programs[@]}; ++index)); do
            order[index]=${programs[-1 - index]}
        done
    fi
    "${pin[@]}" hyperfine -N --warmup "$warmup" --runs "$runs" \
        --export-json "$work/hyperfine-round-$round.json" "${order[@]}" >/dev/null 2>&1 ||
        fail "hyperfine failed in round $round"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== instructions: valgrind --tool=callgrind, $callgrind_runs runs each"
for program in "${programs[@]}"; do
    name=$(basename "$program")
    for ((run = 1; run <= callgrind_runs; ++run)); do
        valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$name.$run.out" \
            "$program" 2>&1 >/dev/null | sed -n 's/.*Collected : *//p' >"$work/ir.$name.$run" ||
            fail "callgrind failed on $name"
    done
done

python3 - "$work" "$rounds" "$callgrind_runs" "${programs[@]}" <<'EOF'
import json
import statistics
import sys

work, rounds, callgrind_runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
programs = sys.argv[4:]
names = {programs[0]: "floor", programs[1]: "printf", programs[2]: "demo"}
names.update({program: program.rsplit("/", 1)[-1] for program in programs[3:]})

times = {name: [] for name in names.values()}
round_medians = {name: [] for name in names.values()}
for round_number in range(1, rounds + 1):
    with open(f"{work}/hyperfine-round-{round_number}.json", encoding="utf-8") as stream:
        for result in json.load(stream)["results"]:
            name = names[result["command"]]
            times[name] += result["times"]
            round_medians[name].append(statistics.median(result["times"]))
median = {name: statistics.median(values) for name, values in times.items()}


def paired(numerator, denominator):
    ratios = [a / b for a, b in zip(round_medians[numerator], round_medians[denominator])]
    return statistics.median(ratios), min(ratios), max(ratios)


instructions = {}
for program, name in names.items():
    counts = []
    for run in range(1, callgrind_runs + 1):
        with open(f"{work}/ir.{program.rsplit('/', 1)[-1]}.{run}", encoding="utf-8") as stream:
            counts.append(int(stream.read().strip().replace(",", "")))
    instructions[name] = counts

print(f"{'program':<18} {'runs':>6} {'median':>11} {'vs floor':>9} {'(all runs)':>10} "
      f"{'instructions (Ir)':>18}")
for name in names.values():
    counts = instructions[name]
    spread = "" if len(set(counts)) == 1 else f" ({min(counts):,}..{max(counts):,})"
    print(f"{name:<18} {len(times[name]):>6} {median[name] * 1e6:>8.1f} us "
          f"{paired(name, 'floor')[0]:>8.3f}x {median[name] / median['floor']:>9.3f}x "
          f"{statistics.median(counts):>18,.0f}{spread}")

verdicts = []


def check(label, value, limit):
    met = value <= limit
    verdicts.append(met)
    print(f"{label:<52} {value:>7.3f} (target <= {limit}): {'met' if met else 'MISSED'}")


print()
for numerator, denominator in [("demo", "floor"), ("demo", "printf"), ("printf", "floor")] + [
        (name, "floor") for name in list(names.values())[3:]]:
    middle, low, high = paired(numerator, denominator)
    print(f"per-round ratio {numerator}/{denominator}: median {middle:.3f}, "
          f"range {low:.3f}..{high:.3f} over {rounds} rounds")
print()
check("wall time, demo / floor (median of round ratios)", paired("demo", "floor")[0], 1.4)
check("wall time, demo / printf (median of round ratios)", paired("demo", "printf")[0], 1.0)
check("instructions, demo / printf",
      statistics.median(instructions["demo"]) / statistics.median(instructions["printf"]), 1.0)
summary = {
    "median_seconds": median,
    "instructions": instructions,
    "runs_per_program": {name: len(values) for name, values in times.items()},
}
with open(f"{work}/process-speed.json", "w", encoding="utf-8") as stream:
    json.dump(summary, stream, indent=2)
sys.exit(0 if all(verdicts) else 1)
EOF
