"""The downloads popover by keys alone, in velk-app under openbox, read over the accessibility bus of a
private D-Bus session on the display tests/run-under-dbus-xvfb made; the files come from an HTTP server
of the test's own on 127.0.0.1, and the desktop's opener is a script of the test's own that notes what
it was asked to open.

Two downloads. Tab reaches the pane's downloads button and Space opens the popover, named, with the
keyboard on the newest row of its named list; the arrows move through the rows, Return opens the row's
file, Tab goes to the row's "Show in file manager" (Space shows it), then out of the list to "Clear",
which Space presses: the list empties and the popover goes.

Usage: DownloadsPopoverKeysUnderOpenboxTest.py VELK_APP
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import pyatspi  # noqa: E402
from AccessibilityUnderXvfbTest import Screens, describe  # noqa: E402
from StoppedMountDownloadUnderXvfbTest import AttachmentServer  # noqa: E402
from StoppedMountUnderXvfbTest import run_command, type_line  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402

SETTINGS = {"welcome.shown": "true"}
ENVIRONMENT = {"QTWEBENGINE_DISABLE_SANDBOX": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
OPENER = """#!/bin/sh
printf '%s\\n' "$1" >> "{log}"
"""


def focused_is(screens, role, name):
    """Waits until the keyboard is on the node of that role and name; the node."""
    def on_it():
        node = screens.focused()
        return node if node is not None and node.getRole() == role and node.name == name else None
    try:
        return wait_for(on_it, f"the keyboard on {name!r}", 15.0)
    except Failure:
        node = screens.focused()
        raise Failure(f"the keyboard is on {describe(node) if node else 'nothing'}, not on {name!r}")


def key_to(screens, key, role, name):
    xdotool("key", key)
    return focused_is(screens, role, name)


def main(app):
    opener = tempfile.mkdtemp(prefix="velk-opener-")
    opened = os.path.join(opener, "opened")
    with open(os.path.join(opener, "xdg-open"), "w") as script:
        script.write(OPENER.format(log=opened))
    os.chmod(os.path.join(opener, "xdg-open"), 0o755)

    def asked_to_open():
        """The paths of what the opener was given, as file: addresses."""
        with open(opened) if os.path.exists(opened) else open(os.devnull) as log:
            return [address.removeprefix("file://") for address in log.read().split("\n")[:-1]]

    with AttachmentServer() as server, WindowManager():
        velk = VelkApp(app, SETTINGS, {**ENVIRONMENT, "PATH": f"{opener}:{os.environ['PATH']}"})
        saved = f"{velk.home}/saved"
        os.makedirs(saved)
        velk.env["XDG_DOWNLOAD_DIR"] = saved
        with velk:
            screens = Screens(velk, velk.home)
            window = velk.window("^Terminal 1$")
            run_command(velk, window, "ready")
            for query, name in enumerate(("report.txt", "report-2.txt")):
                type_line(window, f"velk browse {server.url}?{query}")
                wait_for(lambda: os.path.exists(f"{saved}/{name}"), f"{name} saved", 60.0)

            # From the pane's address field, Tab reaches the downloads button.
            screens.focus(screens.control("Search or enter address"))
            for _ in range(12):
                landed = screens.press_and_land("Tab", timeout=5)
                if landed.name == "Downloads" and landed.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                    break
            else:
                raise Failure("Tab never reaches the downloads button")

            newest = key_to(screens, "space", pyatspi.ROLE_LIST_ITEM, "report-2.txt")
            rows = newest.parent
            if rows.getRole() != pyatspi.ROLE_LIST or rows.name != "Downloads, newest first":
                raise Failure(f"the rows are in {describe(rows)}")
            popover = screens.find(lambda node: node.getRole() == pyatspi.ROLE_DIALOG and node.name == "Downloads")
            if popover is None:
                raise Failure("no window named 'Downloads' holds the rows")
            print(f"the popover opened with the keyboard on {describe(newest)} in {describe(rows)}")

            key_to(screens, "Down", pyatspi.ROLE_LIST_ITEM, "report.txt")
            key_to(screens, "Up", pyatspi.ROLE_LIST_ITEM, "report-2.txt")
            xdotool("key", "Return")
            wait_for(lambda: f"{saved}/report-2.txt" in asked_to_open(), "Return opening the row's file")

            key_to(screens, "Tab", pyatspi.ROLE_PUSH_BUTTON, "Show in file manager")
            xdotool("key", "space")
            wait_for(lambda: saved in asked_to_open(), "Space showing the file in the file manager")

            # Tab leaves the list: the other row is no stop of its own.
            key_to(screens, "Tab", pyatspi.ROLE_PUSH_BUTTON, "Clear")
            key_to(screens, "Tab", pyatspi.ROLE_LIST_ITEM, "report-2.txt")
            key_to(screens, "shift+Tab", pyatspi.ROLE_PUSH_BUTTON, "Clear")
            xdotool("key", "space")
            wait_for(lambda: screens.find(lambda node: node.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                          and node.name == "Downloads") is None,
                     "Clear emptying the list, the popover and its button gone")
            if screens.find(lambda node: node.getRole() == pyatspi.ROLE_DIALOG and node.name == "Downloads"):
                raise Failure("the popover stayed after its list was cleared")
            print(f"asked to open: {asked_to_open()}")
            print("PASS: every action of the downloads popover by keys, each with its name")


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
