#!/usr/bin/env bash
# Makes the Wine prefix $WINE_PREFIX_NAME (under $DRAV_WINE_ROOT) one where another
# component holds the ProgID "KVC.TelecomX2": our own class is not registered there
# (the prefix's programs run with DRAV_NO_TELECOM=1), and
#   register-vendor-component.sh vendor VENDOR_DLL TELECOM_DLL
# registers the stand-in VENDOR_DLL (a 32-bit server of the class
# {C8030663-3E0C-4603-B836-2CD6C6090D63}, serving the TELECOM_DLL copied beside it) in
# the 32-bit view, as a vendor's 32-bit installer does;
#   register-vendor-component.sh ours-64 TELECOM_DLL
# registers only our 64-bit telecom.dll, in the 64-bit view;
#   register-vendor-component.sh none
# leaves the ProgID and both classes unregistered.
# Only a test prefix is touched: the keys go through Wine's reg in $WINEPREFIX.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export DRAV_NO_TELECOM=1
wine() { "$here/../../cmake/wine-run.sh" "$@" >/dev/null; }
winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }
vendor_clsid="{C8030663-3E0C-4603-B836-2CD6C6090D63}"
our_clsid="{F9C835FE-F957-4745-A206-A44EE27163CB}"
classes='HKLM\Software\Classes'

for view in 32 64; do
  for key in "KVC.TelecomX2" "CLSID\\$vendor_clsid" "CLSID\\$our_clsid"; do
    wine reg delete "$classes\\$key" /f /reg:$view 2>/dev/null || true
  done
done
case $1 in
  vendor)
    folder=$DRAV_WINE_ROOT/$WINE_PREFIX_NAME-vendor-files
    mkdir -p "$folder"
    cp "$2" "$folder/vendor_telecom.dll"
    cp "$3" "$folder/telecom.dll"
    server="$classes\\CLSID\\$vendor_clsid\\InprocServer32"
    wine reg add "$server" /ve /d "$(winpath "$folder/vendor_telecom.dll")" /f /reg:32
    wine reg add "$server" /v ThreadingModel /d Apartment /f /reg:32
    # ProgID keys are shared by both views.
    wine reg add "$classes\\KVC.TelecomX2\\CLSID" /ve /d "$vendor_clsid" /f
    ;;
  ours-64)
    wine regsvr32 /s "$(winpath "$2")"
    ;;
  none) ;;
  *) echo "unknown case $1" >&2; exit 2 ;;
esac
