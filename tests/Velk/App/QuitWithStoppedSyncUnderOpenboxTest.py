"""A quit leaves nothing behind and keeps its time, counted from the user's key or the signal, while the sync
server does not answer, under openbox on the display and private session bus tests/run-under-dbus-xvfb made.

velk-app runs eight tabs, a page in a pane and a question published on a pouchdb-server on 127.0.0.1, which
is then stopped with SIGSTOP (a peer that accepts and never answers, so resolving the prompt at quit waits as
long as the quit lets it). Then it quits, once by Ctrl+Shift+Q and once by SIGTERM. Watched from outside:
the process's end through its pidfd and its status, every process it had started before the quit, the tabs
file, and the tabs it restores at the next launch. What is checked is what the process does, not how long
it takes on this machine. The key reaches the display while velk-app is stopped (SIGSTOP), as a GUI thread
busy elsewhere would take it late: the server is given what the quit's time leaves counted from the key's
own time on the display, not from when velk-app took it. For SIGTERM, the shells of seven tabs ignore the
hang-up while their programs run: they are killed within the quit's time, whatever ends the process, and
their programs go with them. Prints the time from the key or the signal sent to the process gone;
bench/velk-quit-time.py repeats plain runs and sums the figures up.

Usage: QuitWithStoppedSyncUnderOpenboxTest.py VELK_APP SECRET_STORE_PROBE POUCHDB_SERVER
"""
import json
import os
import re
import select
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from EndingUnderOpenboxTest import PouchServer, gone, sync_settings  # noqa: E402
from QuitMeetsNewWindowUnderOpenboxTest import end_process, log_lines, read_pid  # noqa: E402
from velkapp import Failure, Keyring, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402

TABS = 8
LIMIT_MS = 2000
# What the quit keeps for its end after the wait for the server.
TEARDOWN_MARGIN_MS = 800
# How long velk-app is kept from taking the quit's key.
HOLD_S = 0.5
SERVER_WAIT = re.compile(r"did not answer within the (\d+) ms the quit left it")
QUIT_OVER = re.compile(r"quit over (\d+) ms after it was asked")
DEADLINE = "the quit did not end within 2 s"


