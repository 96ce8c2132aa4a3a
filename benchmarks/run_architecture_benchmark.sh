#!/usr/bin/env bash
# The 32-bit build against the 64-bit one, side by side in one run: the exchange
# benchmark (its own 32- and 64-bit builds, each through its build's telecom.dll and
# termsim.exe) and the link benchmark's loopback cases (the real dravlink.exe,
# dravpush_pc.exe, telecom.dll and termsim.exe of build/dist and of build/dist-x64;
# on the paced cable the line, not the program, sets the pace).
#
# The two builds take turns, round after round, and the one that goes first changes
# from round to round, so that both see the same load and neither always runs after
# the other. Every round gives each case a ratio 32-bit / 64-bit; the table shows each
# round's ratio, their median (the figure the goal is judged on) and their spread.
# Goal: the 32-bit build reaches at least 0.9 of the 64-bit build's speed in every case.
#
# By default a sample, 3 rounds: of the exchange benchmark its version 2 settings, and
# every loopback case of the link benchmark. Version 2 without delay is where the
# programs, not the terminal, set the pace; a quarter of its records passes in a quarter
# of a second, so there each build runs all four of the exchange benchmark's rounds in
# every round, elsewhere one. DRAV_FULL_SWEEP=1: also the version 1 settings (a minute
# more per build and round), 6 rounds. ARCH_BENCHMARK_ROUNDS=n sets the rounds.
set -euo pipefail
export LC_ALL=C
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${DRAV_FULL_SWEEP:-}" ]; then
  rounds=${ARCH_BENCHMARK_ROUNDS:-6}
  settings="1 3 4"
else
  rounds=${ARCH_BENCHMARK_ROUNDS:-3}
  settings="4"
fi
[ -f "$build/dist-x64/dravlink.exe" ] || { echo "no 64-bit build in $build/dist-x64: run scripts/build.sh"; exit 1; }
cmake --build "$build/x64" --target exchange_benchmark >/dev/null
folder() { local path="Z:${1//\//\\}"; echo "$path"; }
declare -A program_folder=([32]=$(folder "$build/dist") [64]=$(folder "$build/dist-x64"))
declare -A exchange_exe=([32]="$build/bin/exchange_benchmark.exe" [64]="$build/x64/bin/exchange_benchmark.exe")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {  # arch benchmark round exe [environment...]
  local arch=$1 bench=$2 round=$3 exe=$4; shift 4
  env DRAV_WINE_ROOT="$build/wine" WINEPATH="Z:$build/dist" DRAV_PROGRAM_FOLDER="${program_folder[$arch]}" "$@" \
    "$root/cmake/wine-run.sh" "$exe" >>"$out/$bench-$arch-$round.txt" 2>>"$out/progress.txt" ||
    { echo "$bench ($arch-bit) failed:"; cat "$out/progress.txt"; exit 1; }
}

# "case<TAB>rate" lines of one run's output.
rates() {
  case $1 in
    exchange) awk '/^version/ { name = $1; for (i = 2; i <= NF - 4; i++) name = name " " $i
                   print name ": upload records/s\t" $(NF-2); print name ": journal lines/s\t" $(NF-1)
                   print name ": PING/s\t" $NF }' "$2" ;;
    link) awk '$2 == "loopback" { name = "v" $1 " loopback"; for (i = 3; i <= NF - 11; i++) name = name " " $i
               print name ": file bytes/s\t" $(NF-5) }' "$2" ;;
  esac
}

echo "architecture benchmark: $rounds rounds, exchange benchmark settings 2 (4 rounds) and $settings (1 round)$([ -n "${DRAV_FULL_SWEEP:-}" ] || echo '; a sample, DRAV_FULL_SWEEP=1: every setting')"
for round in $(seq "$rounds"); do
  order="32 64"
  [ $((round % 2)) -eq 0 ] && order="64 32"
  for arch in $order; do
    run "$arch" exchange "$round" "${exchange_exe[$arch]}" EXCHANGE_BENCHMARK_ROUNDS=4 EXCHANGE_BENCHMARK_SETTINGS=2
    run "$arch" exchange "$round" "${exchange_exe[$arch]}" EXCHANGE_BENCHMARK_ROUNDS=1 EXCHANGE_BENCHMARK_SETTINGS="$settings"
  done
  for arch in $order; do
    run "$arch" link "$round" "$build/bin/link_benchmark.exe" LINK_BENCHMARK_LOOPBACK_ONLY=1
  done
  echo "round $round of $rounds done (${order/ /-bit first, then }-bit)"
done

# "benchmark<TAB>case<TAB>arch<TAB>round<TAB>rate" for every run, then a row per case.
for bench in exchange link; do
  for arch in 32 64; do
    for round in $(seq "$rounds"); do
      rates "$bench" "$out/$bench-$arch-$round.txt" | awk -F '\t' -v b="$bench" -v a="$arch" -v r="$round" \
        '{ print b "\t" $1 "\t" a "\t" r "\t" $2 }'
    done
  done
done | awk -F '\t' -v rounds="$rounds" '
  function median(values, n,    i, j, t) {
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && values[j - 1] > values[j]; j--) { t = values[j]; values[j] = values[j - 1]; values[j - 1] = t }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  { key = $1 "\t" $2; if (!(key in seen)) { seen[key] = 1; keys[++count] = key }; rate[key, $3, $4] = $5 }
  END {
    printf "\n%-10s %-42s %11s %11s  %-*s %6s %11s\n", "benchmark", "case", "32-bit", "64-bit", 6 * rounds,
           "32/64 in each round", "median", "spread"
    missed = 0
    for (k = 1; k <= count; k++) {
      key = keys[k]; n = 0; line = ""
      for (r = 1; r <= rounds; r++) {
        if (!((key, 32, r) in rate) || !((key, 64, r) in rate) || rate[key, 64, r] == 0) continue
        n++; ratio[n] = rate[key, 32, r] / rate[key, 64, r]; r32[n] = rate[key, 32, r]; r64[n] = rate[key, 64, r]
        line = line sprintf("%5.2f ", ratio[n])
      }
      if (n == 0) continue
      low = ratio[1]; high = ratio[1]
      for (i = 2; i <= n; i++) { if (ratio[i] < low) low = ratio[i]; if (ratio[i] > high) high = ratio[i] }
      m = median(ratio, n)
      split(key, part, "\t")
      printf "%-10s %-42s %11.0f %11.0f  %-*s %5.2fx %5.2f-%4.2f\n", part[1], part[2], median(r32, n), median(r64, n),
             6 * rounds, line, m, low, high
      if (m < 0.9) missed++
    }
    printf "\nrates: the medians of the rounds. goal: 32-bit at least 0.90x of 64-bit in every case (median): %s\n",
           missed ? "missed in " missed " case(s)" : "met"
  }'
