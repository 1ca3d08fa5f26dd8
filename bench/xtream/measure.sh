#!/usr/bin/env bash
# measure.sh BUILD_DIR
#
# Decoding time in the process and whole-process peak memory (/usr/bin/time -v) of xtream_lists
# against Python's json module, on the same generated list answers in the same run of the
# machine: 100,000 live streams, 100,000 movies and 10,000 series, then three times as many of
# each to show the growth. BUILD_DIR is a Release build with -DONDIVO_BUILD_BENCH=ON. The lists are
# generated once into $ONDIVO_BENCH_DIR (/tmp/ondivo-xtream-bench unless set) and kept for later
# runs; they are never committed.
#
# Python is timed twice: json.load on the open file (reading included), and json.loads on the
# bytes once they have been read, which is where xtream_lists starts, as the client does with a
# body that has arrived. Each line is run $ONDIVO_BENCH_RUNS times (3 unless set) and shows the
# best time and the highest peak memory: on a shared machine the best run is the one least
# disturbed by the others.
# Each list ends with the ratio of json.load's time to ours and both peak memories: for the wire
# records decoded from bytes in memory, and for the client's whole road over loopback HTTP
# (xtream_lists --http: a server in the same process sends the files, the time runs from the
# first request to the decoded records). The run fails when a road's record count differs from
# the QJsonDocument road's or Python's.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
dir=${ONDIVO_BENCH_DIR:-/tmp/ondivo-xtream-bench}
runs=${ONDIVO_BENCH_RUNS:-3}
tool="$build/bench/xtream/xtream_lists"
real="$here/../../tests/data/real/xtream/fishit-player"

mkdir -p "$dir"

declare -A best_time peak records

# run KEY NAME COMMAND...: one line of the table; the best time, the peak memory and the record
# count are kept by KEY for the ratios below.
run() {
    local key=$1 name=$2
    shift 2
    local out stats best="" rss=0 line=""
    out=$(mktemp)
    stats=$(mktemp)
    for _ in $(seq "$runs"); do
        /usr/bin/time -v -o "$stats" "$@" > "$out" 2>&1 || true
        local seconds kib
        seconds=$(tail -1 "$out" | sed -n 's/.* records, \([0-9.]*\) s.*/\1/p')
        kib=$(grep 'Maximum resident' "$stats" | awk '{print $NF}')
        [ "$kib" -gt "$rss" ] && rss=$kib
        if [ -n "$seconds" ] && { [ -z "$best" ] || awk "BEGIN {exit !($seconds < $best)}"; }; then
            best=$seconds
            line=$(tail -1 "$out")
        fi
    done
    printf '%-44s %8s s %8.0f MiB   %s\n' "$name" "${best:-?}" "$(awk "BEGIN {print $rss / 1024}")" "$line"
    best_time[$key]=${best:-0}
    peak[$key]=$rss
    records[$key]=${line%% *}
    rm -f "$out" "$stats"
}

status=0
echo "# load: $(uptime)"

printf '%-44s %10s %12s   %s\n' "what" "best time" "max RSS" "records, time in the process (wall, CPU)"
for list in live:100000 movies:100000 series:10000 live:300000 movies:300000 series:30000; do
    kind=${list%%:*}
    count=${list##*:}
    file="$dir/$kind-$count.json"
    [ -f "$file" ] || python3 "$here/generate_lists.py" "$kind" "$count" "$file"
    categories="$real/get_vod_categories.json"
    [ "$kind" = live ] && categories="$real/get_live_categories.json"
    echo "# $kind $count: $(stat -c %s "$file") bytes"
    run "$kind-$count:load" "python3 json.load (file)" python3 -c 'import json, sys, time
t = time.perf_counter()
c = time.process_time()
with open(sys.argv[1], "rb") as f:
    d = json.load(f)
print(len(d), "records, %.3f s, CPU %.3f s" % (time.perf_counter() - t, time.process_time() - c))' "$file"
    run "$kind-$count:loads" "python3 json.loads (bytes read)" python3 -c 'import json, sys, time
with open(sys.argv[1], "rb") as f:
    b = f.read()
t = time.perf_counter()
c = time.process_time()
d = json.loads(b)
print(len(d), "records, %.3f s, CPU %.3f s" % (time.perf_counter() - t, time.process_time() - c))' "$file"
    run "$kind-$count:records" "ours, wire records" "$tool" "$kind" "$file" --records
    run "$kind-$count:client" "ours, as the client (records and mapping)" "$tool" "$kind" "$file" "$categories"
    run "$kind-$count:http" "ours, over loopback HTTP (request to records)" "$tool" "$kind" "$file" "$categories" --http
    run "$kind-$count:plain" "before: QJsonDocument, wire records" "$tool" "$kind" "$file" --through-qt
    # Against json.load: how many times as long Python took, and each peak memory in MiB.
    printf 'ratio %-14s %5.1fx time, wire records (as the client: %.1fx); peak %d MiB against %d MiB\n' \
        "$kind $count" "$(echo "${best_time[$kind-$count:load]} / ${best_time[$kind-$count:records]}" | bc -l)" \
        "$(echo "${best_time[$kind-$count:load]} / ${best_time[$kind-$count:client]}" | bc -l)" \
        "$((peak[$kind-$count:records] / 1024))" "$((peak[$kind-$count:load] / 1024))"
    printf 'ratio %-14s %5.1fx time over loopback HTTP, request to records; peak %d MiB against %d MiB\n' \
        "$kind $count" "$(echo "${best_time[$kind-$count:load]} / ${best_time[$kind-$count:http]}" | bc -l)" \
        "$((peak[$kind-$count:http] / 1024))" "$((peak[$kind-$count:load] / 1024))"
    if [ "${records[$kind-$count:http]}" != "${records[$kind-$count:client]}" ]; then
        echo "COUNTS DIFFER: $kind $count over HTTP ${records[$kind-$count:http]} against the client's" \
            "${records[$kind-$count:client]}" >&2
        status=1
    fi
    for road in records client; do
        if [ "${records[$kind-$count:$road]}" != "${records[$kind-$count:plain]}" ] \
            || [ "${records[$kind-$count:$road]}" != "${records[$kind-$count:load]}" ]; then
            echo "COUNTS DIFFER: $kind $count $road ${records[$kind-$count:$road]}, QJsonDocument road" \
                "${records[$kind-$count:plain]}, Python ${records[$kind-$count:load]}" >&2
            status=1
        fi
    done
done
echo "# load: $(uptime)"
exit $status
