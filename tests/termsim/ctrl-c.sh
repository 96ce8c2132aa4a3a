#!/usr/bin/env bash
# termsim ends cleanly on Ctrl+C (it says so, exit code 0): Wine turns SIGINT into the
# console's Ctrl+C event.
set -euo pipefail
termsim=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$(dirname "$0")/../../cmake/wine-run.sh" "$termsim" --listen tcp:127.0.0.1:0 --state "Z:${work//\//\\}\\state" \
  >"$work/out" 2>&1 &
runner=$!
for _ in $(seq 300); do [ -s "$work/out" ] && break; sleep 0.1; done
[ -s "$work/out" ] || { echo "termsim did not start"; kill "$runner"; exit 1; }
# The simulator's own process, not its runner: a 64-bit one shows its Linux path, a
# 32-bit one its Windows path.
pid=$(pgrep -f "^[^ ]*termsim\.exe --listen tcp:127.0.0.1:0 --state Z:${work//\//\\\\}" | head -1)
kill -INT "$pid"
for _ in $(seq 100); do kill -0 "$runner" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$runner" 2>/dev/null; then echo "termsim still runs after Ctrl+C"; kill "$pid"; exit 1; fi
wait "$runner" || { rc=$?; echo "termsim exit code $rc"; exit 1; }
grep -q "termsim: stopped" "$work/out" || { echo "termsim did not stop by itself:"; cat "$work/out"; exit 1; }
echo "termsim ended cleanly"
