"""Nothing is lost when Velk ends or a window closes, under openbox on the display and private
session bus tests/run-under-dbus-xvfb made.

A second window whose terminal runs sleep is closed (Alt+F4, then Close in the question): sleep and
its shell end with it. Then velk-app, with three tabs and a question published on a pouchdb-server on
127.0.0.1 (an agent's, asked with the velk tool), gets SIGTERM as a logout sends it: it ends by itself, the session files hold the three tabs
and the prompt is resolved as its session's end ("session-ended"). Prints how long the ending took.

Usage: EndingUnderOpenboxTest.py VELK_APP SECRET_STORE_PROBE POUCHDB_SERVER
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
from velkapp import Failure, Keyring, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402

LOGIN, PASSWORD, DATABASE = "velk", "sync-secret", "velk-zone"


class PouchServer:
    """pouchdb-server in memory on 127.0.0.1 at a free port, with one admin login."""

    def __init__(self, program):
        self.program = program

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="velk-pouch-")
        # The server cannot take a free port itself (it reads 0 as its default port): another program
        # may take the one found free before the server listens on it, and a fresh one is tried then.
        for attempt in range(3):
            with socket.socket() as probe:
                probe.bind(("127.0.0.1", 0))
                self.port = probe.getsockname()[1]
            if self.start():
                break
        else:
            raise Failure("pouchdb-server did not start: " + self.output.decode(errors="replace"))
        self.request("PUT", f"/_config/admins/{LOGIN}", json.dumps(PASSWORD), login=False)
        return self

    def start(self):
        """Whether the server started listening on self.port."""
        self.process = subprocess.Popen([self.program, "--in-memory", "--host", "127.0.0.1", "--port", str(self.port),
                                         "--no-stdout-logs"], cwd=self.dir, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        self.output = b""
        while b"has started on" not in self.output:
            line = self.process.stdout.readline()
            if not line:
                self.process.wait()
                return False
            self.output += line
        return True

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)
        return False

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}"

    def request(self, method, path, body=None, login=True):
        request = urllib.request.Request(self.url + path, method=method,
                                         data=body.encode() if body is not None else None,
                                         headers={"Content-Type": "application/json"})
        if login:
            token = base64.b64encode(f"{LOGIN}:{PASSWORD}".encode()).decode()
            request.add_header("Authorization", f"Basic {token}")
        with urllib.request.urlopen(request, timeout=30) as reply:
            return json.load(reply)

    def prompts(self):
        try:
            listed = self.request("GET", f"/{DATABASE}/_all_docs?include_docs=true")
        except OSError:
            return []
        return [row["doc"] for row in listed["rows"] if row["id"].startswith("AttentionPrompt:")]


def keys(*names):
    xdotool("key", "--clearmodifiers", *names)


def line(text):
    xdotool("type", "--delay", "10", text)
    keys("Return")


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as listed:
            return [int(child) for child in listed.read().split()]
    except OSError:
        return []


def gone(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().split(") ")[-1].startswith("Z")
    except OSError:
        return True


def close_window_running_sleep(velk):
    first = velk.window("^Terminal 1$")
    keys("ctrl+shift+n")
    second = wait_for(lambda: next((w for w in velk.windows() if w != first), None), "a second window")
    xdotool("windowactivate", "--sync", second)
    shells_before = set(children(velk.pid))
    keys("ctrl+shift+t")
    velk.window("^Terminal 2$")
    line("sleep 2000")

    def sleeping():
        for shell in set(children(velk.pid)) - shells_before:
            for child in children(shell):
                with open(f"/proc/{child}/comm") as comm:
                    if comm.read().strip() == "sleep":
                        return shell, child
        return None

    shell, sleep = wait_for(sleeping, "sleep running in the second window")
    xdotool("windowactivate", "--sync", second)
    keys("alt+F4")
    question = velk.window("^Close this window\\?$")
    xdotool("windowactivate", "--sync", question)
    # Cancel has the keyboard; Close is the other button.
    keys("Tab")
    keys("space")
    wait_for(lambda: gone(sleep) and gone(shell), "sleep and its shell ending with their window")
    wait_for(lambda: second not in velk.windows(), "the second window closing")


def end_by_sigterm(velk, server):
    window = velk.window("^Terminal 1$")
    xdotool("windowactivate", "--sync", window)
    keys("ctrl+shift+t")
    velk.window("^Terminal 2$")
    keys("ctrl+shift+t")
    velk.window("^Terminal 3$")
    # An agent's question, asked with the velk tool as agents ask.
    tool = f"{velk.home}/.local/share/Velk/bin/velk"
    wait_for(lambda: os.access(tool, os.X_OK), "the velk tool installed")
    line(f"'{tool}' ask --question='Ship the release?' --options=Yes,No")

    def open_prompt():
        return next((doc for doc in server.prompts() if not doc.get("resolvedBy")), None)

    prompt = wait_for(open_prompt, "the question published on the sync server")
    shells = children(velk.pid)
    velk.terminate()

    with open(f"{velk.home}/.local/share/Velk/open-tabs.json") as written:
        tabs = json.load(written)
    count = len(tabs["tabs"])
    if count != 3:
        raise Failure(f"the session file holds {count} tabs, not 3: {tabs}")
    resolved = next(doc for doc in server.prompts() if doc["_id"] == prompt["_id"])
    if resolved.get("resolvedBy") != "session-ended":
        raise Failure(f"the prompt was not resolved as its session's end: {resolved}")
    wait_for(lambda: all(gone(shell) for shell in shells), "the shells ending with velk-app")


def sync_settings(probe, server):
    """Velk's settings for syncing with the server, its password stored in the keyring through the probe."""
    wait_for(lambda: subprocess.run([probe, "5000", "lookup", "sync.password"], capture_output=True,
                                    text=True).stdout.strip() == "absent", "the keyring answering")
    stored = subprocess.run([probe, "5000", "add", "sync.password", PASSWORD.encode().hex()],
                            capture_output=True, text=True).stdout.strip()
    if stored != "ok":
        raise Failure(f"the sync password was not stored: {stored}")
    return {"welcome.shown": "true", "sync.serverURL": server.url, "sync.database": DATABASE, "sync.login": LOGIN}


def main(app, probe, pouchdb_server):
    with WindowManager(), Keyring(), PouchServer(pouchdb_server) as server:
        settings = sync_settings(probe, server)
        with VelkApp(app, settings) as velk:
            close_window_running_sleep(velk)
            end_by_sigterm(velk, server)
    print("PASS: a closed window ends its sleep; SIGTERM writes the tabs and resolves the prompt")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
