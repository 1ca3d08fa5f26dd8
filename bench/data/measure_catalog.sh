#!/usr/bin/env bash
# measure_catalog.sh BUILD_DIR [ROUNDS]
#
# A playlist file to a current catalog, end to end, against its two halves: catalog_import in its
# three modes (parse, store, full), ROUNDS times each (3 unless given), interleaved so that a
# change in the load of a shared machine hits every mode alike. Prints each run's wall time and
# peak memory, then per input the medians and the ratio of full to the larger of parse and store.
#   BUILD_DIR  a Release build with -DONDIVO_BUILD_BENCH=ON
# Inputs: the generated playlist of 200,000 entries joined with the real playlists of tests/data,
# the real playlists alone, and generated playlists of 100,000 and 400,000 entries (peak memory
# at two sizes). Generated playlists go to $ONDIVO_BENCH_DIR (/tmp/ondivo-m3u-bench unless set)
# and are kept for later runs; they are never committed.
set -euo pipefail

build=$(cd "$1" && pwd)
rounds=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
real="$here/../../tests/data/real/m3u"
dir=${ONDIVO_BENCH_DIR:-/tmp/ondivo-m3u-bench}
tool="$build/bench/data/catalog_import"

mkdir -p "$dir"
for entries in 100000 200000 400000; do
    [ -f "$dir/generated-$entries.m3u" ] || "$build/bench/m3u/m3u_generate" "$entries" "$dir/generated-$entries.m3u"
done
# The real playlists a source could be: the stream lists and the large single playlists; the
# parser tests' odd files are left out.
mapfile -t playlists < <(ls "$real"/*.m3u* "$real"/iptv-org-streams/*.m3u)

# One run: "<wall ms> <max RSS KiB>" from the tool's own clock and /usr/bin/time.
run() {
    local stats
    stats=$(mktemp)
    local line
    line=$(/usr/bin/time -v -o "$stats" "$tool" "$@")
    local ms rss
    ms=$(sed -E 's/.* ([0-9]+) ms.*/\1/' <<< "$line")
    rss=$(awk '/Maximum resident/ {print $NF}' "$stats")
    rm -f "$stats"
    echo "$ms $rss"
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

measure() {
    local name=$1
    shift
    declare -A times=() memory=()
    for ((round = 1; round <= rounds; ++round)); do
        for mode in parse store full; do
            read -r ms rss < <(run "$mode" "$@")
            times[$mode]+="$ms "
            memory[$mode]+="$rss "
            printf '%-28s %-5s %8s ms %10s KiB\n' "$name" "$mode" "$ms" "$rss"
        done
    done
    local parse store full
    parse=$(tr ' ' '\n' <<< "${times[parse]}" | grep . | median)
    store=$(tr ' ' '\n' <<< "${times[store]}" | grep . | median)
    full=$(tr ' ' '\n' <<< "${times[full]}" | grep . | median)
    printf '%-28s medians: parse %s ms, store %s ms, full %s ms (max RSS %s KiB); full / max = %s\n' \
        "$name" "$parse" "$store" "$full" "$(tr ' ' '\n' <<< "${memory[full]}" | grep . | median)" \
        "$(awk -v f="$full" -v p="$parse" -v s="$store" 'BEGIN {printf "%.2f", f / (p > s ? p : s)}')"
}

measure "generated 200000 + real" "$dir/generated-200000.m3u" "${playlists[@]}"
measure "real" "${playlists[@]}"
for entries in 100000 400000; do
    for ((round = 1; round <= rounds; ++round)); do
        read -r ms rss < <(run full "$dir/generated-$entries.m3u")
        printf '%-28s %-5s %8s ms %10s KiB\n' "generated $entries" full "$ms" "$rss"
    done
done
