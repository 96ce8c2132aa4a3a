#!/usr/bin/env bash
# The installer where another component (the terminal vendor's) already holds the ProgID
# "KVC.TelecomX2", each case in the same fresh Wine prefix: after the installation, a run
# of the installed dravlink.exe, regsvr32 of our telecom.dll and the uninstallation, the
# ProgID still names the other class and its keys are whole, and nothing of our
# component is registered. The cases: a 32-bit component for the machine (its keys in the
# 32-bit view), the same for the user, and one for the machine that an earlier
# installation of ours hid for the user.
# In the first case the installer's components page is also looked at on a display of its
# own: it names the other component's file.
# other-component.sh <setup.exe> <makeproject.exe> <KorvanetFMT.db> <telecom.dll> <windriver.exe> <work folder>
set -euo pipefail

setup=$1 makeproject=$2 template=$3 telecom=$4 windriver=$5 work=$6
. "$(dirname "$0")/installer-checks.sh"

vendor_clsid='{0B5C1E4A-7D7B-4C52-9E2D-3A1F6B8C9D01}'
vendor_server='C:\Vendor\VendorTelecomX2.dll'

# The vendor's entries in one place: root (HKLM or HKCU) and view (32 or 64).
register_vendor() {
  local classes="$1\\Software\\Classes" view=/reg:$2
  $wine reg add "$classes\\KVC.TelecomX2" /ve /d "Vendor Telecom" /f $view >/dev/null
  $wine reg add "$classes\\KVC.TelecomX2\\CLSID" /ve /d "$vendor_clsid" /f $view >/dev/null
  $wine reg add "$classes\\CLSID\\$vendor_clsid\\InprocServer32" /ve /d "$vendor_server" /f $view >/dev/null
  $wine reg add "$classes\\CLSID\\$vendor_clsid\\InprocServer32" /v ThreadingModel /d Both /f $view >/dev/null
  $wine reg add "$classes\\CLSID\\$vendor_clsid\\ProgID" /ve /d KVC.TelecomX2 /f $view >/dev/null
}
remove_vendor() {
  local classes="$1\\Software\\Classes" view=/reg:$2
  $wine reg delete "$classes\\KVC.TelecomX2" /f $view >/dev/null
  $wine reg delete "$classes\\CLSID\\$vendor_clsid" /f $view >/dev/null
}
# Everything under the vendor's ProgID and class, both views, user and machine.
vendor_state() {
  local root view
  for root in HKCU HKLM; do
    for view in 32 64; do
      echo "== $root $view"
      $wine reg query "$root\\Software\\Classes\\KVC.TelecomX2" /s /reg:$view 2>&1 | tr -d '\r' || true
      $wine reg query "$root\\Software\\Classes\\CLSID\\$vendor_clsid" /s /reg:$view 2>&1 | tr -d '\r' || true
    done
  done
}
# The vendor's entries as they were at the start of the case ($state); the difference
# goes to the log. Under load a read of Wine's registry came back without a key twice in
# eleven runs, the next read whole: a key that is really gone stays gone over three.
vendor_whole() {
  local now attempt
  for attempt in 1 2 3; do
    now=$(vendor_state)
    [ "$now" = "$state" ] && return 0
    sleep 1
  done
  diff <(echo "$state") <(echo "$now") >&2
  return 1
}
# Nothing of our component registered anywhere.
ours_absent() {
  local root view
  for root in HKCU HKLM; do
    for view in 32 64; do
      absent_key "$root\\Software\\Classes\\CLSID\\$our_clsid" $view || return 1
    done
  done
  [ "$(regvalue "$progid_key\\CLSID" "")" != "$our_clsid" ]
}

# The description on the installer's first page (control 1043 of the components page),
# once it names the vendor's file; the installer is then ended. (Xvfb's pointer rests on
# the list of components, so what a hover shows and what the page shows by itself cannot
# be told apart here.)
components_page_text() {
  bash "$(dirname "$0")/../../cmake/xvfb-session.sh" 1024x768x24 bash -c '
    "$0" "$1" & installer=$!
    "$0" "$2" text Dravlink 1043 "$3" 60000
    code=$?
    kill $installer
    wait $installer 2>/dev/null
    exit $code' "$wine" "$setup" "$windriver" "$vendor_server"
}

