"""What is typed into a new window reaches its shell, in velk-app under openbox with the accessibility
bus of a private D-Bus session on the display tests/run-under-xvfb made.

A window opened with Ctrl+Shift+N, or with File > New Window from the menu bar opened by the keyboard,
takes a command typed as soon as the window manager has given it the keyboard, without waiting for its
prompt: the whole line runs in its shell, and no key of it presses a button (a Space on "New Terminal"
would leave the line cut and one more terminal).

Usage: NewWindowKeysUnderOpenboxTest.py VELK_APP
"""
import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(__file__))
from AccessibilityUnderXvfbTest import Screens, shown_nodes  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402

# Each way to a new window, as the keys that open it from a terminal that has the keyboard.
WAYS = [
    ("Ctrl+Shift+N", ["ctrl+shift+n"]),
    # The menu bar opens on its first menu, File, whose first item is New Window.
    ("File > New Window", ["ctrl+shift+m", "Down", "Return"]),
]


def active_window():
    # Between two windows there may be none.
    return subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip()


def tab_count(screens):
    def count():
        try:
            return [sum(1 for window in screens.windows() for node in shown_nodes(window)
                        if node.getRole() == pyatspi.ROLE_PAGE_TAB)]
        except Exception:  # a node went away while the tree was read
            return None
    return wait_for(count, "a reading of the tabs while they hold still")[0]


def open_and_type(velk, screens, way, keys, index):
    # Titled windows only: a menu has no title.
    before = set(velk.windows(".+"))
    xdotool("windowactivate", "--sync", velk.window("^Terminal 1$"))
    for key in keys:
        shown = len(velk.windows())
        xdotool("key", "--clearmodifiers", key)
        if key == "ctrl+shift+m":
            wait_for(lambda: len(velk.windows()) > shown, "the File menu opening")
    window = wait_for(lambda: next(iter(set(velk.windows(".+")) - before), None), f"{way} opening a window")
    wait_for(lambda: active_window() == window, f"the window {way} opened getting the keyboard")
    marker = os.path.join(velk.home, f"typed-{index}")
    xdotool("type", "--delay", "10", f"echo second {index} > {marker}")
    xdotool("key", "Return")
    wait_for(lambda: os.path.exists(marker) and open(marker).read() == f"second {index}\n",
             f"the line typed into the window {way} opened running in its shell")
    windows = len(velk.windows())
    tabs = tab_count(screens)
    if tabs != windows:
        raise Failure(f"after {way} and a typed line, {windows} windows show {tabs} tabs: a key opened a terminal")
    print(f"PASS: {way}: the line typed into the new window ran whole in its shell, and opened nothing")


def main(app):
    with WindowManager(), VelkApp(app, settings={"welcome.shown": "true", "verticalTabs": "false"},
                                  environment={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}) as velk:
        screens = Screens(velk, velk.home)
        for index, (way, keys) in enumerate(WAYS):
            open_and_type(velk, screens, way, keys, index)


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
