#!/usr/bin/env bash
# The 32-bit build against the 64-bit one, side by side in one run: the exchange
# benchmark (its own 32- and 64-bit builds, each through its build's telecom.dll and
# termsim.exe) and the link benchmark's loopback cases (the real dravlink.exe,
# dravpush_pc.exe, telecom.dll and termsim.exe of build/dist and of build/dist-x64;
# on the paced cable the line, not the program, sets the pace). The two take turns,
# round after round, so that both see the same load; rates are the means of the rounds.
# Goal: the 32-bit build reaches at least 0.9 of the 64-bit build's speed.
# ARCH_BENCHMARK_ROUNDS=n (default 2; DRAV_FULL_SWEEP=1: 4) rounds of each.
set -euo pipefail
export LC_ALL=C
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ARCH_BENCHMARK_ROUNDS:-$([ -n "${DRAV_FULL_SWEEP:-}" ] && echo 4 || echo 2)}
[ -f "$build/dist-x64/dravlink.exe" ] || { echo "no 64-bit build in $build/dist-x64: run scripts/build.sh"; exit 1; }
cmake --build "$build/x64" --target exchange_benchmark >/dev/null
x64_folder="Z:${build//\//\\}\\dist-x64"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run() {  # arch benchmark exe [environment...]
  local arch=$1 bench=$2 exe=$3; shift 3
  env DRAV_WINE_ROOT="$build/wine" WINEPATH="Z:$build/dist" "$@" "$root/cmake/wine-run.sh" "$exe" \
    >>"$out/$bench-$arch.txt" 2>>"$out/progress.txt" || { echo "$bench ($arch) failed:"; cat "$out/progress.txt"; exit 1; }
}
for round in $(seq "$rounds"); do
  run 32 exchange "$build/bin/exchange_benchmark.exe" EXCHANGE_BENCHMARK_ROUNDS=1
  run 64 exchange "$build/x64/bin/exchange_benchmark.exe" EXCHANGE_BENCHMARK_ROUNDS=1 DRAV_PROGRAM_FOLDER="$x64_folder"
  run 32 link "$build/bin/link_benchmark.exe" LINK_BENCHMARK_LOOPBACK_ONLY=1
  run 64 link "$build/bin/link_benchmark.exe" LINK_BENCHMARK_LOOPBACK_ONLY=1 DRAV_PROGRAM_FOLDER="$x64_folder"
  echo "architecture benchmark: round $round of $rounds done" >&2
done

# "case<TAB>rate" lines, the mean over the rounds.
rates() {
  case $1 in
    exchange) awk '/^version/ { name = $1; for (i = 2; i <= NF - 4; i++) name = name " " $i
                   print name ": upload records/s\t" $(NF-2); print name ": journal lines/s\t" $(NF-1)
                   print name ": PING/s\t" $NF }' "$2" ;;
    link) awk '$2 == "loopback" { name = "v" $1 " loopback"; for (i = 3; i <= NF - 11; i++) name = name " " $i
               print name ": file bytes/s\t" $(NF-5) }' "$2" ;;
  esac | awk -F '\t' '{ sum[$1] += $2; n[$1]++; if (!($1 in order)) { order[$1] = ++count; names[count] = $1 } }
                      END { for (i = 1; i <= count; i++) print names[i] "\t" sum[names[i]] / n[names[i]] }'
}
echo "rounds: $rounds of each, taking turns; rates are the means of the rounds"
printf '\n%-10s %-42s %12s %12s %7s\n' benchmark case 32-bit 64-bit 32/64
missed=0
for bench in exchange link; do
  while IFS=$'\t' read -r name r32 r64; do
    ratio=$(awk -v a="$r32" -v b="$r64" 'BEGIN { printf "%.2f", a / b }')
    printf '%-10s %-42s %12.0f %12.0f %6sx\n' "$bench" "$name" "$r32" "$r64" "$ratio"
    awk -v r="$ratio" 'BEGIN { exit !(r < 0.9) }' && missed=$((missed + 1))
  done < <(join -t $'\t' <(rates $bench "$out/$bench-32.txt" | sort) <(rates $bench "$out/$bench-64.txt" | sort))
done
echo
if [ "$missed" -eq 0 ]; then
  echo "goal: 32-bit at least 0.90x of 64-bit in every case: met"
else
  echo "goal: 32-bit at least 0.90x of 64-bit in every case: missed in $missed case(s)"
fi
