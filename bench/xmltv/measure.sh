#!/usr/bin/env bash
# measure.sh BUILD_DIR PEERS_DIR [PROGRAMMES]
#
# Whole-process wall time and peak memory of xmltv_programmes against gzip -dc and the peer
# parsers, on the same generated guide in the same run of the machine, side by side; then the
# ratio of each peer's wall time to ours. Our plain road (one parser, --plain) runs beside the
# parallel one, and the run fails when their programme counts differ.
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

declare -A wall counted

# run KEY NAME COMMAND...: one line of the table; the wall time and the count are kept by KEY.
run() {
    local key=$1 name=$2
    shift 2
    local out stats
    out=$(mktemp)
    stats=$(mktemp)
    /usr/bin/time -f '%e %U %S %M' -o "$stats" "$@" > "$out" 2>&1 || true
    read -r seconds user system rss < <(tail -1 "$stats")
    wall[$key]=$seconds
    counted[$key]=$(tail -1 "$out")
    printf '%-34s %8s %8.2f %8.0f MB   %s\n' "$name" "$seconds" "$(echo "$user + $system" | bc)" \
        "$(echo "$rss / 1024" | bc)" "${counted[$key]}"
    rm -f "$out" "$stats"
}

# CPU is user plus system seconds: on a busy shared machine it varies less than the wall time.
echo "# load: $(uptime)"
printf '%-34s %8s %8s %11s   %s\n' "what" "wall s" "CPU s" "max RSS" "count"
ls -l "$guide" "$guide.gz" | awk '{print "# " $5 " bytes " $NF}'
run gzip "gzip -dc" sh -c "gzip -dc '$guide.gz' > /dev/null; echo -"
run plain "ours, plain road, all channels" "$tool" "$guide" --plain
run all "ours, all channels" "$tool" "$guide"
run gzip-plain "ours, plain road, gzip" "$tool" "$guide.gz" --plain
run gzip-all "ours, gzip, all channels" "$tool" "$guide.gz"
run subset-plain "ours, plain road, every 10th" "$tool" "$guide" --plain --channels-file "$dir/subset.channels"
run subset "ours, every 10th channel" "$tool" "$guide" --channels-file "$dir/subset.channels"
run gzip-subset "ours, gzip, every 10th channel" "$tool" "$guide.gz" --channels-file "$dir/subset.channels"
peer_runners=(xmltv-iptv-xmltv-dom.js xmltv-xmltv.js)
for runner in "${peer_runners[@]}"; do
    run "$runner" "peer $runner" node "$peers/$runner" "$guide"
done
echo "# load: $(uptime)"

status=0
for pair in plain:all gzip-plain:gzip-all subset-plain:subset subset-plain:gzip-subset; do
    if [ "${counted[${pair%%:*}]}" != "${counted[${pair##*:}]}" ]; then
        echo "COUNTS DIFFER: ${pair%%:*} ${counted[${pair%%:*}]} against ${pair##*:} ${counted[${pair##*:}]}" >&2
        status=1
    fi
done
# How many times as long each peer took as ours, all channels of the plain guide.
for runner in "${peer_runners[@]}"; do
    printf 'ratio %-28s %6.1fx (ours %s s; our plain road %.1fx)\n' "$runner" \
        "$(echo "${wall[$runner]} / ${wall[all]}" | bc -l)" "${wall[all]}" \
        "$(echo "${wall[$runner]} / ${wall[plain]}" | bc -l)"
done
exit $status
