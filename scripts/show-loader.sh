#!/usr/bin/env bash
# Starts dravlink.exe under Wine (on Xvfb when there is no display), waits for its
# window and saves a screenshot of it. With --close the window is closed afterwards
# and the program's exit code checked; otherwise the program runs until it is closed.
# The program runs from --program FOLDER, or from a fresh copy of build/dist (or of the
# folder of --dist, such as build/dist-x64) in build/loader-run/program: its settings files
# never land in the program folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
close=""
screenshot=""
program=""
dist=""
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --close) close=1; shift ;;
    --screenshot) screenshot=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --dist) dist=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
screenshot=${screenshot:-$build/screenshots/loader.png}
dist=${dist:-$build/dist}

if [ -z "${DISPLAY:-}" ]; then
  exec bash "$root/cmake/xvfb-session.sh" 1280x1024x24 bash "$0" --build "$build" --screenshot "$screenshot" \
       --dist "$dist" ${program:+--program "$program"} ${close:+--close}
fi

export DRAV_WINE_ROOT=${DRAV_WINE_ROOT:-$build/wine} WINE_PREFIX_NAME=prefix-gui
wine() { "$root/cmake/wine-run.sh" "$@"; }

# With --close nothing of the run may outlive it: the session ends with the script.
end_session() {
  if [ -n "$close" ]; then
    WINEPREFIX=$DRAV_WINE_ROOT/prefix-gui /usr/lib/wine/wineserver -k 2>/dev/null
    WINEPREFIX=$DRAV_WINE_ROOT/prefix-gui /usr/lib/wine/wineserver -w 2>/dev/null
  fi
  return 0
}

if [ -z "$program" ]; then
  program=$build/loader-run/program
  rm -rf "$program"
  mkdir -p "$program"
  cp "$dist"/* "$program/"
fi

mkdir -p "$(dirname "$screenshot")"
wine "$program/dravlink.exe" &
running=$!

title="Программа обмена данными Dravlink"
if ! geometry=$(wine "$build/bin/windriver.exe" wait "$title" 60000); then
  echo "the loader window did not appear" >&2
  kill $running 2>/dev/null || true
  end_session
  exit 1
fi
read -r x y w h <<<"$(echo "$geometry" | tr -d '\r')"
import -display "$DISPLAY" -window root -crop "${w}x${h}+${x}+${y}" +repage "$screenshot"
echo "screenshot: $screenshot"

if [ -n "$close" ]; then
  wine "$build/bin/windriver.exe" close "$title"
  # The window asks before it lets the operator go: answer Yes.
  wine "$build/bin/windriver.exe" answer "Dravlink" 6 20000 || true
  # A program that does not end after that is a failure, not a wait.
  deadline=$((SECONDS + 30))
  while kill -0 $running 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
  if kill -0 $running 2>/dev/null; then
    echo "the loader window did not end after it was closed" >&2
    end_session
    exit 1
  fi
fi
set +e
wait $running
rc=$?
set -e
end_session
exit $rc
