#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test. Command-line programs are tested
# without a display; window tests start their own Xvfb. The long sweeps try a seeded
# sample (seed printed; RELIABILITY_SEED=n repeats it); DRAV_FULL_SWEEP=1 runs them whole.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
cd "$root/build"
# The tests' Wine sessions stay for the run (cmake/wine-session.sh); they end with it.
stop_sessions() {
  local prefix
  for prefix in "$root"/build/wine/*/; do
    WINEPREFIX=${prefix%/} /usr/lib/wine/wineserver -k 2>/dev/null || true
  done
}
trap stop_sessions EXIT
# Most tests spend their time waiting (for Wine to start a program, for a link's time
# limit), so twice as many run at once as there are cores.
env -u DISPLAY ctest --output-on-failure --timeout 900 -j"$(( $(nproc) * 2 ))" "$@"
