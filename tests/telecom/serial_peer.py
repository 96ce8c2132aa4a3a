"""A terminal on the far end of a pseudo-terminal, for the serial link test.

Prints the path of the pseudo-terminal's other end, then answers frames for ever:
PING with PONG (not while "quiet"), "--s" and "--h" queue identification replies for
RECV, "quiet" and "loud" switch the PING answers off and on, "flood" writes empty
lines without pause for 5 s, BYE starts afresh.
"""
import os
import pty
import select
import time
import tty

master, slave = pty.openpty()
tty.setraw(slave)
print(os.ttyname(slave), flush=True)

queued = []
quiet = False
flood_until = 0.0
pending = b""
while True:
    if time.monotonic() < flood_until and not select.select([master], [], [], 0.001)[0]:
        os.write(master, b"\n" * 4096)
        continue
    pending += os.read(master, 4096)
    while b"\n" in pending:
        line, pending = pending.split(b"\n", 1)
        line = line.rstrip(b"\r")
        if not line:
            continue
        seq, _, rest = line.partition(b" ")
        verb, _, payload = rest.partition(b" ")
        answer = b"OK"
        if verb == b"PING":
            answer = None if quiet else b"PONG"
        elif verb == b"BYE":
            queued, quiet, flood_until, answer = [], False, 0.0, None
        elif verb == b"RECV":
            answer = b"LINE " + queued.pop(0) if queued else b"LINE"
        elif verb == b"CMD" and payload == b"--s":
            queued.append(b"Serial;1.0")
        elif verb == b"CMD" and payload == b"--h":
            queued.append(b"hw;T-SER;42")
        elif verb == b"CMD" and payload == b"flood":
            flood_until = time.monotonic() + 5
        elif verb == b"CMD" and payload in (b"quiet", b"loud"):
            quiet = payload == b"quiet"
        if answer is not None:
            os.write(master, seq + b" " + answer + b"\r\n")
