#!/usr/bin/env bash
# Every picture the operator's guide names is in docs/guide/pictures/ and is a screenshot
# that a window test takes (scripts/renew-pictures.sh copies them from a test run);
# the folder holds no picture that no page names.
# check-pictures.sh <source folder>
set -euo pipefail
root=$1
guide=$root/docs/guide
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

mapfile -t named < <(grep -oh 'pictures/[A-Za-z0-9_-]*\.png' "$guide"/*.md | sort -u)
[ "${#named[@]}" -gt 0 ] || fail "the guide names no pictures"
# Test sources that save screenshots, and the names they give them.
mapfile -t takers < <(grep -rlE 'Screenshot|screenshots/' "$root/tests" --include='*.cpp' --include='*.h' --include='CMakeLists.txt')
for picture in "${named[@]}"; do
  name=${picture#pictures/}
  name=${name%.png}
  [ -f "$guide/$picture" ] || fail "$picture is named but missing"
  if ! grep -qE "L\"$name(\.png)?\"|screenshots/$name\.png" "${takers[@]}"; then
    fail "$picture is no screenshot of a window test"
  fi
  if [ -f "$guide/$picture" ] && [ "$(head -c 8 "$guide/$picture" | od -An -tx1 | tr -d ' \n')" != 89504e470d0a1a0a ]; then
    fail "$picture is not a PNG file"
  fi
done
for existing in "$guide"/pictures/*.png; do
  [ -e "$existing" ] || continue
  # A here-string, not a pipe: grep -q may stop reading early, and pipefail would count
  # the writer's broken pipe as a failure.
  grep -qxF "pictures/$(basename "$existing")" <<<"$(printf '%s\n' "${named[@]}")" ||
    fail "$(basename "$existing") is named by no page"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "${#named[@]} pictures named, all present and taken by window tests"
