#!/usr/bin/env bash
# The long run: every libFuzzer program of targets.txt until it has executed
# the given number of inputs (default 10 million), at most JOBS (default 6)
# at a time under nice -n 10. Logs in <build>/fuzz/logs/<name>.log; a table
# of executions, executions per second and findings (files in
# <build>/fuzz/crashes/<name>/) in <build>/fuzz/long-run.txt.
#   tools/fuzz/long-run.sh <build dir> [executions] [jobs] [names...]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd); RUNS=${2:-10000000}; JOBS=${3:-6}; shift $(( $# < 3 ? $# : 3 ))
NAMES=("$@")
if ((${#NAMES[@]} == 0)); then
  mapfile -t NAMES < <(grep -E '^[A-Za-z0-9]+$' "$ROOT/tools/fuzz/targets.txt")
fi
mkdir -p "$BUILD/fuzz/logs"
export ROOT BUILD RUNS
printf '%s\n' "${NAMES[@]}" | xargs -P "$JOBS" -I{} bash -c \
  'nice -n 10 "$ROOT/tools/fuzz/run.sh" "$BUILD" "$1" 0 -runs="$RUNS" >"$BUILD/fuzz/logs/$1.log" 2>&1 || true' _ {}

{
  printf '%-18s %14s %10s %9s\n' driver executions exec/s findings
  for n in "${NAMES[@]}"; do
    log=$BUILD/fuzz/logs/$n.log
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' || echo 0)
    rate=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' || echo 0)
    found=$(find "$BUILD/fuzz/crashes/$n" -type f 2>/dev/null | wc -l)
    printf '%-18s %14s %10s %9s\n' "$n" "$runs" "$rate" "$found"
  done
} | tee "$BUILD/fuzz/long-run.txt"
