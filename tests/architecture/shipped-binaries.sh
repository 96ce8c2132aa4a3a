#!/usr/bin/env bash
# The shipped binaries of both builds, as Windows sees them before it runs them:
# - each is a PE file of its build's architecture; the programs' manifests name that
#   architecture and ask for asInvoker; the 32-bit programs are large-address-aware;
# - their imports equal the reviewed lists imports-x86.txt and imports-x64.txt beside
#   this script (one line per binary, DLL and function), so that a new import, perhaps
#   an API that Windows 7 SP1 lacks, is a reviewed change.
# After a reviewed change of the imports, renew the lists with
#   bash tests/architecture/shipped-binaries.sh --update build/dist build/dist-x64
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
update=
[ "${1:-}" = --update ] && { update=1; shift; }
dist=$1 dist_x64=$2
binaries=(dravlink.exe dravpush_pc.exe termsim.exe telecom.dll sqlite_dll.dll)
failures=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# "binary dll function" for every import of the binary (ordinals as "#N").
imports() {
  "$1" -p "$2" | awk -v binary="$(basename "$2")" '
    /^The Import Tables/ { inside = 1; next }
    inside && /^The / { inside = 0 }
    inside && /DLL Name:/ { dll = tolower($3); next }
    inside && dll != "" && /^\t[0-9a-f]+\t/ {
      name = $3 == "" ? "#" $2 : $3
      print binary, dll, name
    }'
}

for arch in x86 x64; do
  if [ $arch = x86 ]; then
    folder=$dist objdump=i686-w64-mingw32-objdump format=pei-i386 manifest=x86
  else
    folder=$dist_x64 objdump=x86_64-w64-mingw32-objdump format=pei-x86-64 manifest=amd64
  fi
  [ -d "$folder" ] || { echo "FAILED: no program folder $folder (scripts/build.sh builds both)"; exit 1; }
  echo "== $arch: $folder"
  list=$here/imports-$arch.txt
  actual=$(for binary in "${binaries[@]}"; do imports "$objdump" "$folder/$binary"; done | LC_ALL=C sort)
  if [ -n "$update" ]; then
    printf '%s\n' "$actual" > "$list"
    echo "written: $list ($(wc -l < "$list") imports)"
    continue
  fi
  for binary in "${binaries[@]}"; do
    file=$folder/$binary
    check "$binary is $format" grep -q "file format $format" <("$objdump" -f "$file")
    case $binary in *.exe)
      check "$binary: manifest names $manifest" \
        test "$(grep -ao 'processorArchitecture="[a-z0-9]*"' "$file" | head -1)" = "processorArchitecture=\"$manifest\""
      check "$binary: manifest asks for asInvoker" grep -aq 'requestedExecutionLevel level="asInvoker"' "$file"
      if [ $arch = x86 ]; then
        check "$binary is large-address-aware" grep -q "large address aware" <("$objdump" -p "$file")
      fi ;;
    esac
  done
  if diff -u "$list" <(printf '%s\n' "$actual") > /tmp/imports-$arch.$$.diff; then
    echo "ok: imports as listed in $(basename "$list") ($(wc -l < "$list"))"
  else
    echo "FAILED: imports differ from $(basename "$list") (- listed, + built):"
    grep '^[-+][^-+]' /tmp/imports-$arch.$$.diff || true
    failures=$((failures + 1))
  fi
  rm -f /tmp/imports-$arch.$$.diff
done
[ -n "$update" ] && exit 0
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
