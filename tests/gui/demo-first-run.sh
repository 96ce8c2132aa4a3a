#!/usr/bin/env bash
# The README's first command where it has never run: a new Wine prefix and no display.
# The demo must end by itself with the loader window's screenshot.
# Usage: DEMO_FOLDER WINE_ROOT (the Wine root beside the build's dist folder, where the
# prefix finds telecom.dll to register).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
demo=$1
export DRAV_WINE_ROOT=$2 DRAV_DEMO_DIR=$demo
rm -rf "$demo" "$DRAV_WINE_ROOT"
# Whatever happens, no Wine session of this prefix outlives the test.
trap 'WINEPREFIX=$DRAV_WINE_ROOT/prefix-gui /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
unset DISPLAY
timeout 300 bash "$root/scripts/demo.sh" --close --screenshot "$demo/demo-loader.png"
test -s "$demo/demo-loader.png"
# A prefix is large: only a failed run keeps it to be looked at.
rm -rf "$demo" "$DRAV_WINE_ROOT"
