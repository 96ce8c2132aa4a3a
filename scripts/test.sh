#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test. Command-line programs are tested
# without a display; window tests start their own Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
cd "$root/build"
env -u DISPLAY ctest --output-on-failure --timeout 900 -j"$(nproc)" "$@"
