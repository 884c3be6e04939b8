"""Esc brings the keyboard home to the terminal shown, in velk-app under openbox with the accessibility
bus of a private D-Bus session on the display tests/run-under-xvfb made, in a temporary home logged in
to a fake Yarrow service.

From each control of the top bar, and from a link of the Markdown pane's document, Esc gives the
keyboard back to the terminal: a command typed next runs there, rather than its letters pressing
the control (a Space on "New Terminal" opens a terminal, on the Assistant pill the triage view). What
Space opens on a control (the product switcher's list, the notifications drawer, the new-terminal
chevron's menu) takes the first Esc itself and closes, leaving the keyboard on its control; the
second goes home.

Usage: EscHomeUnderOpenboxTest.py VELK_APP YARROW_FIXTURES OUT
"""
import json
import os
import re
import shutil
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(__file__))
from AccessibilityUnderXvfbTest import Screens, _focused_now, describe  # noqa: E402
from FakeYarrowService import FakeYarrowService  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402

# The top bar's controls left to right, by name, and whether what Space opens there is opened first.
TOP_BAR = [
    (re.compile("Velk"), True),
    (re.compile("Updates"), False),
    (re.compile("Plan"), False),
    (re.compile("Changes"), False),
    (re.compile("Notifications|\\d+ unread notifications"), True),
    (re.compile("Terminal 1"), False),
    # The layout switcher's Tab stop is its chosen layout.
    (re.compile("Horizontal Tabs.*"), False),
    (re.compile("Assistant.*"), False),
    (re.compile("New Terminal.*"), False),
    (re.compile("New Claude / Codex.*"), True),
]


class Home:
    def __init__(self, velk, screens):
        self.velk = velk
        self.screens = screens
        self.commands = 0

    def terminal(self):
        return wait_for(lambda: self.screens.find(lambda node: node.getRole() == pyatspi.ROLE_TERMINAL),
                        "the terminal on screen")

    def escape_from(self, what):
        """Presses Esc where the keyboard is, and checks that a command typed next runs in the terminal."""
        xdotool("key", "Escape")
        terminal = self.terminal()
        wait_for(lambda: _focused_now(terminal), f"Esc from {what} giving the keyboard to the terminal", timeout=10)
        self.commands += 1
        marker = os.path.join(self.velk.home, f"home-{self.commands}")
        xdotool("type", "--delay", "10", f"touch {marker}")
        xdotool("key", "Return")
        wait_for(lambda: os.path.exists(marker), f"the command typed after Esc from {what} running")
        print(f"PASS: Esc from {what} gives the keyboard to the terminal")


def open_and_close(velk, control):
    windows = len(velk.windows())
    xdotool("key", "space")
    wait_for(lambda: len(velk.windows()) == windows + 1, f"Space opening what {describe(control)} shows")
    xdotool("key", "Escape")
    wait_for(lambda: len(velk.windows()) == windows, f"the first Esc closing what {describe(control)} showed")
    wait_for(lambda: _focused_now(control), f"the keyboard back on {describe(control)} as what it showed closes")


def open_markdown_link(screens, velk, tool):
    """Shows a document with a link in the Markdown pane and puts the keyboard on the link."""
    document = os.path.join(velk.home, "plan.md")
    with open(document, "w") as file:
        file.write("# Plan\n\nAs [the runbook](https://example.com/runbook) says.\n")
    screens.type_into_terminal(f"'{tool}' md '{document}'")
    heading = wait_for(lambda: screens.find(lambda node: node.getRole() == pyatspi.ROLE_HEADING
                                            and node.name == "Plan"), "the Markdown pane's heading")
    screens.focus(heading.parent)
    screens.events()
    screens.focus_moves.clear()
    xdotool("key", "Tab")

    def link_focused():
        screens.events()
        return next((node for node in reversed(screens.focus_moves)
                     if node.getRole() == pyatspi.ROLE_LINK and _focused_now(node)), None)
    wait_for(link_focused, "Tab reaching the document's link")


def walk(velk):
    screens = Screens(velk, velk.home)
    home = Home(velk, screens)
    xdotool("windowactivate", "--sync", velk.window("^Terminal 1$"))
    home.terminal()
    for name, opens in TOP_BAR:
        control = screens.control(name)
        screens.focus(control)
        if opens:
            open_and_close(velk, control)
        home.escape_from(describe(control))
    open_markdown_link(screens, velk, f"{velk.home}/.local/share/Velk/bin/velk")
    home.escape_from("a link of the Markdown pane")


def main(app, fixtures, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    with WindowManager(), FakeYarrowService(fixtures) as yarrow:
        velk = VelkApp(app, settings={"welcome.shown": "true", "verticalTabs": "false"},
                       environment={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        os.makedirs(f"{velk.home}/.yarrow")
        with open(f"{velk.home}/.yarrow/auth.json", "w") as auth:
            json.dump({"token": "tok-esc", "api_base": yarrow.base_url}, auth)
        with velk:
            try:
                walk(velk)
            except Failure:
                if shutil.which("import"):
                    subprocess.run(["import", "-window", "root", os.path.join(out, "failure.png")])
                raise


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
