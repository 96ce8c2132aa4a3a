#!/usr/bin/env bash
# Runs one libFuzzer binary for a bounded time on a copy of its seed corpus: the first
# number of seconds, the second with DRAV_FULL_SWEEP=1.
# A crash leaves its input in <build>/fuzz/artifacts/; add it to the seeds once fixed.
set -euo pipefail
fuzzer=$1 seeds=$2 seconds=$3
[ "${DRAV_FULL_SWEEP:-}" = 1 ] && seconds=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$(dirname "$fuzzer")/artifacts/
mkdir -p "$artifacts"
cp "$seeds"/* "$work"/
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=70000 -print_final_stats=1 \
          -artifact_prefix="$artifacts" "$work"
