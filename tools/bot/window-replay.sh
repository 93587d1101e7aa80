#!/bin/sh
# Smoothness in a window: the player bot plays a long level of its own
# (tools/bot/long-level.json, a score goal that takes it about 300
# placements) until an attempt lays 300 pieces or more; that attempt is
# replayed headless and in a window under Xvfb, which prints the frame times
# of the game's thread, the longest frames and both state hashes.
#
#   tools/bot/window-replay.sh [build dir]
set -eu
cd "$(dirname "$0")/../.."
build=${1:-build}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build"/blockbot --levels 9 --attempts 12 --seed 1 --entry tools/bot/long-level.json --record "$tmp" > "$tmp/lines"
n=$(awk -F'"moves":' '{ split($2, a, ","); if (a[1] + 0 >= 300) { print NR; exit } }' "$tmp/lines")
[ -n "$n" ] || { echo "no attempt of 300 placements"; exit 1; }
echo "bot: $(sed -n "${n}p" "$tmp/lines")"
attempt=$(ls "$tmp"/attempt-*.json | sed -n "${n}p")
echo "headless: $("$build"/blockpuzzle --replay "$attempt" --headless | tail -1)"
xvfb-run -a -s "-screen 0 1280x1440x24" "$build"/blockpuzzle --replay "$attempt" 2>/dev/null | tail -4
