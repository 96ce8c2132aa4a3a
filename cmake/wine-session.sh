# Sourced by every script that starts Wine: the settings of our prefixes, and the start
# of a prefix's Wine session.
#
# Wine's own processes (the wineserver, services.exe, rpcss.exe, winedevice.exe ...)
# inherit the standard handles and open files of the program that happens to start them,
# and keep them for as long as the server lives. A test whose output pipe they hold does
# not end until then. So the session is started here, from a process whose handles lead
# nowhere, before any program of ours runs in it.

# Bump when the settings below change: prefixes made earlier get them at their next use.
wine_prefix_settings_version=2

# Applies our settings to $WINEPREFIX once (new prefixes and those of an older version).
wine_prefix_settings() (
  stamp=$WINEPREFIX/dravlink-settings
  [ "$(cat "$stamp" 2>/dev/null)" = "$wine_prefix_settings_version" ] && exit 0
  reg=(/usr/lib/wine/wine64 reg add)
  wine_close_inherited_files
  # Wine draws captions and frames itself: screenshots then show them without a window manager.
  "${reg[@]}" 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f
  "${reg[@]}" 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f
  # Debian's Wine looks for its own fonts (Tahoma, Marlett for the caption buttons ...)
  # under a data-folder path it cannot resolve, so it never loads them: name the folder.
  "${reg[@]}" 'HKCU\Software\Wine\Fonts' /v Path /t REG_SZ /d 'Z:\usr\share\wine\fonts' /f
  # DRAV_DPI: the screen's DPI for the programs of this prefix (Wine reads it at start).
  if [ -n "${DRAV_DPI:-}" ]; then
    "${reg[@]}" 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$DRAV_DPI" /f
  fi
  echo "$wine_prefix_settings_version" > "$stamp"
) </dev/null >/dev/null 2>&1

# Closes every open file of this shell but the standard three (run in a subshell).
wine_close_inherited_files() {
  local fd
  for fd in /proc/$BASHPID/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] && eval "exec $fd>&-"
  done 2>/dev/null
  return 0
}

# Starts the server of $WINEPREFIX and boots its session, unless it runs already. The
# server stays ten minutes after its last program, so a run of tests keeps one session;
# wine_session_stop ends it at once.
wine_session_start() {
  (
    wine_close_inherited_files
    # A second server for the same prefix refuses to start: one runs already.
    /usr/lib/wine/wineserver -p600 || exit 0
    /usr/lib/wine/wine64 wineboot
  ) </dev/null >/dev/null 2>&1
}

wine_session_stop() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
}

# Waits until no program runs in $WINEPREFIX's session but Wine's own (the server stays,
# so "wineserver -w" would wait for it). Fails after $1 seconds (default 300).
wine_wait_programs() {
  local deadline=$((SECONDS + ${1:-300})) proc cmdline busy
  while :; do
    busy=
    for proc in /proc/[0-9]*; do
      cmdline=$(tr '\0' ' ' 2>/dev/null < "$proc/cmdline") || continue
      case ${cmdline,,} in
        'c:\windows\'*) continue ;;
        *.exe*) ;;
        *) continue ;;
      esac
      tr '\0' '\n' 2>/dev/null < "$proc/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && { busy=1; break; }
    done
    [ -z "$busy" ] && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
