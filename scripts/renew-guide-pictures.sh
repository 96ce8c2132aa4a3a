#!/usr/bin/env bash
# Renews the pictures of the operator's guide (docs/guide/pictures/) from the screenshots
# that the window tests save at 96 DPI in build/screenshots/, so run those tests first:
#   cd build && ctest -R 'loader_window_tests$|grid_editor_tests$|configurator_window_tests$|config_menu_tests$|deploy_window_tests$|print_button_tests'
# Only the pictures that the pages name are kept; they are stored losslessly recompressed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
guide=$root/docs/guide
shots=${1:-$root/build/screenshots}

mapfile -t named < <(grep -oh 'pictures/[A-Za-z0-9_-]*\.png' "$guide"/*.md | sort -u)
missing=0
for picture in "${named[@]}"; do
  if [ ! -f "$shots/${picture#pictures/}" ]; then
    echo "no screenshot $shots/${picture#pictures/}" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1

mkdir -p "$guide/pictures"
for picture in "${named[@]}"; do
  convert "$shots/${picture#pictures/}" -strip -define png:compression-level=9 "$guide/$picture"
done
for existing in "$guide"/pictures/*.png; do
  printf '%s\n' "${named[@]}" | grep -qx "pictures/$(basename "$existing")" || rm -v "$existing"
done
echo "renewed ${#named[@]} pictures in $guide/pictures"
