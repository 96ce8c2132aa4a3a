# Sourced by the installer tests: a fresh Wine prefix of their own, the checks, and
# the registry read through Wine's reg.
# Set before sourcing: work (the test's folder; its prefix goes there).
export WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
wine=/usr/lib/wine/wine64

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
winpath() { echo "Z:${1//\//\\}"; }
unixpath() { $wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# A value of a key (its default value for the name ""); reg prints in the OEM code page.
# A third argument 32 reads the 32-bit registry view.
regvalue() {
  { $wine reg query "$1" ${3:+/reg:$3} 2>/dev/null || true; } | iconv -f CP866 -t UTF-8 | tr -d '\r' |
    awk -F '    ' -v name="$2" 'NF >= 4 && ($2 == name || (name == "" && $2 ~ /^\(.*\)$/)) { print $4 }'
}
absent_key() { ! $wine reg query "$1" ${2:+/reg:$2} >/dev/null 2>&1; }
. "$(dirname "${BASH_SOURCE[0]}")/../../cmake/wine-session.sh"
trap wine_session_stop EXIT

wine_session_stop
rm -rf "$work"
mkdir -p "$work"
( wine_close_inherited_files; $wine wineboot -i ) </dev/null >/dev/null 2>&1
/usr/lib/wine/wineserver -w
wine_session_start

local_appdata=$($wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
program=$(unixpath "$local_appdata\\Programs\\Dravlink")
our_clsid='{F9C835FE-F957-4745-A206-A44EE27163CB}'
progid_key='HKCU\Software\Classes\KVC.TelecomX2'
project_type_key='HKCU\Software\Classes\Dravlink.Project'
extension_key='HKCU\Software\Classes\.kvc'

# Ends the test: its result, and the prefix removed when everything passed.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  wine_session_stop
  rm -rf "$work"
  echo "all checks passed"
}
