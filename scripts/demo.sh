#!/usr/bin/env bash
# The demo: a project with sample directories in build/demo, the terminal simulator
# listening on loopback, and a copy of the program folder in build/demo/program whose
# settings point at both (build/dist stays as it ships). Then the loader window opens
# (on Xvfb with a screenshot when there is no display). DRAV_BUILD_DIR names the build
# (default build), DRAV_DEMO_DIR and DRAV_WINE_ROOT put the demo and its Wine prefix
# elsewhere (default build/demo and build/wine).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

# Without a display the whole demo runs on one Xvfb, not only the loader window: the
# first programs of a new prefix boot its session, which starts Wine's desktop process on
# the display they have, and the simulator keeps that desktop for the whole demo. A
# desktop started without a display gives the loader window no screen to appear on.
if [ -z "${DISPLAY:-}" ]; then
  exec bash "$root/cmake/xvfb-session.sh" 1280x1024x24 bash "$0" "$@"
fi

build=${DRAV_BUILD_DIR:-$root/build}
demo=${DRAV_DEMO_DIR:-$build/demo}
export DRAV_WINE_ROOT=${DRAV_WINE_ROOT:-$build/wine} WINE_PREFIX_NAME=prefix-gui
wine() { "$root/cmake/wine-run.sh" "$@"; }
winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }

# The tools in build/bin find sqlite_dll.dll in the program folder.
export WINEPATH="$(winpath "$build/dist")"

rm -rf "$demo"
mkdir -p "$demo/files" "$demo/terminal" "$demo/program"
cp "$build"/dist/* "$demo/program/"
# The identifiers of the three operation types, in this order, go into the operations file.
mapfile -t types < <(wine "$build/bin/makeproject.exe" "$(winpath "$build/dist/KorvanetFMT.db")" \
  "$(winpath "$demo/demo.kvc")" "Приёмка" "Отгрузка" "Инвентаризация" | tr -d '\r')
[ "${#types[@]}" -eq 3 ] || { echo "makeproject did not make the three operation types" >&2; exit 1; }

# Sample directories in the Russian ANSI code page, lines ended by CR LF.
sample() { iconv -f UTF-8 -t CP1251 | sed 's/$/\r/' > "$demo/files/$1"; }
sample demo_opers.ux3 <<DATA
1;${types[0]};Приёмка;1;2000000000015
2;${types[1]};Отгрузка;1;2000000000022
3;${types[2]};Инвентаризация;1;2000000000039
DATA
sample demo_authors.ux4 <<'DATA'
1;Иванов И.И.;1000000000016
2;Петрова А.С.;1000000000023
DATA
sample demo_address.ux5 <<'DATA'
1;Склад 1, стеллаж A-01;3000000000014
2;Склад 1, стеллаж A-02;3000000000021
3;Склад 2, зона приёмки;3000000000038
DATA
sample demo_wares.ux7 <<'DATA'
100;Молоко 3,2% 1 л;4601234567893
101;Хлеб ржаной 500 г;4601234567800
102;Сыр российский 1 кг;4601234567817;весовой
DATA
sample demo_ndocs.ux6 <<'DATA'
501;Накладная № 501;Поставщик «Заря»;5000000005017
DATA
sample demo_ndocsplan.ux9 <<'DATA'
501;100;24;1;Молоко
501;101;10;2;Хлеб
DATA

transcript=$demo/terminal.log
# exec: the coprocess becomes the simulator itself, so the trap below ends it.
coproc TERMSIM { exec "$root/cmake/wine-run.sh" "$build/dist/termsim.exe" --listen tcp:127.0.0.1:0 --state "$(winpath "$demo/terminal")" \
                 --transcript "$(winpath "$transcript")"; }
termsim_pid=$TERMSIM_PID
trap 'kill "$termsim_pid" 2>/dev/null || true' EXIT
read -r port <&"${TERMSIM[0]}"
port=${port%$'\r'}

ini() { printf '[dravlink.exe]\r\n'; for kv in "$@"; do printf '%s\r\n' "$kv"; done; }
ini "port=tcp:127.0.0.1:$port" "config=$(winpath "$demo/demo.kvc")" "OverwriteJournal=1" > "$demo/program/dravlink.ini"
ini "setedit=1" > "$demo/program/korvanet.ini"

echo "terminal simulator: tcp:127.0.0.1:$port (transcript $transcript)"
bash "$root/scripts/show-loader.sh" --build "$build" --program "$demo/program" "$@"
