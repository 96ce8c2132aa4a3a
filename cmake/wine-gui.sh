#!/usr/bin/env bash
# Runs a Windows program that opens windows: on a fresh Xvfb display, in the prefix
# kept for window tests (one per DPI when DRAV_DPI is set, and per lane when DRAV_GUI_LANE
# is), ending its Wine session afterwards.
set -euo pipefail
export WINE_PREFIX_NAME=prefix-gui${DRAV_DPI:+-$DRAV_DPI}${DRAV_GUI_LANE:+-$DRAV_GUI_LANE} WINE_END_SESSION=1
# A 150 % screen is a large one (1920x1080 and up): the bigger windows would not fit 1280x1024.
screen=1280x1024
[ "${DRAV_DPI:-96}" -gt 96 ] && screen=1920x1440
exec "$(dirname "$0")/xvfb-session.sh" "${screen}x24" "$(dirname "$0")/wine-run.sh" "$@"
