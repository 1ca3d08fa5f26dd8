#!/usr/bin/env bash
# measure_stores.sh BUILD_DIR [ROUNDS]
#
# The guide and the catalog imports beside what they are measured against, in one run of the
# machine: guide_import on a generated guide of 1,000,000 programmes and catalog_import on a
# generated playlist of 200,000 channels, each in the modes parse (reading alone), full (the real
# road into a fresh store) and floor (SQLite alone storing the same rows the fastest way it
# allows), ROUNDS times (3 unless given), interleaved so that a change in the load of a shared
# machine hits every mode alike. Prints each run with the load average at its start, then per
# input the medians and full / max(parse, floor).
#   BUILD_DIR  a build with -DONDIVO_BUILD_BENCH=ON (Release or RelWithDebInfo)
# The inputs go to $ONDIVO_BENCH_DIR (/tmp/ondivo-store-bench unless set) and are kept for later
# runs; they are never committed.
set -euo pipefail

build=$(cd "$1" && pwd)
rounds=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
dir=${ONDIVO_BENCH_DIR:-/tmp/ondivo-store-bench}
guide="$dir/guide-1000000.xml"
playlist="$dir/generated-200000.m3u"

mkdir -p "$dir"
[ -f "$guide" ] || python3 "$here/../xmltv/generate_guide.py" 1000000 "$guide"
[ -f "$playlist" ] || "$build/bench/m3u/m3u_generate" 200000 "$playlist"

load() { awk '{print $1}' /proc/loadavg; }

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

measure() {
    local name=$1 tool=$2 input=$3
    declare -A times=()
    for ((round = 1; round <= rounds; ++round)); do
        for mode in parse full floor; do
            local before line ms
            before=$(load)
            line=$("$tool" "$mode" "$input")
            ms=$(sed -E 's/^[a-z]+: [0-9]+ [a-z]+, ([0-9]+) ms.*/\1/' <<< "$line")
            times[$mode]+="$ms "
            printf '%-8s load %5s  %s\n' "$name" "$before" "$line"
        done
    done
    local parse full floor
    parse=$(tr ' ' '\n' <<< "${times[parse]}" | grep . | median)
    full=$(tr ' ' '\n' <<< "${times[full]}" | grep . | median)
    floor=$(tr ' ' '\n' <<< "${times[floor]}" | grep . | median)
    printf '%-8s medians: parse %s ms, full %s ms, floor %s ms; full / max(parse, floor) = %s (load now %s)\n' \
        "$name" "$parse" "$full" "$floor" \
        "$(awk -v f="$full" -v p="$parse" -v s="$floor" 'BEGIN {printf "%.2f", f / (p > s ? p : s)}')" "$(load)"
}

uptime
measure guide "$build/bench/data/guide_import" "$guide"
measure catalog "$build/bench/data/catalog_import" "$playlist"
uptime
