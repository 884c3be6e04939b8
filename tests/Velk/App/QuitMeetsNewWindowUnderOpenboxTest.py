"""A window asked for while velk-app quits opens nothing, and the quit ends cleanly, under openbox on the
display and private session bus tests/run-under-dbus-xvfb made.

The quit keeps the event loop turning while it resolves the prompts still open on the phone: each round
publishes a question on a pouchdb-server on 127.0.0.1, stops the server with SIGSTOP (a peer that
accepts and never answers, so the quit waits its whole limit there), quits, and while the quit waits,
a second velk-app hands over its request for a new window. The quit is SIGTERM or Ctrl+Shift+Q, the
latter followed at once by Ctrl+Shift+N. Every round must end with status 0 (a crash ends it by its
signal), and once the log says the quit began, no window may open.

Usage: QuitMeetsNewWindowUnderOpenboxTest.py VELK_APP SECRET_STORE_PROBE POUCHDB_SERVER
"""
import json
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from EndingUnderOpenboxTest import PouchServer, sync_settings  # noqa: E402
from velkapp import Failure, Keyring, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402

ROUNDS = 20
# Logged as each window decides about its welcome tab, so once per window opened.
WINDOW_OPENED = "welcome tab"
QUIT_BEGAN = "quitting on "
REFUSED = "quitting: no new window"


def log_lines(velk):
    with open(velk.log_path) as log:
        return log.read().splitlines()


def read_pid(path):
    try:
        with open(path) as noted:
            return noted.read().strip()
    except OSError:
        return None


def end_process(pid):
    """Ends the process with SIGKILL if it still runs, and waits until it has gone."""
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        return
    wait_for(lambda: not os.path.exists(f"/proc/{pid}") or zombie(pid), f"process {pid} ending")


def zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(") ", 1)[1].startswith("Z")
    except OSError:
        return True


def one_round(app, settings, server, number):
    quit_by_signal = number % 2 == 0
    how = "SIGTERM" if quit_by_signal else "Ctrl+Shift+Q then Ctrl+Shift+N"
    with VelkApp(app, settings) as velk:
        window = velk.window("^Terminal 1$")
        tool = f"{velk.home}/.local/share/Velk/bin/velk"
        wait_for(lambda: os.access(tool, os.X_OK), "the velk tool installed")
        # In the background: with no program running in the terminal, Quit asks nothing. Its process is
        # noted: a background job need not end with the terminal, and the test leaves nothing running.
        asker = f"{velk.home}/asker.pid"
        xdotool("windowactivate", "--sync", window)
        xdotool("type", "--delay", "10",
                f"'{tool}' ask --question='Round {number}?' --options=Yes,No & echo $! > '{asker}'")
        xdotool("key", "--clearmodifiers", "Return")
        asker_pid = int(wait_for(lambda: read_pid(asker), "the question's process noted"))
        wait_for(lambda: any(f"Round {number}?" in json.dumps(doc) and not doc.get("resolvedBy")
                             for doc in server.prompts()), "the question published on the sync server")
        server.process.send_signal(signal.SIGSTOP)
        second = None
        try:
            if quit_by_signal:
                velk.process.send_signal(signal.SIGTERM)
            else:
                xdotool("key", "--clearmodifiers", "ctrl+shift+q", "ctrl+shift+n")
            wait_for(lambda: any(QUIT_BEGAN in line for line in log_lines(velk)), "the quit beginning")
            # A launcher starting Velk again: it hands its new window to the one quitting.
            second = subprocess.Popen([app], env=velk.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                status = velk.process.wait(60)
            except subprocess.TimeoutExpired:
                raise Failure(f"round {number}, {how}: velk-app did not end within 60 s")
        finally:
            end_process(asker_pid)
            server.process.send_signal(signal.SIGCONT)
            if second:
                # Come after the first had gone, it would have become the running Velk itself.
                try:
                    second.wait(30)
                except subprocess.TimeoutExpired:
                    second.terminate()
                    second.wait()
        lines = log_lines(velk)
        if status != 0:
            raise Failure(f"round {number}, {how}: velk-app ended with status {status}\n" + "\n".join(lines))
        began = next(index for index, line in enumerate(lines) if QUIT_BEGAN in line)
        if any(WINDOW_OPENED in line for line in lines[began:]):
            raise Failure(f"round {number}, {how}: a window opened after the quit began\n" + "\n".join(lines))
        refused = any(REFUSED in line for line in lines)
        print(f"round {number}, {how}: ended with status 0; the hand-over "
              f"{'came during the quit and opened nothing' if refused else 'came too late to be read'}")


def main(app, probe, pouchdb_server):
    with WindowManager(), Keyring(), PouchServer(pouchdb_server) as server:
        settings = sync_settings(probe, server)
        for number in range(ROUNDS):
            one_round(app, settings, server, number)
    print(f"PASS: {ROUNDS} quits meeting a request for a new window ended cleanly")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
