#!/usr/bin/env bash
# measure.sh BUILD_DIR PEERS_DIR [PROGRAMMES]
#
# Whole-process wall time and peak memory (/usr/bin/time -v) of xmltv_programmes against
# gzip -dc and the peer parsers, on the same generated guide in the same run of the machine.
#   BUILD_DIR   a build with -DONDIVO_BUILD_BENCH=ON (Release), holding bench/xmltv/xmltv_programmes
#   PEERS_DIR   a writable copy of the shared peers folder after `npm ci`
#   PROGRAMMES  size of the generated guide, 1000000 unless given
# The guide, its gzip form and its channel list are generated once into $ONDIVO_BENCH_DIR
# (/tmp/ondivo-xmltv-bench unless set) and kept for later runs; they are never committed.
set -euo pipefail

build=$(cd "$1" && pwd)
peers=$(cd "$2" && pwd)
count=${3:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
dir=${ONDIVO_BENCH_DIR:-/tmp/ondivo-xmltv-bench}
tool="$build/bench/xmltv/xmltv_programmes"
guide="$dir/guide-$count.xml"

mkdir -p "$dir"
if [ ! -f "$guide.gz" ]; then
    python3 "$here/generate_guide.py" "$count" "$guide" --gzip
fi
# A catalog subscribes to a small part of a guide's channels: every tenth one.
awk 'NR % 10 == 1' "$guide.channels" > "$dir/subset.channels"

row() {
    local name=$1 out=$2 stats=$3
    local wall cpu rss
    wall=$(grep 'Elapsed (wall' "$stats" | awk '{print $NF}')
    cpu=$(awk -F': ' '/User time|System time/ {sum += $2} END {printf "%.2f", sum}' "$stats")
    rss=$(grep 'Maximum resident' "$stats" | awk '{printf "%.0f", $NF/1024}')
    printf '%-34s %10s %9s %8s MB   %s\n' "$name" "$wall" "$cpu" "$rss" "$(tail -1 "$out")"
}

run() {
    local name=$1
    shift
    local out stats
    out=$(mktemp)
    stats=$(mktemp)
    /usr/bin/time -v -o "$stats" "$@" > "$out" 2>&1 || true
    row "$name" "$out" "$stats"
    rm -f "$out" "$stats"
}

# CPU is user plus system seconds: on a busy shared machine it varies less than the wall time.
printf '%-34s %10s %9s %11s   %s\n' "what" "wall" "CPU s" "max RSS" "count"
ls -l "$guide" "$guide.gz" | awk '{print "# " $5 " bytes " $NF}'
run "gzip -dc" sh -c "gzip -dc '$guide.gz' > /dev/null; echo -"
run "ours, plain, all channels" "$tool" "$guide"
run "ours, gzip, all channels" "$tool" "$guide.gz"
run "ours, plain, every 10th channel" "$tool" "$guide" --channels-file "$dir/subset.channels"
run "ours, gzip, every 10th channel" "$tool" "$guide.gz" --channels-file "$dir/subset.channels"
for runner in xmltv-iptv-xmltv-dom.js xmltv-xmltv.js; do
    run "peer $runner" node "$peers/$runner" "$guide"
done
