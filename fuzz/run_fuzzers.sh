#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 60) on a scratch copy of its
# seed corpus, so that the tree is never written to. Exits non-zero on any
# crash or sanitizer report; the input that caused it is kept in
# build/fuzz/artifacts/ and can be replayed with `TARGET FILE`.
#   fuzz/run_fuzzers.sh [SECONDS]     (after: cmake --workflow --preset fuzz)
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
bin="$here/../build/fuzz/fuzz"
kept="$here/../build/fuzz/artifacts"
# The extraction target makes and removes a scratch directory every run:
# on a RAM disk, where there is one, that costs far less.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  work=$(mktemp -d -p /dev/shm)
else
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT

# -timeout: an input that hangs fails the run after 10 s instead of stalling
# it until CI's own limit.
status=0
for target in directory extract wave pack; do
  dir="$work/$target"
  mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/tmp"
  cp "$here/corpus/$target/"* "$dir/corpus/"
  if ! (cd "$dir" && TMPDIR="$dir/tmp" "$bin/${target}_fuzz" \
          -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
          -artifact_prefix="$dir/artifacts/" corpus >"$dir/log" 2>&1); then
    tail -n 80 "$dir/log"
    mkdir -p "$kept"
    cp "$dir/artifacts/"* "$kept/" 2>/dev/null || true
    echo "${target}_fuzz: FAILED (inputs kept in $kept)"
    status=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  echo "${target}_fuzz: ${runs:-no} executions in ${seconds} s"
done
exit $status
