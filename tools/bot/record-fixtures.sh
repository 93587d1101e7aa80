#!/bin/sh
# Records the replay fixtures of tests/replay/fixtures again with the player
# bot: run it after a change of the game's rules moved their state hashes
# (the suite's ReplayFixtures test says which ones). Each fixture is one
# attempt: a level, a seed of blockbot, and what it shows.
#
#   tools/bot/record-fixtures.sh [build dir]
set -eu
cd "$(dirname "$0")/../.."
build=${1:-build}
out=tests/replay/fixtures
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# name                  level seed   what it walks through
for fixture in "level001-guided    1  1"  \
            "level010-boss     10  1"  \
            "level033-failure  33 10"  \
            "level034-bombs    34  1"; do
    set -- $fixture
    rm -f "$tmp"/*.json
    "$build"/blockbot --levels "$2-$2" --attempts 1 --seed "$3" --record "$tmp" > "$tmp/line"
    mv "$tmp"/attempt-*.json "$out/$1.json"
    echo "$1: $(cat "$tmp/line")"
done
