"""A quit ends within its 2 s, counted from when it was asked, while the sync server does not answer,
under openbox on the display and private session bus tests/run-under-dbus-xvfb made.

velk-app runs eight tabs and a question published on a pouchdb-server on 127.0.0.1, which is then
stopped with SIGSTOP (a peer that accepts and never answers, so resolving the prompt at quit waits as
long as the quit lets it). Then it quits, once by Ctrl+Shift+Q and once by SIGTERM. What is checked is
read from velk-app's own log, against its own clock from the moment it took the request, so that the
time the key or the signal takes to reach it on a busy machine counts for nothing: the wait for the
server is cut to what the quit's time leaves once the teardown has its share, and the process ended
before the 2 s were over ("quit over N ms", written after the windows, terminals and application went),
or at the 2 s by the deadline that ends it from another thread. Prints the figures.

Usage: QuitWithStoppedSyncUnderOpenboxTest.py VELK_APP SECRET_STORE_PROBE POUCHDB_SERVER
"""
import json
import os
import re
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from EndingUnderOpenboxTest import PouchServer, sync_settings  # noqa: E402
from QuitMeetsNewWindowUnderOpenboxTest import end_process, log_lines, read_pid  # noqa: E402
from velkapp import Failure, Keyring, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402

TABS = 8
LIMIT_MS = 2000
# What the quit keeps for the teardown after the wait for the server.
TEARDOWN_MARGIN_MS = 400
SERVER_WAIT = re.compile(r"did not answer within the (\d+) ms the quit left it")
QUIT_OVER = re.compile(r"quit over (\d+) ms after it was asked")
DEADLINE = "the quit did not end within 2 s"


def quit_with_server_stopped(app, settings, server, how):
    with VelkApp(app, settings) as velk:
        window = velk.window("^Terminal 1$")
        xdotool("windowactivate", "--sync", window)
        for number in range(2, TABS + 1):
            xdotool("key", "--clearmodifiers", "ctrl+shift+t")
            window = velk.window(f"^Terminal {number}$")
        tool = f"{velk.home}/.local/share/Velk/bin/velk"
        wait_for(lambda: os.access(tool, os.X_OK), "the velk tool installed")
        # In the background, so that Quit asks nothing; its process is noted, to be ended afterwards.
        asker = f"{velk.home}/asker.pid"
        xdotool("windowactivate", "--sync", window)
        xdotool("type", "--delay", "10",
                f"'{tool}' ask --question='Quit by {how}?' --options=Yes,No & echo $! > '{asker}'")
        xdotool("key", "--clearmodifiers", "Return")
        asker_pid = int(wait_for(lambda: read_pid(asker), "the question's process noted"))
        try:
            wait_for(lambda: any(f"Quit by {how}?" in json.dumps(doc) and not doc.get("resolvedBy")
                                 for doc in server.prompts()), "the question published on the sync server")
            server.process.send_signal(signal.SIGSTOP)
            try:
                if how == "SIGTERM":
                    velk.process.send_signal(signal.SIGTERM)
                else:
                    xdotool("key", "--clearmodifiers", "ctrl+shift+q")
                try:
                    status = velk.process.wait(60)
                except subprocess.TimeoutExpired:
                    raise Failure(f"{how}: velk-app did not end within 60 s")
            finally:
                server.process.send_signal(signal.SIGCONT)
        finally:
            end_process(asker_pid)
        log = "\n".join(log_lines(velk))
        if status != 0:
            raise Failure(f"{how}: velk-app ended with status {status}\n{log}")
        waited = SERVER_WAIT.search(log)
        if not waited:
            raise Failure(f"{how}: the log does not say how long the quit left the stopped server\n{log}")
        if int(waited.group(1)) > LIMIT_MS - TEARDOWN_MARGIN_MS:
            raise Failure(f"{how}: the server was given {waited.group(1)} ms, which leaves the teardown less "
                          f"than {TEARDOWN_MARGIN_MS} ms of the quit's {LIMIT_MS}\n{log}")
        over = QUIT_OVER.search(log)
        if DEADLINE in log:
            print(f"{how}: the server was given {waited.group(1)} ms; the deadline ended the process at 2 s")
        elif over and int(over.group(1)) < LIMIT_MS:
            print(f"{how}: the server was given {waited.group(1)} ms; the quit was over {over.group(1)} ms "
                  "after it was asked")
        else:
            raise Failure(f"{how}: the quit neither ended within {LIMIT_MS} ms of its request nor by its deadline"
                          f"\n{log}")


def main(app, probe, pouchdb_server):
    with WindowManager(), Keyring(), PouchServer(pouchdb_server) as server:
        settings = sync_settings(probe, server)
        for how in ("Ctrl+Shift+Q", "SIGTERM"):
            quit_with_server_stopped(app, settings, server, how)
    print("PASS: with the sync server stopped, a quit by keys and one by SIGTERM end within 2 s of the request")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
