#!/usr/bin/env bash
# Sets up the machine, builds, and starts dravlink; on a machine without a display
# it runs on Xvfb and leaves a screenshot of its window in build/screenshots/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$root/scripts/show-loader.sh" --close --screenshot "$root/build/screenshots/run-loader.png"
fi
exec bash "$root/scripts/show-loader.sh" --screenshot "$root/build/screenshots/run-loader.png"
