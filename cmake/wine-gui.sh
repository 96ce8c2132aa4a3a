#!/usr/bin/env bash
# Runs a Windows program that opens windows: on a fresh Xvfb display, in the prefix
# kept for window tests, ending its Wine session afterwards.
set -euo pipefail
export WINE_PREFIX_NAME=prefix-gui WINE_END_SESSION=1
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$(dirname "$0")/wine-run.sh" "$@"
