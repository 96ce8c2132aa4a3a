#!/usr/bin/env bash
# The command line against the Telecom component that a site has registered, in a test
# prefix of its own (register-vendor-component.sh):
# - nothing registered: code 1 with the failed call and its HRESULT;
# - another vendor's 32-bit component of another class: the 32-bit programs identify the
#   terminal, upload and download the journal through it; the 64-bit ones end with 2 and
#   say that the component is 32-bit only and which build to install;
# - only a 64-bit component: the 32-bit programs say the same the other way round.
# Arguments: DIST DIST_X64 VENDOR_DLL MAKEPROJECT WINE_ROOT
set -euo pipefail
dist=$1 dist_x64=$2 vendor_dll=$3 makeproject=$4
here=$(cd "$(dirname "$0")" && pwd)
export DRAV_WINE_ROOT=$5 WINE_PREFIX_NAME=prefix-gui-vendor DRAV_NO_TELECOM=1
wine() { "$here/../../cmake/wine-run.sh" "$@"; }
winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }
register() { bash "$here/register-vendor-component.sh" "$@"; }

[ -f "$dist_x64/dravlink.exe" ] || { echo "no 64-bit build in $dist_x64: run scripts/build.sh"; exit 1; }
work=$(mktemp -d)
termsim_pid=
trap '[ -n "$termsim_pid" ] && kill "$termsim_pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

mkdir -p "$work/project/files" "$work/terminal"
WINEPATH=$(winpath "$dist") wine "$makeproject" "$(winpath "$dist/KorvanetFMT.db")" "$(winpath "$work/project/shop.kvc")" >/dev/null
printf '100;Молоко 3,2%% 1 л;4601234567893\r\n' | iconv -t CP1251 > "$work/project/files/wares.ux7"
printf '4601234567893;2;1;1;1;501;100;15.12.2026 10:00:00;\n' > "$work/terminal/journal.txt"
coproc TERMSIM { exec "$here/../../cmake/wine-run.sh" "$dist/termsim.exe" --listen tcp:127.0.0.1:0 --state "$(winpath "$work/terminal")"; }
termsim_pid=$TERMSIM_PID
read -r -t 60 port <&"${TERMSIM[0]}"
port=${port%$'\r'}
for build in 32 64; do
  folder=$work/program-$build
  mkdir -p "$folder"
  if [ $build = 32 ]; then cp "$dist"/* "$folder/"; else cp "$dist_x64"/* "$folder/"; fi
  printf '[dravlink.exe]\r\nport=tcp:127.0.0.1:%s\r\nconfig=%s\r\n' "$port" "$(winpath "$work/project/shop.kvc")" |
    iconv -t CP1251 > "$folder/dravlink.ini"
done

# Runs dravlink.exe of one build with the keys; sets code and report (UTF-8).
run() {
  local build=$1; shift
  rm -f "$work/project/files/errors.txt"
  set +e
  (cd "$work" && timeout 120 "$here/../../cmake/wine-run.sh" "$work/program-$build/dravlink.exe" "$@")
  code=$?
  set -e
  report=$( { iconv -f CP1251 -t UTF-8 "$work/project/files/errors.txt" 2>/dev/null || true; } | tr -d '\r')
  echo "  $build-bit dravlink.exe $*: $code, report \"$report\""
}
advice() {
  echo "компонент Telecom зарегистрирован только для $1-разрядных программ, установите $1-разрядную сборку Dravlink"
}

echo "== nothing registered for the ProgID"
register none
run 32 /x /i
check "code 1" test "$code" -eq 1
check "the failed call and its HRESULT" bash -c '[[ $0 =~ ^1\;[^\;]+\;CLSIDFromProgID\ 0x[0-9A-F]{8}$ ]]' "$report"

echo "== a 32-bit component of another class holds the ProgID"
register vendor "$vendor_dll" "$dist/telecom.dll"
run 32 /x /i
check "identification through it" test "$code" -eq 0 -a "$report" = "0;Нет ошибок;"
check "identification file written" grep -q "Версия telecom.dll" <(iconv -f CP1251 -t UTF-8 "$work/project/files/id_term.txt")
run 32 /x /w wares.ux7
check "upload through it" test "$code" -eq 0 -a "$report" = "0;Нет ошибок;"
check "the terminal has the wares" grep -q "4601234567893" "$work/terminal/wares.txt"
run 32 /x /j journal.txt
check "journal through it" test "$code" -eq 0 -a "$report" = "0;Нет ошибок;"
check "the journal on the PC" grep -q "^4601234567893;2;1;1;1;501;100;15.12.2026 10:00:00;" "$work/project/files/journal.txt"
for keys in "/i" "/w wares.ux7" "/j journal.txt"; do
  # shellcheck disable=SC2086
  run 64 /x $keys
  check "64-bit $keys: code 2, the component is 32-bit only" \
    test "$code" -eq 2 -a "$report" = "2;Ошибка создания объекта Telecom;CoCreateInstance 0x80040154: $(advice 32)"
done

echo "== only our 64-bit component is registered"
register ours-64 "$dist_x64/telecom.dll"
run 64 /x /i
check "the 64-bit program identifies" test "$code" -eq 0
run 32 /x /i
check "32-bit: code 2, the component is 64-bit only" \
  test "$code" -eq 2 -a "$report" = "2;Ошибка создания объекта Telecom;CoCreateInstance 0x80040154: $(advice 64)"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
