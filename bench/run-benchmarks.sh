#!/usr/bin/env bash
# Builds the bench preset, runs every benchmark beside its baseline and prints
# the ratios (bench/benchmark-ratios.py). Repetitions run in random interleaved
# order, so that a slow spell of a loaded machine falls on both sides of a
# pair; medians are reported.
#
# Usage: bench/run-benchmarks.sh [benchmark options...], for example
#   bench/run-benchmarks.sh --benchmark_filter='^Text/'
# Environment: BENCH_CPU, the CPU to pin the run to, or "none" (the last CPU);
# BENCH_OUT, where the JSON results go (build/bench/benchmark-results.json).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
out=${BENCH_OUT:-$repo/build/bench/benchmark-results.json}

(cd "$repo" && cmake --workflow --preset bench >/dev/null)

pin=()
if [[ $cpu != none ]]; then
    pin=(taskset -c "$cpu")
fi
"${pin[@]}" "$repo/build/bench/bench/house-benchmarks" \
    --benchmark_min_time=0.2 --benchmark_repetitions=10 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json "$@" >/dev/null
python3 "$repo/bench/benchmark-ratios.py" "$out"
