#!/usr/bin/env python3
"""The first program of a Wine session must not leave its output open behind it.

A first program (a simulator) starts the session and runs a few seconds, while Wine
boots the session's own processes; then a second simulator keeps the session busy and
the first is stopped. The first program's output, a socket pair as CTest gives its
tests, must end with it. Wine's own processes, when the short program starts them, inherit its
standard handles and the server keeps them open as long as the session lives: a test
runner reading that output then waits until its time limit.

wine_session_handles.py <wine-run.sh> <termsim.exe> <work folder>
"""
import os
import shutil
import socket
import subprocess
import sys
import time

wine_run, termsim, work = sys.argv[1:4]
env = dict(os.environ, WINE_PREFIX_NAME='prefix-session-check')
prefix = os.path.join(env['DRAV_WINE_ROOT'], env['WINE_PREFIX_NAME'])
quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def end_session():
    subprocess.run(['/usr/lib/wine/wineserver', '-k'], env=dict(env, WINEPREFIX=prefix), **quiet)
    subprocess.run(['/usr/lib/wine/wineserver', '-w'], env=dict(env, WINEPREFIX=prefix), **quiet)


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
subprocess.run([wine_run, 'cmd.exe', '/c', 'exit'], env=env, check=True, **quiet)  # the prefix exists
end_session()                                                                      # and no session runs



def simulator(name, **handles):
    state = os.path.join(work, name)
    os.makedirs(state)
    return subprocess.Popen([wine_run, termsim, '--listen', 'tcp:127.0.0.1:0',
                             '--state', 'Z:' + state.replace('/', '\\')], env=env, **handles)


reader, writer = socket.socketpair()
first = simulator('first', stdin=subprocess.DEVNULL, stdout=writer, stderr=writer)
writer.close()
second = None
try:
    reader.settimeout(120)
    print('first program listens on', reader.recv(100).decode(errors='replace').strip())
    time.sleep(5)
    second = simulator('second', **quiet)
    time.sleep(2)
    first.kill()
    first.wait()
    reader.settimeout(20)
    try:
        while reader.recv(4096):
            pass
    except socket.timeout:
        sys.exit("FAILED: the first program's output is still open 20 s after it ended, "
                 "while another program keeps the session")
    if second.poll() is not None:
        sys.exit('FAILED: the second simulator ended early, so nothing kept the session')
    print("the first program's output closed with it while the second ran: passed")
finally:
    for program in (first, second):
        if program:
            program.kill()
    end_session()
    shutil.rmtree(work, ignore_errors=True)
