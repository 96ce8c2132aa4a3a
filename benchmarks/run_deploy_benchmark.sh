#!/usr/bin/env bash
# Device database build (50 operation types, 10,000 operations) against the sqlite3
# command-line tool inserting the same rows in one transaction. Best of three each.
# Usage: run_deploy_benchmark.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
work="$build/benchmark"
rm -rf "$work" && mkdir -p "$work"
winpath() { echo "Z:${1//\//\\}"; }

output=$(DRAV_WINE_ROOT="$build/wine" WINEPATH="Z:$build/dist" "$root/cmake/wine-run.sh" \
  "$build/bin/deploy_benchmark.exe" "$(winpath "$work")" "$(winpath "$build/dist/KorvanetFMT.db")")
build_ms=$(echo "$output" | tr -d '\r' | awk '/^build_ms/ {print $2}')

# The same rows as one script: the tool's own dump of the built database is one transaction.
{ echo "PRAGMA synchronous = OFF;"; sqlite3 "$work/mainbase.db" .dump; } > "$work/rows.sql"
rows=$(sqlite3 "$work/mainbase.db" "SELECT (SELECT count(*) FROM operations) || ' operations, ' || (SELECT count(*) FROM ParamsValue) || ' parameter values'")
cli_ms=""
for run in 1 2 3; do
  rm -f "$work/cli.db"
  start=$(date +%s%N)
  sqlite3 "$work/cli.db" < "$work/rows.sql"
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000 ))
  ms=$(awk -v us="$ms" 'BEGIN {printf "%.1f", us / 1000}')
  if [ -z "$cli_ms" ] || awk -v a="$ms" -v b="$cli_ms" 'BEGIN {exit !(a < b)}'; then cli_ms=$ms; fi
done

echo "rows: $rows"
echo "device database build: $build_ms ms"
echo "sqlite3 command line:  $cli_ms ms"
awk -v a="$build_ms" -v b="$cli_ms" 'BEGIN {printf "ratio: %.2f (goal: at most 1.5)\n", a / b}'
