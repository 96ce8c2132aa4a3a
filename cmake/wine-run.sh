#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's private prefix.
# WINE_PREFIX_NAME picks another prefix in the same place (the window tests use their own),
# DRAV_DPI the screen's DPI of a new prefix.
set -eEuo pipefail
# A step that fails ends the run: say which, as nothing else would.
trap 'echo "wine-run: \"$BASH_COMMAND\" failed (exit $?) on line $LINENO of $0" >&2' ERR

wine_root=${DRAV_WINE_ROOT:-$(cd "$(dirname "$0")/.." && pwd)/build/wine}
export WINEPREFIX="$wine_root/${WINE_PREFIX_NAME:-prefix}"
export WINEDEBUG=-all
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

mkdir -p "$wine_root"
. "$(dirname "$0")/wine-session.sh"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    ( wine_close_inherited_files; /usr/lib/wine/wine64 wineboot -i ) </dev/null >/dev/null 2>&1
    /usr/lib/wine/wineserver -w
  fi
  # A window test's session ends with its program (below), so nothing outlives it there.
  [ -n "${WINE_END_SESSION:-}" ] || wine_session_start
  wine_prefix_settings
  # Our Telecom component is registered in every prefix, again whenever the build renews
  # it: the 32-bit one and the 64-bit one (each in its own view), as both builds run here.
  # DRAV_NO_TELECOM=1: a prefix where a test registers another component instead.
  for dist in dist dist-x64; do
    telecom_dll=$wine_root/../$dist/telecom.dll
    stamp=$WINEPREFIX/telecom-$dist.registered
    if [ -z "${DRAV_NO_TELECOM:-}" ] && [ -f "$telecom_dll" ] && [ "$telecom_dll" -nt "$stamp" ]; then
      telecom_dll=$(cd "$(dirname "$telecom_dll")" && pwd)/telecom.dll
      # A registration that fails is tried again at the next run; the program runs anyway.
      if ( wine_close_inherited_files
           /usr/lib/wine/wine64 regsvr32 /s "Z:${telecom_dll//\//\\}" ) </dev/null >/dev/null 2>&1; then
        touch "$stamp"
      else
        echo "wine-run: regsvr32 of $telecom_dll failed in $WINEPREFIX (exit $?)" >&2
      fi
    fi
  done
) 9>"$WINEPREFIX.lock"

# A window test ends its Wine session with its program, so that the next one starts
# fresh on its own display.
if [ -n "${WINE_END_SESSION:-}" ]; then
  set +e
  trap - ERR
  /usr/lib/wine/wine64 "$@"
  rc=$?
  /usr/lib/wine/wineserver -k
  /usr/lib/wine/wineserver -w
  # Wine says nothing of a program it could not start (its messages are off).
  [ "$rc" -eq 0 ] || echo "wine-run: $1 ended with exit code $rc" >&2
  exit $rc
fi

# Wine's own processes (the desktop process of the first program that opens a window, for
# one) may keep the program's standard handles, and so a test runner's pipe, open for as
# long as they live. The program writes into files instead; they are passed on as they
# grow, until the program (this process, after exec) ends.
output=$(mktemp -d)
: >"$output/out"
: >"$output/err"
(tail -n +1 -s 0.1 -f --pid=$$ "$output/err" >&2; rm -rf "$output") </dev/null &
tail -n +1 -s 0.1 -f --pid=$$ "$output/out" </dev/null &
exec /usr/lib/wine/wine64 "$@" >"$output/out" 2>"$output/err"
