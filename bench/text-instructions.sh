#!/usr/bin/env bash
# Instructions per text, model against its snprintf baseline, counted by
# callgrind over a number of calls of each (repeatable, unlike times). Builds
# the bench preset first.
#
# Usage: bench/text-instructions.sh [CALLS]   (CALLS defaults to 2000)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
calls=${1:-2000}
program=$repo/build/bench/bench/house-text-instructions

(cd "$repo" && cmake --workflow --preset bench >/dev/null)

count() {
    valgrind --tool=callgrind --toggle-collect='*MeasuredCalls*' --callgrind-out-file=/dev/null \
        "$program" "$1" "$2" "$calls" 2>&1 >/dev/null | sed -n 's/.*Collected : *//p'
}

empty=$(count EmptyStream model)
[[ -n $empty ]] || { echo "callgrind failed on EmptyStream" >&2; exit 1; }
awk -v e="$empty" -v calls="$calls" \
    'BEGIN { printf "a fresh std::ostringstream and its str(): %.0f Ir\n\n", e / calls }'
printf '%-24s %12s %12s %7s\n' text "model Ir" "snprintf Ir" ratio
for name in CDate::ToString CDate::DebugInfo CRoom::ToString CRoom::DebugInfo \
    CCashOffice::ToString CCashOffice::DebugInfo CHouse::ToString CHouse::DebugInfo; do
    model=$(count "$name" model)
    baseline=$(count "$name" baseline)
    [[ -n $model && -n $baseline ]] || { echo "callgrind failed on $name" >&2; exit 1; }
    awk -v name="$name" -v m="$model" -v b="$baseline" -v calls="$calls" \
        'BEGIN { printf "%-24s %12.0f %12.0f %7.2f\n", name, m / calls, b / calls, m / b }'
done
