#!/usr/bin/env bash
# measure.sh BUILD_DIR PEERS_DIR [ENTRIES]
#
# Whole-process wall time and peak memory of m3u_count against the peer parsers on the same
# generated playlist, in the same run of the machine, side by side; then the ratio of each peer's
# wall time to the catalog's channel stream (--stream). The plain road (one thread, --threads 1)
# runs beside it, and the run fails when the live channel counts of the roads differ.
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

declare -A wall live

# run KEY NAME COMMAND...: one line of the table; the wall time and the live count (or the
# peer's entry count) are kept by KEY.
run() {
    local key=$1 name=$2
    shift 2
    local out stats
    out=$(mktemp)
    stats=$(mktemp)
    /usr/bin/time -f '%e %U %S %M' -o "$stats" "$@" > "$out" 2>&1 || true
    read -r seconds user system rss < <(tail -1 "$stats")
    wall[$key]=$seconds
    live[$key]=$(awk '/^live / {print $2; found=1} END {if (!found) print ""}' "$out")
    [ -n "${live[$key]}" ] || live[$key]=$(tail -1 "$out")
    printf '%-40s %8s %8.2f %8.0f MB   %s\n' "$name" "$seconds" "$(echo "$user + $system" | bc)" \
        "$(echo "$rss / 1024" | bc)" "${live[$key]}"
    rm -f "$out" "$stats"
}

echo "# load: $(uptime)"
echo "# $(stat -c %s "$playlist") bytes $playlist"
printf '%-40s %8s %8s %11s   %s\n' "what" "wall s" "CPU s" "max RSS" "live channels (peers: entries)"
run stream "ours, channel stream (--stream)" "$tool" --stream "$playlist"
run parallel "ours, every kind, parallel" "$tool" "$playlist"
run plain "ours, every kind, plain road" "$tool" --threads 1 "$playlist"
peer_runners=(m3u-m3u-parser-generator.js m3u-iptv-playlist-parser.js)
for runner in "${peer_runners[@]}"; do
    run "$runner" "peer $runner" node "$peers/$runner" "$playlist"
done
echo "# load: $(uptime)"

status=0
for key in stream parallel; do
    if [ "${live[$key]}" != "${live[plain]}" ]; then
        echo "COUNTS DIFFER: $key ${live[$key]} live channels against the plain road's ${live[plain]}" >&2
        status=1
    fi
done
for runner in "${peer_runners[@]}"; do
    printf 'ratio %-30s %6.1fx (ours, channel stream: %s s)\n' "$runner" \
        "$(echo "${wall[$runner]} / ${wall[stream]}" | bc -l)" "${wall[stream]}"
done
exit $status
