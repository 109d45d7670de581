#!/usr/bin/env bash
# Runs one fuzz target for a bounded time:
#   run_fuzzer.sh <target> <seconds> <seed corpus> <work folder>
# New inputs go to <work folder>/corpus, never into the seeds; an input that breaks a
# property or trips a sanitizer is kept as <work folder>/crash-* and the run fails.
set -u
target=$1 seconds=$2 seeds=$3 work=$4
[ -x "$target" ] || { echo "no fuzz target $target: build the tree first"; exit 1; }
mkdir -p "$work/corpus"
# -timeout: an input that takes this long counts as a hang; -rss_limit_mb: the reader may
# take 16 MiB to decode, the sanitizers several times that.
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds"