def parent(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return int(stat.read().rsplit(") ", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return None


def descendants(pid):
    """Every process below pid, whichever of its threads started it."""
    parents = {int(entry): parent(entry) for entry in os.listdir("/proc") if entry.isdigit()}
    found, frontier = [], {pid}
    while frontier:
        below = {child for child, of in parents.items() if of in frontier}
        found += below
        frontier = below
    return found


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as line:
            return line.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"


def shells(pid):
    """The terminals' shells of velk-app `pid`."""
    return [child for child in descendants(pid) if parent(child) == pid and command_line(child).startswith("/bin/bash")]


def open_tabs(velk, hang_ups_held):
    """Opens the tabs; with `hang_ups_held`, every one but the last holds the hang-up (hold_the_hang_up)."""
    window = velk.window("^Terminal 1$")
    for number in range(2, TABS + 1):
        if hang_ups_held:
            hold_the_hang_up(window)
        xdotool("windowactivate", "--sync", window)
        xdotool("key", "--clearmodifiers", "ctrl+shift+t")
        window = velk.window(f"^Terminal {number}$")
    wait_for(lambda: len(shells(velk.pid)) == TABS, "every tab's shell running")
    return window


def page_and_question(velk, window, question):
    """A page in the tab's pane, as an agent opens one (the web engine's processes run), and an agent's
    question in the background, so that Quit asks nothing. On one line: a page may take the keyboard, and a
    line typed after the question would answer it. Gives the question's process."""
    tool = f"{velk.home}/.local/share/Velk/bin/velk"
    wait_for(lambda: os.access(tool, os.X_OK), "the velk tool installed")
    asker = f"{velk.home}/asker.pid"
    xdotool("windowactivate", "--sync", window)
    xdotool("type", "--delay", "10", f"'{tool}' browse 'data:text/html,<h1>Quitting</h1>'; echo $? > ~/browse.rc; "
            f"'{tool}' ask --question='{question}' --options=Yes,No & echo $! > '{asker}'")
    xdotool("key", "--clearmodifiers", "Return")
    wait_for(lambda: read_pid(f"{velk.home}/browse.rc"), "the page opened")
    wait_for(lambda: any("--type=renderer" in command_line(pid) for pid in descendants(velk.pid)),
             "the page's renderer running")
    return int(wait_for(lambda: read_pid(asker), "the question's process noted"))


def quit_and_time(velk, how, key_taken_late):
    """Asks for the quit and waits for the process's end; gives the milliseconds from just before the key
    or the signal was sent to the process gone, its status, and how long at least the key waited for
    velk-app when `key_taken_late`: it is stopped (SIGSTOP) while the key reaches the display, as a GUI
    thread busy elsewhere would be, and goes on a while later."""
    ended = os.pidfd_open(velk.pid)
    held = 0
    try:
        if key_taken_late:
            velk.process.send_signal(signal.SIGSTOP)
        sent = time.monotonic()
        if how == "SIGTERM":
            velk.process.send_signal(signal.SIGTERM)
        elif key_taken_late:
            xdotool("key", "--clearmodifiers", "ctrl+shift+q")
            on_display = time.monotonic()
            time.sleep(HOLD_S)
            held = (time.monotonic() - on_display) * 1000
            velk.process.send_signal(signal.SIGCONT)
        else:
            sender = subprocess.Popen(["xdotool", "key", "--clearmodifiers", "ctrl+shift+q"])
        if not select.select([ended], [], [], 60)[0]:
            raise Failure(f"{how}: velk-app did not end within 60 s")
        took = (time.monotonic() - sent) * 1000
    finally:
        os.close(ended)
    if how != "SIGTERM" and not key_taken_late:
        sender.wait()
    return took, velk.process.wait(), held


# The tab's shell ignores the hang-up while it waits for its program, which does not: it ends only when
# the shell is killed and the kernel hangs its program up in turn.
HOLD_THE_HANG_UP = "trap '' HUP; env --default-signal=HUP sleep 1000"


def hold_the_hang_up(window):
    xdotool("windowactivate", "--sync", window)
    xdotool("type", "--delay", "10", HOLD_THE_HANG_UP)
    xdotool("key", "--clearmodifiers", "Return")


def restored_shells(velk):
    """Starts velk-app again in the same home; gives how many shells it restored, then ends it."""
    with open(f"{velk.home}/again.log", "w") as log:
        again = subprocess.Popen([velk.app], env=velk.env, stdout=log, stderr=subprocess.STDOUT)
    try:
        wait_for(lambda: len(shells(again.pid)) >= TABS, f"the {TABS} tabs restored at the next launch")
        return len(shells(again.pid))
    finally:
        again.terminate()
        again.wait(60)


def quit_with_server_stopped(app, settings, server, how, report, key_taken_late=False, hang_ups_held=False,
                             relaunch=False):
    """One quit with the server stopped; reports the milliseconds from the request sent to the process gone
    before it checks what the process did. `hang_ups_held`: the shells of every tab but the one that asks
    ignore the hang-up (HOLD_THE_HANG_UP); `relaunch`: the next launch must restore every tab."""
    # The web engine refuses to run as root with its sandbox.
    with VelkApp(app, settings, {"QTWEBENGINE_DISABLE_SANDBOX": "1", "QTWEBENGINE_CHROMIUM_FLAGS": "--disable-gpu"}) as velk:
        window = open_tabs(velk, hang_ups_held)
        # Its own words: those of earlier runs stay open on the server, which was stopped as they quit.
        question = f"Quit by {how} from {os.path.basename(velk.home)}?"
        asker_pid = page_and_question(velk, window, question)
        try:
            wait_for(lambda: any(question in json.dumps(doc) and not doc.get("resolvedBy") for doc in server.prompts()),
                     "the question published on the sync server")
            if hang_ups_held:
                wait_for(lambda: len([pid for pid in descendants(velk.pid) if command_line(pid) == "sleep 1000"]) == TABS - 1,
                         "every tab's program running")
            started = {pid: command_line(pid) for pid in descendants(velk.pid)}
            server.process.send_signal(signal.SIGSTOP)
            try:
                took, status, held = quit_and_time(velk, how, key_taken_late)
            finally:
                server.process.send_signal(signal.SIGCONT)
            report(how, took)
            left = lambda: {pid: line for pid, line in started.items() if not gone(pid)}  # noqa: E731
            try:
                wait_for(lambda: not left(), "every program velk-app started ending with it")
            except Failure:
                raise Failure(f"{how}: still running after velk-app ended: {left()}")
        finally:
            end_process(asker_pid)
        log = "\n".join(log_lines(velk))
        if status != 0:
            raise Failure(f"{how}: velk-app ended with status {status}\n{log}")
        waited = SERVER_WAIT.search(log)
        if not waited:
            raise Failure(f"{how}: the log does not say how long the quit left the stopped server\n{log}")
        given = int(waited.group(1))
        # The key reached the display at least `held` before velk-app went on; allowing half of that for
        # the display's own delay on a busy machine.
        if given > LIMIT_MS - TEARDOWN_MARGIN_MS - held / 2:
            raise Failure(f"{how}: the server was given {given} ms, which leaves the end less than "
                          f"{TEARDOWN_MARGIN_MS} ms of the quit's {LIMIT_MS} counted from the key, which velk-app "
                          f"took at least {held:.0f} ms after it reached the display\n{log}")
        # On a machine busy enough, the deadline may end the process at 2 s rather than the quit itself.
        over = QUIT_OVER.search(log)
        if not over and DEADLINE not in log:
            raise Failure(f"{how}: the log says neither that the quit was over nor that the deadline ended it\n{log}")
        with open(f"{velk.home}/.local/share/Velk/open-tabs.json") as written:
            tabs = json.load(written)["tabs"]
        if len(tabs) != TABS:
            raise Failure(f"{how}: the tabs file holds {len(tabs)} tabs, not {TABS}: {tabs}")
        ended = f"over {over.group(1)} ms after it was asked" if over else "ended by the deadline at 2 s"
        print(f"{how}: the server was given {given} ms; velk-app was gone {took:.0f} ms after the request was "
              f"sent (its own count: {ended})")
        if relaunch:
            restored = restored_shells(velk)
            if restored != TABS:
                raise Failure(f"{how}: the next launch restored {restored} tabs, not {TABS}")


def main(app, probe, pouchdb_server):
    with WindowManager(), Keyring(), PouchServer(pouchdb_server) as server:
        settings = sync_settings(probe, server)
        quit_with_server_stopped(app, settings, server, "Ctrl+Shift+Q", lambda *_: None, key_taken_late=True)
        quit_with_server_stopped(app, settings, server, "SIGTERM", lambda *_: None, hang_ups_held=True,
                                 relaunch=True)
    print("PASS: with the sync server stopped, a quit by a key taken late keeps its time from the key, and one by "
          "SIGTERM with shells that hold the hang-up leaves none running; the tabs written and restored")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
