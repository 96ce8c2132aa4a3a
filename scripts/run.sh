#!/usr/bin/env bash
# Sets up the machine, builds, and starts dravlink on a demo project with the terminal
# simulator; on a machine without a display it runs on Xvfb, leaves a screenshot of
# its window in build/screenshots/ and closes it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$root/scripts/demo.sh" --close --screenshot "$root/build/screenshots/demo-loader.png"
fi
exec bash "$root/scripts/demo.sh" --screenshot "$root/build/screenshots/demo-loader.png"
