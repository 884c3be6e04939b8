"""Outside programs and services that never answer do not hold up the quit, under openbox on the display
and private session bus tests/run-under-dbus-xvfb made.

First a gh that never answers (a script first on PATH that records each call and sleeps): velk-app
launches reopening a tab in a GitHub repository, asks gh about it once only, and SIGTERM must end it
within 2 s, the tabs written. Then Evolution Data Server's registry stopped with SIGSTOP after it
started, as one that stopped answering: a reminder asked for a selection of the terminal waits on it,
and SIGTERM must again end velk-app within 2 s. Prints how long each quit took.

Usage: StoppedHelpersQuitUnderXvfbTest.py VELK_APP
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(__file__))
from velkapp import Failure, VelkApp, WindowManager, drag_select, geometry, run_command, wait_for, xdotool  # noqa: E402

SETTINGS = {"welcome.shown": "true"}
QUIT_LIMIT = 2.0
LIBEXEC = "/usr/libexec"
REGISTRY = "org.gnome.evolution.dataserver.Sources5"
SOURCES_PATH = "path=/org/gnome/evolution/dataserver/SourceManager"


def asks(path):
    try:
        with open(path) as log:
            return log.read().splitlines()
    except FileNotFoundError:
        return []


def gh_never_answering(app):
    bin_dir = tempfile.mkdtemp(prefix="velk-gh-")
    asked = f"{bin_dir}/asked"
    with open(f"{bin_dir}/gh", "w") as gh:
        gh.write(f'#!/bin/sh\necho "$$ $*" >> {asked}\nexec sleep 600\n')
    os.chmod(f"{bin_dir}/gh", 0o755)
    velk = VelkApp(app, SETTINGS, {"PATH": f"{bin_dir}:{os.environ['PATH']}"})
    repo, other = f"{velk.home}/repo", f"{velk.home}/other"
    for folder, branch in ((repo, "feature"), (other, "fix")):
        os.makedirs(f"{folder}/.git")
        with open(f"{folder}/.git/HEAD", "w") as head:
            head.write(f"ref: refs/heads/{branch}\n")
        with open(f"{folder}/.git/config", "w") as config:
            config.write(f'[remote "origin"]\n\turl = git@github.com:velk/{os.path.basename(folder)}.git\n')
    os.makedirs(f"{velk.home}/.local/share/Velk")
    with open(f"{velk.home}/.local/share/Velk/open-tabs.json", "w") as tabs:
        json.dump({"version": 1, "tabs": [{"cwd": repo}]}, tabs)
    try:
        with velk:
            window = velk.window()
            wait_for(lambda: asks(asked), "gh asked about the reopened tab's branch")
            # The shell's prompts report the tab's folder again meanwhile.
            run_command(velk, window, "true", "prompted")
            calls = asks(asked)
            if len(calls) != 1:
                raise Failure(f"gh was asked {len(calls)} times at once about one tab: {calls}")
            # Another repository, another lookup (one of the same branch would share the one in flight): gh
            # is asked again and SIGTERM comes while it runs.
            before = len(asks(asked))
            xdotool("type", "--delay", "10", "cd ../other")
            xdotool("key", "--clearmodifiers", "Return")
            wait_for(lambda: len(asks(asked)) > before, "gh asked again for the tab's new repository")
            velk.terminate(QUIT_LIMIT)
            with open(f"{velk.home}/.local/share/Velk/open-tabs.json") as tabs:
                if [tab["cwd"] for tab in json.load(tabs)["tabs"]] != [other]:
                    raise Failure("the quit did not keep the tab in its folder")
    finally:
        for call in asks(asked):
            try:
                os.kill(int(call.split()[0]), signal.SIGKILL)
            except ProcessLookupError:
                pass


class StoppedTaskServer:
    """Evolution Data Server's registry and calendar factory on the test's bus, then stopped."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="velk-eds-")
        env = dict(os.environ, GSETTINGS_BACKEND="memory", HOME=self.dir, XDG_CONFIG_HOME=f"{self.dir}/config",
                   XDG_DATA_HOME=f"{self.dir}/data", XDG_CACHE_HOME=f"{self.dir}/cache")
        self.processes = [subprocess.Popen([f"{LIBEXEC}/{program}"], env=env, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
                          for program in ("evolution-source-registry", "evolution-calendar-factory")]

        def registered():
            reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                    f"string:{REGISTRY}"], capture_output=True, text=True).stdout
            return "boolean true" in reply

        wait_for(registered, "Evolution Data Server's registry on the bus")
        for process in self.processes:
            process.send_signal(signal.SIGSTOP)
        return self

    def __exit__(self, *exc):
        for process in self.processes:
            process.send_signal(signal.SIGCONT)
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        return False


class CallsToRegistry:
    """dbus-monitor collecting the calls for the registry's sources while the block runs, whichever name
    they are sent to."""

    def __enter__(self):
        self.lines = []
        self.process = subprocess.Popen(["dbus-monitor", "--session",
                                         "type='method_call',member='GetManagedObjects'"],
                                        stdout=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=lambda: self.lines.extend(self.process.stdout), daemon=True)
        self.reader.start()
        # The bus takes the monitor's name away once it monitors: a call made before is never seen.
        wait_for(lambda: any("member=NameLost" in line for line in list(self.lines)), "dbus-monitor watching the bus")
        return self

    def seen(self):
        return any(SOURCES_PATH in line for line in list(self.lines))

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()
        return False


def reminder_with_task_server_stopped(app):
    with StoppedTaskServer(), VelkApp(app, SETTINGS) as velk:
        window = velk.window("^Terminal 1$")
        # The screen full of one word: a drag anywhere in the terminal selects some of it.
        run_command(velk, window, "clear; printf 'x%.0s' $(seq 1 20000)", "printed")
        x, y, width, height = geometry(window)
        drag_select(x + width // 2, x + width * 2 // 3, y + height // 2)
        with CallsToRegistry() as calls:
            # Remind Me from Selection, Pick Time…: the date is asked once the task list is open.
            xdotool("key", "--clearmodifiers", "ctrl+shift+alt+r")
            wait_for(calls.seen, "the reminder asking the stopped registry")
        velk.terminate(QUIT_LIMIT)


def main(app):
    with WindowManager():
        gh_never_answering(app)
        reminder_with_task_server_stopped(app)
    print("PASS: a gh and a task server that never answer do not hold up the quit")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:2])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
