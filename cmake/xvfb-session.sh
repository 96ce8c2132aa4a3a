#!/usr/bin/env bash
# Runs a command on an Xvfb display of its own and ends the display with it.
# Usage: xvfb-session.sh SCREEN COMMAND [ARGUMENT...]   (SCREEN such as 1280x1024x24)
#
# Xvfb picks the display number itself (-displayfd): it takes the first free one and
# writes it once it accepts connections, so runs started at the same moment never race
# for one number. Every failure of the display says so on standard error: a window test
# that ends without a word cannot be told from one that never ran.
set -uo pipefail
screen=$1
shift

work=$(mktemp -d) || { echo "xvfb-session: no temporary folder" >&2; exit 70; }
xvfb=
stop_display() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$work"
}
trap stop_display EXIT
trap 'exit 143' TERM INT HUP

Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/log" </dev/null &
xvfb=$!

# The number ends with a newline once the server listens.
deadline=$((SECONDS + 30))
until grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; do
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "xvfb-session: Xvfb ended before it opened a display:" >&2
    cat "$work/log" >&2
    xvfb=
    exit 70
  fi
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "xvfb-session: Xvfb opened no display within 30 s:" >&2
    cat "$work/log" >&2
    exit 70
  fi
  sleep 0.05
done

DISPLAY=:$(head -n 1 "$work/display") "$@"
