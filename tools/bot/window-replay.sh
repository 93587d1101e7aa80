#!/bin/sh
# Smoothness in a window: the player bot plays a long level of its own
# (tools/bot/long-level.json, a score goal that takes it about 300
# placements), then the attempt is replayed headless and in a window under
# Xvfb, which prints the frame times of the game's thread and both state
# hashes.
#
#   tools/bot/window-replay.sh [build dir]
set -eu
cd "$(dirname "$0")/../.."
build=${1:-build}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build"/blockbot --levels 9 --attempts 1 --seed 1 --entry tools/bot/long-level.json --record "$tmp" > "$tmp/line"
echo "bot: $(cat "$tmp/line")"
attempt=$(ls "$tmp"/attempt-*.json)
echo "headless: $("$build"/blockpuzzle --replay "$attempt" --headless | tail -1)"
xvfb-run -a -s "-screen 0 1280x1440x24" "$build"/blockpuzzle --replay "$attempt" 2>/dev/null | tail -4
