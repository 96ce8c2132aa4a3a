#!/usr/bin/env bash
# The real installer in a fresh Wine prefix: silent per-user installation with the
# simulator, files, registration of telecom.dll for the user only, the project file type,
# Start-menu entry and uninstall entry; the installed dravlink.exe identifies the
# installed simulator through the component; silent uninstallation removes all of it and
# the settings files, and leaves the project alone. Then once more into a folder given
# with /D=, where another program takes the file extension before the uninstallation.
# install-uninstall.sh <setup.exe> <makeproject.exe> <KorvanetFMT.db> <work folder>
set -euo pipefail

setup=$1 makeproject=$2 template=$3 work=$4
. "$(dirname "$0")/installer-checks.sh"

appdata=$($wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
start_menu=$(unixpath "$appdata\\Microsoft\\Windows\\Start Menu\\Programs")
shortcut=$start_menu/Dravlink.lnk
guide_shortcut="$start_menu/Dravlink - Руководство оператора.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Dravlink'
shipped=(dravlink.exe dravpush_pc.exe sqlite_dll.dll KorvanetFMT.db telecom.dll dravlink-guide.html termsim.exe uninstall.exe)
version=$(basename "$setup" .exe); version=${version#dravlink-setup-}
# The 64-bit build's installer (…-x64.exe) installs a 64-bit component: its class is in the
# 64-bit registry view, where a 64-bit program looks for it.
view=32
case $version in *-x64) view=64 version=${version%-x64} ;; esac

dist=$(dirname "$template")
check "build/dist holds only what ships" \
  test "$(ls "$dist" | LC_ALL=C sort | tr '\n' ' ')" = "KorvanetFMT.db dravlink-guide.html dravlink.exe dravpush_pc.exe sqlite_dll.dll telecom.dll termsim.exe "

echo "== silent installation with the simulator into $local_appdata\\Programs\\Dravlink"
$wine "$setup" /S /Simulator
wine_wait_programs
for file in "${shipped[@]}"; do check "installed $file" test -f "$program/$file"; done
check "Start-menu shortcut" test -f "$shortcut"
check "Start-menu shortcut to the guide" test -f "$guide_shortcut"
check "the shortcut points at the installed guide" \
  grep -qa "dravlink-guide.html" "$guide_shortcut"
check "installed guide is the built one" cmp -s "$dist/dravlink-guide.html" "$program/dravlink-guide.html"
check "installed dravlink.exe is the one of this build" cmp -s "$dist/dravlink.exe" "$program/dravlink.exe"
clsid=$(regvalue "$progid_key\\CLSID" "")
check "ProgID registered for the user" test "$clsid" = "$our_clsid"
server=$(regvalue "HKCU\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" "")
check "class served by the installed telecom.dll" test "$server" = "$local_appdata\\Programs\\Dravlink\\telecom.dll"
check "nothing registered for the machine" absent_key "HKLM\\Software\\Classes\\KVC.TelecomX2"
check "project files are Dravlink projects" test "$(regvalue "$extension_key" "")" = "Dravlink.Project"
check "a project file opens in the installed dravlink.exe" \
  test "$(regvalue "$project_type_key\\shell\\open\\command" "")" = "\"$local_appdata\\Programs\\Dravlink\\dravlink.exe\" \"%1\""
check "uninstall entry name" test "$(regvalue "$uninstall_key" DisplayName)" = "Dravlink"
check "uninstall entry version $version" test "$(regvalue "$uninstall_key" DisplayVersion)" = "$version"
check "uninstall entry publisher" test "$(regvalue "$uninstall_key" Publisher)" = "Korvanet"
size=$(regvalue "$uninstall_key" EstimatedSize)
installed_kb=$(( $(du -sk --apparent-size "$program" | cut -f1) ))
check "uninstall entry size $size ~ ${installed_kb} KB" test $((size)) -gt $((installed_kb / 2)) -a $((size)) -le $((installed_kb + 64))
check "uninstall entry command" test "$(regvalue "$uninstall_key" UninstallString)" = "\"$local_appdata\\Programs\\Dravlink\\uninstall.exe\""

echo "== the installed dravlink.exe /i /x against the installed simulator"
# Windows merges the user's HKCU\Software\Classes into HKCR; Wine's COM reads only the
# machine's classes. So the user's entries, as the installer wrote them, are mirrored there.
threading=$(regvalue "HKCU\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" ThreadingModel)
$wine reg add "HKLM\\Software\\Classes\\KVC.TelecomX2\\CLSID" /ve /d "$clsid" /f >/dev/null
# The class goes into the view of the programs' architecture.
$wine reg add "HKLM\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" /ve /d "$server" /f /reg:$view >/dev/null
$wine reg add "HKLM\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" /v ThreadingModel /d "$threading" /f /reg:$view >/dev/null
project=$work/projects/Склад
mkdir -p "$project/files" "$work/terminal"
WINEPATH=$(winpath "$(dirname "$template")") $wine "$makeproject" "$(winpath "$template")" "$(winpath "$project/demo.kvc")" >/dev/null
coproc TERMSIM { exec $wine "$program/termsim.exe" --listen tcp:127.0.0.1:0 --state "$(winpath "$work/terminal")"; }
# Bash forgets TERMSIM_PID as soon as the simulator ends: keep our own copy.
termsim_pid=$TERMSIM_PID
read -r -t 60 port <&"${TERMSIM[0]}" || port=
port=${port%$'\r'}
check "simulator listening" test -n "$port"
# Settings files are in the ANSI code page.
printf '[dravlink.exe]\r\nport=tcp:127.0.0.1:%s\r\nconfig=%s\r\n' "$port" "$(winpath "$project/demo.kvc")" |
  iconv -t CP1251 > "$program/dravlink.ini"
printf '[dravlink.exe]\r\nsetedit=1\r\n' > "$program/korvanet.ini"
set +e
(cd "$work" && timeout 120 $wine "$program/dravlink.exe" /i /x)
code=$?
set -e
kill "$termsim_pid" 2>/dev/null || true
wait "$termsim_pid" 2>/dev/null || true
check "dravlink.exe exit code 0 (was $code)" test "$code" -eq 0
check "identification file written" grep -q "DeviceID" "$project/files/id_term.txt"
check "report: no errors" grep -q "^0;" "$project/files/errors.txt"
before=$(cd "$work/projects" && find . -type f -exec md5sum {} + | sort)

echo "== silent uninstallation"
$wine "$program/uninstall.exe" /S
wine_wait_programs
check "program folder removed" test ! -e "$program"
check "Start-menu shortcut removed" test ! -e "$shortcut"
check "guide shortcut removed" test ! -e "$guide_shortcut"
check "ProgID removed" absent_key "$progid_key"
check "class removed" absent_key "HKCU\\Software\\Classes\\CLSID\\$our_clsid"
check "project file type removed" absent_key "$project_type_key"
check "file extension removed" absent_key "$extension_key"
check "uninstall entry removed" absent_key "$uninstall_key"
after=$(cd "$work/projects" && find . -type f -exec md5sum {} + | sort)
$wine reg delete "HKLM\\Software\\Classes\\KVC.TelecomX2" /f >/dev/null
$wine reg delete "HKLM\\Software\\Classes\\CLSID\\$clsid" /f /reg:$view >/dev/null
check "project folder untouched" test "$before" = "$after" -a -n "$after"

echo "== silent installation without the simulator into a folder given with /D="
$wine "$setup" /S '/D=C:\Программы\Dravlink'
wine_wait_programs
elsewhere=$(unixpath 'C:\Программы\Dravlink')
check "installed into the /D= folder" test -f "$elsewhere/dravlink.exe" -a -f "$elsewhere/telecom.dll" -a -f "$elsewhere/dravlink-guide.html"
check "simulator left out by default" test ! -e "$elsewhere/termsim.exe"
check "default folder not used" test ! -e "$program"
check "install location recorded" test "$(regvalue "$uninstall_key" InstallLocation)" = 'C:\Программы\Dravlink'
check "project files open in the /D= folder's program" \
  test "$(regvalue "$project_type_key\\shell\\open\\command" "")" = '"C:\Программы\Dravlink\dravlink.exe" "%1"'
check "another program takes the extension" $wine reg add "$extension_key" /ve /d Other.Project /f >/dev/null
touch "$elsewhere/dravlink.ini" "$elsewhere/korvanet.ini"
$wine "$elsewhere/uninstall.exe" /S
wine_wait_programs
check "/D= folder removed" test ! -e "$elsewhere"
check "uninstall entry removed again" absent_key "$uninstall_key"
extension_type=$(regvalue "$extension_key" "")
check "the extension another program took stays its own (found: ${extension_type:-none})" \
  test "$extension_type" = "Other.Project"
check "our file type removed" absent_key "$project_type_key"

finish
