#!/usr/bin/env bash
# The long run: every libFuzzer program of targets.txt until it has executed
# the given number of inputs (default 10 million), at most JOBS (default 6)
# processes at a time under nice -n 10. SHARDS=k (default 1) splits each
# driver's executions over k processes that share its corpus folder, so a
# slow driver finishes k times sooner on an idle machine; SECONDS_CAP=s stops
# any process after s seconds (for the slow end-to-end driver), and the table
# then shows how far it got. Logs in <build>/fuzz/logs/<name>.<shard>.log; a
# table of executions (summed over the shards), executions per second (per
# process, averaged) and findings (files in <build>/fuzz/crashes/<name>/) in
# <build>/fuzz/long-run.txt.
#   [SHARDS=k] [SECONDS_CAP=s] tools/fuzz/long-run.sh <build dir> [executions] [jobs] [names...]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd); RUNS=${2:-10000000}; JOBS=${3:-6}; shift $(( $# < 3 ? $# : 3 ))
SHARDS=${SHARDS:-1}; SECONDS_CAP=${SECONDS_CAP:-0}
NAMES=("$@")
if ((${#NAMES[@]} == 0)); then
  mapfile -t NAMES < <(grep -E '^[A-Za-z0-9]+$' "$ROOT/tools/fuzz/targets.txt")
fi
mkdir -p "$BUILD/fuzz/logs"
SHARD_RUNS=$(( (RUNS + SHARDS - 1) / SHARDS ))
export ROOT BUILD SHARD_RUNS SECONDS_CAP
for n in "${NAMES[@]}"; do
  for ((k = 1; k <= SHARDS; ++k)); do echo "$n $k"; done
done | xargs -P "$JOBS" -L 1 bash -c \
  'nice -n 10 "$ROOT/tools/fuzz/run.sh" "$BUILD" "$1" "$SECONDS_CAP" -runs="$SHARD_RUNS" \
     >"$BUILD/fuzz/logs/$1.$2.log" 2>&1 || true' _

# A process stopped by the time cap prints no final figures; its last status
# line ("#<executions> ... exec/s: <rate>") stands in.
last() { grep -oE "$2" "$1" | tail -1 | grep -oE '[0-9]+$' || true; }
{
  printf '%-18s %14s %10s %9s\n' driver executions exec/s findings
  for n in "${NAMES[@]}"; do
    runs=0 rates=0 count=0
    for log in "$BUILD/fuzz/logs/$n".*.log; do
      [[ -f $log ]] || continue
      r=$(last "$log" 'stat::number_of_executed_units: *[0-9]+')
      [[ -n $r ]] || r=$(last "$log" '^#[0-9]+')
      s=$(last "$log" 'stat::average_exec_per_sec: *[0-9]+')
      [[ -n $s ]] || s=$(last "$log" 'exec/s: [0-9]+')
      runs=$((runs + ${r:-0})); rates=$((rates + ${s:-0})); count=$((count + 1))
    done
    found=$(find "$BUILD/fuzz/crashes/$n" -type f 2>/dev/null | wc -l)
    printf '%-18s %14s %10s %9s\n' "$n" "$runs" "$((count ? rates / count : 0))" "$found"
  done
} | tee "$BUILD/fuzz/long-run.txt"
