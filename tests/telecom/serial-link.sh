#!/usr/bin/env bash
# The link over a serial port: Wine maps a COM port of the test prefix to one end of a
# pseudo-terminal, and serial_peer.py plays the terminal on the other end.
set -euo pipefail
test_program=$1
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../cmake/wine-run.sh
dosdevices=$DRAV_WINE_ROOT/prefix/dosdevices

"$wine_run" cmd /c exit >/dev/null 2>&1   # the prefix exists from here on

coproc PEER { exec python3 -u "$here/serial_peer.py"; }
peer_pid=$PEER_PID  # bash forgets PEER_PID as soon as the peer ends
read -r pty <&"${PEER[0]}"
for number in $(shuf -i 100-250); do
  link=$dosdevices/com$number
  ln -s "$pty" "$link" 2>/dev/null && break
done
trap 'rm -f "$link"; kill "$peer_pid" 2>/dev/null || true' EXIT

DRAV_SERIAL_PORT=COM$number "$wine_run" "$test_program" --gtest_color=no