project=$work/projects/Склад
mkdir -p "$project/files"
WINEPATH=$(winpath "$(dirname "$template")") $wine "$makeproject" "$(winpath "$template")" "$(winpath "$project/demo.kvc")" >/dev/null

# One case: install, run the installed program, regsvr32 our telecom.dll, uninstall.
install_beside_vendor() {
  local state
  echo "== $case"
  state=$(vendor_state)
  check "$case: the vendor's component is registered" grep -qF "$vendor_server" <<<"$state"

  $wine "$setup" /S /Simulator
  wine_wait_programs
  check "$case: installed" test -f "$program/dravlink.exe" -a -f "$program/termsim.exe"
  check "$case: our component not installed" test ! -e "$program/telecom.dll"
  check "$case: our component not registered" ours_absent
  check "$case: the vendor's keys whole after the installation" vendor_whole
  check "$case: project files still open the program" \
    test "$(regvalue "$project_type_key\\shell\\open\\command" "")" = "\"$local_appdata\\Programs\\Dravlink\\dravlink.exe\" \"%1\""

  printf '[dravlink.exe]\r\nport=COM1\r\nconfig=%s\r\n' "$(winpath "$project/demo.kvc")" | iconv -t CP1251 > "$program/dravlink.ini"
  rm -f "$project/files/errors.txt"
  set +e
  (cd "$work" && timeout 120 $wine "$program/dravlink.exe" /x /i)
  code=$?
  set -e
  # The vendor's file is not there: the component is not found (1) or not created (2).
  check "$case: dravlink.exe ran against the vendor's registration (code $code)" \
    grep -q "^$code;" "$project/files/errors.txt"
  check "$case: its code is a component failure" test "$code" -eq 1 -o "$code" -eq 2
  check "$case: the vendor's keys whole after the run" vendor_whole

  set +e
  $wine regsvr32 /s "$(winpath "$telecom")" >/dev/null 2>&1
  code=$?
  set -e
  check "$case: regsvr32 telecom.dll fails (code $code)" test "$code" -ne 0
  check "$case: the vendor's keys whole after regsvr32" vendor_whole
  check "$case: regsvr32 registered nothing of ours" ours_absent

  $wine "$program/uninstall.exe" /S
  wine_wait_programs
  check "$case: program folder removed" test ! -e "$program"
  check "$case: the vendor's keys whole after the uninstallation" vendor_whole
  check "$case: our file type removed" absent_key "$project_type_key"
}

case="machine, 32-bit"
register_vendor HKLM 32
page=$(components_page_text) || true
wine_wait_programs
check "$case: the components page names the vendor's file (it says: $page)" grep -qF "$vendor_server" <<<"$page"
install_beside_vendor
remove_vendor HKLM 32

case="user"
register_vendor HKCU 64
install_beside_vendor
remove_vendor HKCU 64

# An installation of ours from before the vendor's component came: for this user it
# hides the machine's ProgID, so the new installation takes it away.
case="machine, hidden by an earlier installation"
register_vendor HKLM 32
$wine reg add "$progid_key\\CLSID" /ve /d "$our_clsid" /f >/dev/null
$wine reg add "HKCU\\Software\\Classes\\CLSID\\$our_clsid\\InprocServer32" /ve /d 'C:\Old\telecom.dll' /f >/dev/null
echo "== $case"
$wine "$setup" /S
wine_wait_programs
check "$case: our earlier ProgID removed" absent_key "$progid_key"
check "$case: our earlier class removed" ours_absent
$wine "$program/uninstall.exe" /S
wine_wait_programs
check "$case: the vendor's ProgID stays" \
  test "$(regvalue 'HKLM\Software\Classes\KVC.TelecomX2\CLSID' "" 32)" = "$vendor_clsid"
check "$case: the vendor's class stays" \
  test "$(regvalue "HKLM\\Software\\Classes\\CLSID\\$vendor_clsid\\InprocServer32" "" 32)" = "$vendor_server"

finish
