#!/usr/bin/env bash
# Renews the pictures of the README (docs/*.png) and of the operator's guide
# (docs/guide/pictures/) from the screenshots that the window tests save in
# build/screenshots/, so run those tests first:
#   cd build && ctest -R 'loader_window_tests|util_gui_tests_144dpi|grid_editor_tests$|configurator_window_tests$|config_menu_tests$|deploy_window_tests$|print_button_tests|fleet_window_tests'
# Only the pictures that the guide's pages name are kept; all are stored losslessly recompressed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
guide=$root/docs/guide
shots=${1:-$root/build/screenshots}

mapfile -t named < <(grep -oh 'pictures/[A-Za-z0-9_-]*\.png' "$guide"/*.md | sort -u)
# Pairs of a screenshot and the picture renewed from it.
pairs=()
for picture in loader.png upload.png fleet.png about-144dpi.png; do pairs+=("$picture" "$root/docs/$picture"); done
for picture in "${named[@]}"; do pairs+=("${picture#pictures/}" "$guide/$picture"); done

missing=0
for ((i = 0; i < ${#pairs[@]}; i += 2)); do
  if [ ! -f "$shots/${pairs[i]}" ]; then
    echo "no screenshot $shots/${pairs[i]}" >&2
    missing=1
  fi
done
[ "$missing" -eq 0 ] || exit 1

mkdir -p "$guide/pictures"
for ((i = 0; i < ${#pairs[@]}; i += 2)); do
  convert "$shots/${pairs[i]}" -strip -define png:compression-level=9 "${pairs[i + 1]}"
done
for existing in "$guide"/pictures/*.png; do
  # A here-string, not a pipe: with pipefail, grep -q stopping early would break the pipe.
  grep -qxF "pictures/$(basename "$existing")" <<<"$(printf '%s\n' "${named[@]}")" || rm -v "$existing"
done
echo "renewed $((${#pairs[@]} / 2)) pictures in $root/docs"
