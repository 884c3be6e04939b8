"""A new window takes what is typed into it without pressing anything, in velk-app under openbox with
the accessibility bus of a private D-Bus session on the display tests/run-under-xvfb made.

A window opened with Ctrl+Shift+N, or with File > New Window from the menu bar opened by the keyboard,
has no tab and shows the triage view, which has the keyboard once the window manager has given the
window the keyboard. A command typed there presses nothing: no terminal opens (a Space on the view's
"New Terminal" button would open one and run the rest of the line in it) and nothing runs. Ctrl+Shift+T
then starts a terminal in that window, and a line typed next runs in its shell.

Usage: NewWindowKeysUnderOpenboxTest.py VELK_APP
"""
import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(__file__))
from AccessibilityUnderXvfbTest import Screens, describe, shown_nodes  # noqa: E402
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


def title(window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()


def frame_of(node):
    while node.parent is not None and node.parent.getRole() != pyatspi.ROLE_APPLICATION:
        node = node.parent
    return node


def keyboard_on(screens, wanted, frame_name, what):
    """Waits until the node the keyboard is on satisfies `wanted`, inside the window titled
    `frame_name`; fails saying where the keyboard is instead."""
    def there():
        try:
            node = screens.focused()
            return node if node is not None and wanted(node) and frame_of(node).name == frame_name else None
        except Exception:  # a node went away while it was read
            return None
    try:
        return wait_for(there, what, timeout=20)
    except Failure:
        node = screens.focused()
        raise Failure(f"{what}: the keyboard is on {describe(node) + ' in ' + frame_of(node).name if node else 'nothing'}")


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
    wait_for(lambda: title(window) == "Velk", f"the window {way} opened showing the triage view without a tab")
    wait_for(lambda: active_window() == window, f"the window {way} opened getting the keyboard")
    keyboard_on(screens, lambda node: node.name == "No terminals", "Velk",
                f"the keyboard on the triage view of the window {way} opened")

    lost = os.path.join(velk.home, f"lost-{index}")
    xdotool("type", "--delay", "10", f"echo second > {lost}")
    xdotool("key", "Return")
    xdotool("key", "--clearmodifiers", "ctrl+shift+t")
    wait_for(lambda: title(window).startswith("Terminal "), f"Ctrl+Shift+T starting a terminal in the window {way} opened")
    keyboard_on(screens, lambda node: node.getRole() == pyatspi.ROLE_TERMINAL, title(window),
                f"the keyboard on the terminal Ctrl+Shift+T started in the window {way} opened")
    marker = os.path.join(velk.home, f"typed-{index}")
    xdotool("type", "--delay", "10", f"echo second {index} > {marker}")
    xdotool("key", "Return")
    wait_for(lambda: os.path.exists(marker) and open(marker).read() == f"second {index}\n",
             f"the line typed into the terminal of the window {way} opened running in its shell")

    # Every key typed before Ctrl+Shift+T has been handled by now, in order.
    if os.path.exists(lost):
        raise Failure(f"the line typed on the triage view of the window {way} opened ran in a shell")
    windows = len(velk.windows())
    tabs = tab_count(screens)
    if tabs != windows:
        raise Failure(f"after {way} and a typed line, {windows} windows show {tabs} tabs: a key opened a terminal")
    print(f"PASS: {way}: the new window's triage view took the keys and pressed nothing; "
          "its terminal took the next line")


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
