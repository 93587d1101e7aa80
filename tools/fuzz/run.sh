#!/usr/bin/env bash
# Runs one libFuzzer program for a while from the committed corpus and the
# driver's own seeds; new inputs collect in <build>/fuzz/corpus/<name>,
# crashes in <build>/fuzz/crashes/<name>/.
#   tools/fuzz/run.sh <build dir> <name> [seconds] [extra libFuzzer flags]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd); NAME=$2; SECONDS_=${3:-60}; shift $(( $# < 3 ? $# : 3 ))
BIN=$BUILD/fuzz/fuzz_$NAME
WORK=$BUILD/fuzz/corpus/$NAME
CRASHES=$BUILD/fuzz/crashes/$NAME
mkdir -p "$WORK" "$CRASHES"
# An allocation no system grants fails as it does outside the sanitizer
# (malloc answers null) instead of stopping the run. No allocation stacks are
# kept: their store grows with every new path through the code and, over
# millions of inputs, takes a run past the memory limit by itself (a replay
# of a finding prints them again).
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1:malloc_context_size=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tools/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$ROOT/tools/fuzz/ubsan.supp}
FUZZ_WRITE_SEEDS=$WORK "$BIN"
DICT=()
[[ -f $ROOT/tools/fuzz/$NAME.dict ]] && DICT=(-dict="$ROOT/tools/fuzz/$NAME.dict")
SEEDS=()
[[ -d $ROOT/tests/fuzz/corpus/$NAME ]] && SEEDS=("$ROOT/tests/fuzz/corpus/$NAME")
# Leaks are checked at exit of every run; -rss_limit keeps a runaway input visible.
exec "$BIN" "$WORK" "${SEEDS[@]}" "${DICT[@]}" -max_total_time="$SECONDS_" -max_len=65536 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$CRASHES/" "$@"
