#!/usr/bin/env bash
# measure.sh BUILD_DIR PEERS_DIR [ENTRIES]
#
# Whole-process wall time and peak memory of m3u_count against the peer parsers on the same
# generated playlist, in the same run of the machine, side by side; then the ratio of each peer's
# wall time to the catalog's channel stream (--stream). The plain road (one thread, --threads 1)
# runs beside it, and the run fails when the live channel counts of the roads differ.
# Every line runs $ONDIVO_BENCH_ROUNDS times (3 unless set), the rounds interleaved, and shows
# the median round (by wall time): on a shared machine a single run swings widely.
#   BUILD_DIR   a build with -DONDIVO_BUILD_BENCH=ON (Release), holding bench/m3u/m3u_count
#   PEERS_DIR   a writable copy of the shared peers folder after `npm ci`
#   ENTRIES     size of the generated playlist, 200000 unless given
# The playlist is generated once into $ONDIVO_BENCH_DIR (/tmp/ondivo-m3u-bench unless set) and
# kept for later runs; it is never committed.
set -euo pipefail

build=$(cd "$1" && pwd)
peers=$(cd "$2" && pwd)
count=${3:-200000}
dir=${ONDIVO_BENCH_DIR:-/tmp/ondivo-m3u-bench}
tool="$build/bench/m3u/m3u_count"
playlist="$dir/playlist-$count.m3u"

mkdir -p "$dir"
[ -f "$playlist" ] || "$build/bench/m3u/m3u_generate" "$count" "$playlist"

rounds=${ONDIVO_BENCH_ROUNDS:-3}
declare -A wall live rows

# run KEY COMMAND...: one round of one line of the table; the round's wall time, CPU time, peak
# memory and live count (or the peer's entry count) are added to the rows of KEY.
run() {
    local key=$1
    shift
    local out stats count
    out=$(mktemp)
    stats=$(mktemp)
    /usr/bin/time -f '%e %U %S %M' -o "$stats" "$@" > "$out" 2>&1 || true
    read -r seconds user system rss < <(tail -1 "$stats")
    count=$(awk '/^live / {print $2; found=1} END {if (!found) print ""}' "$out")
    [ -n "$count" ] || count=$(tail -1 "$out")
    rows[$key]+="$seconds $(echo "$user + $system" | bc) $(echo "$rss / 1024" | bc) $count"$'\n'
    rm -f "$out" "$stats"
}

# show KEY NAME: the median round of KEY; its wall time and count are kept by KEY.
show() {
    local key=$1 name=$2 seconds cpu rss count
    read -r seconds cpu rss count < <(printf '%s' "${rows[$key]}" | sort -n | sed -n "$(((rounds + 1) / 2))p")
    wall[$key]=$seconds
    live[$key]=$count
    printf '%-40s %8s %8.2f %8.0f MB   %s   (rounds: %s)\n' "$name" "$seconds" "$cpu" "$rss" "$count" \
        "$(printf '%s' "${rows[$key]}" | awk '{printf "%s%s", sep, $1; sep=" "}')"
}

peer_runners=(m3u-m3u-parser-generator.js m3u-iptv-playlist-parser.js)
echo "# load: $(uptime)"
echo "# $(stat -c %s "$playlist") bytes $playlist, $rounds rounds"
for ((round = 0; round < rounds; ++round)); do
    run stream "$tool" --stream "$playlist"
    run parallel "$tool" "$playlist"
    run plain "$tool" --threads 1 "$playlist"
    for runner in "${peer_runners[@]}"; do
        run "$runner" node "$peers/$runner" "$playlist"
    done
done
echo "# load: $(uptime)"
printf '%-40s %8s %8s %11s   %s\n' "what (median round)" "wall s" "CPU s" "max RSS" "live channels (peers: entries)"
show stream "ours, channel stream (--stream)"
show parallel "ours, every kind, parallel"
show plain "ours, every kind, plain road"
for runner in "${peer_runners[@]}"; do
    show "$runner" "peer $runner"
done

status=0
for key in stream parallel plain; do
    for count in $(printf '%s' "${rows[$key]}" | awk '{print $4}'); do
        if [ "$count" != "${live[plain]}" ]; then
            echo "COUNTS DIFFER: $key $count live channels against the plain road's ${live[plain]}" >&2
            status=1
        fi
    done
done
for runner in "${peer_runners[@]}"; do
    printf 'ratio %-30s %6.1fx (ours, channel stream: %s s)\n' "$runner" \
        "$(echo "${wall[$runner]} / ${wall[stream]}" | bc -l)" "${wall[stream]}"
done
exit $status
