#!/usr/bin/env bash
# measure.sh BUILD_DIR
#
# Decoding time in the process and whole-process peak memory (/usr/bin/time -v) of xtream_lists
# against Python's json.load, on the same generated list answers in the same run of the machine:
# 100,000 live streams, 100,000 movies and 10,000 series, then three times as many of each to
# show the growth. BUILD_DIR is a Release build with -DONDIVO_BUILD_BENCH=ON. The lists are
# generated once into $ONDIVO_BENCH_DIR (/tmp/ondivo-xtream-bench unless set) and kept for later
# runs; they are never committed.
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
dir=${ONDIVO_BENCH_DIR:-/tmp/ondivo-xtream-bench}
tool="$build/bench/xtream/xtream_lists"
real="$here/../../tests/data/real/xtream/fishit-player"

mkdir -p "$dir"

run() {
    local name=$1
    shift
    local out stats
    out=$(mktemp)
    stats=$(mktemp)
    /usr/bin/time -v -o "$stats" "$@" > "$out" 2>&1 || true
    printf '%-44s %9s %8.0f MiB   %s\n' "$name" "$(grep 'Elapsed (wall' "$stats" | awk '{print $NF}')" \
        "$(grep 'Maximum resident' "$stats" | awk '{print $NF / 1024}')" "$(tail -1 "$out")"
    rm -f "$out" "$stats"
}

printf '%-44s %9s %12s   %s\n' "what" "wall" "max RSS" "records, time in the process (wall, CPU)"
for list in live:100000 movies:100000 series:10000 live:300000 movies:300000 series:30000; do
    kind=${list%%:*}
    count=${list##*:}
    file="$dir/$kind-$count.json"
    [ -f "$file" ] || python3 "$here/generate_lists.py" "$kind" "$count" "$file"
    categories="$real/get_vod_categories.json"
    [ "$kind" = live ] && categories="$real/get_live_categories.json"
    echo "# $kind $count: $(stat -c %s "$file") bytes"
    run "python3 json.load" python3 -c 'import json, sys, time
t = time.perf_counter()
c = time.process_time()
with open(sys.argv[1], "rb") as f:
    d = json.load(f)
print(len(d), "records, %.3f s, CPU %.3f s" % (time.perf_counter() - t, time.process_time() - c))' "$file"
    run "ours, wire records" "$tool" "$kind" "$file" --records
    run "ours, as the client (records and mapping)" "$tool" "$kind" "$file" "$categories"
    run "before: QJsonDocument, wire records" "$tool" "$kind" "$file" --through-qt
done
