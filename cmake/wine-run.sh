#!/usr/bin/env bash
# Runs a Windows program under Wine in the build tree's private prefix.
# WINE_PREFIX_NAME picks another prefix in the same place (the window tests use their own),
# DRAV_DPI the screen's DPI of a new prefix.
set -euo pipefail

wine_root=${DRAV_WINE_ROOT:-$(cd "$(dirname "$0")/.." && pwd)/build/wine}
export WINEPREFIX="$wine_root/${WINE_PREFIX_NAME:-prefix}"
export WINEDEBUG=-all
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

mkdir -p "$wine_root"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    # Wine draws captions and frames itself: screenshots then show them without a window manager.
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
    /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    # DRAV_DPI: the screen's DPI for the programs of this prefix (Wine reads it at start).
    if [ -n "${DRAV_DPI:-}" ]; then
      /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$DRAV_DPI" /f >/dev/null 2>&1
    fi
    /usr/lib/wine/wineserver -w
  fi
  # Our Telecom component is registered in every prefix, again whenever the build renews it.
  telecom_dll=$wine_root/../dist/telecom.dll
  if [ -f "$telecom_dll" ] && [ "$telecom_dll" -nt "$WINEPREFIX/telecom.registered" ]; then
    telecom_dll=$(cd "$(dirname "$telecom_dll")" && pwd)/telecom.dll
    /usr/lib/wine/wine64 regsvr32 /s "Z:${telecom_dll//\//\\}" >/dev/null 2>&1 && touch "$WINEPREFIX/telecom.registered"
  fi
) 9>"$WINEPREFIX.lock"

# A window test ends its Wine session with its program, so that the next one starts
# fresh on its own display.
if [ -n "${WINE_END_SESSION:-}" ]; then
  set +e
  /usr/lib/wine/wine64 "$@"
  rc=$?
  /usr/lib/wine/wineserver -k
  /usr/lib/wine/wineserver -w
  exit $rc
fi

exec /usr/lib/wine/wine64 "$@"
