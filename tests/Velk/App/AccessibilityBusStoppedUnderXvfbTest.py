"""With the accessibility bus stopped (its D-Bus daemon under SIGSTOP, while the launcher that hands out its
address answers), velk-app shows its window, its terminal runs what is typed, and SIGTERM ends it within
3 s, under openbox on the display and private session bus tests/run-under-dbus-xvfb made.

Usage: AccessibilityBusStoppedUnderXvfbTest.py VELK_APP
"""
import os
import re
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from StoppedMountUnderXvfbTest import run_command  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, wait_for  # noqa: E402


def session_call(*arguments):
    return subprocess.run(["dbus-send", "--session", "--print-reply", *arguments], check=True,
                          capture_output=True, text=True).stdout


def children(pid, name):
    """The processes called `name` whose parent is `pid`."""
    found = []
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                command, fields = stat.read().split(" (", 1)[1].rsplit(") ", 1)
        except (OSError, ValueError):
            continue
        if command == name and int(fields.split()[1]) == pid:
            found.append(int(entry))
    return found


def accessibility_daemon():
    """Starts the accessibility bus through its launcher, as a screen reader would; the daemon's pid."""
    session_call("--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
    owner = session_call("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.a11y.Bus")
    launcher = int(re.search(r"uint32 (\d+)", owner).group(1))
    return wait_for(lambda: next(iter(children(launcher, "dbus-daemon")), None), "the accessibility bus's daemon")


def main(app):
    daemon = accessibility_daemon()
    os.kill(daemon, signal.SIGSTOP)
    try:
        with WindowManager(), VelkApp(app, {"welcome.shown": "true"}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}) as velk:
            window = velk.window("^Terminal 1$")
            run_command(velk, window, "ran")
            velk.terminate(3.0)
    finally:
        os.kill(daemon, signal.SIGCONT)
    print("PASS: with the accessibility bus stopped, velk-app shows its window and ends on SIGTERM")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:2])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
