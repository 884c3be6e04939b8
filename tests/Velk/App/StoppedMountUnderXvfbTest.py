"""A tab whose folder is on a mount that stopped answering holds up neither typing, nor quitting, nor
the next launch, under openbox on the display and private session bus tests/run-under-dbus-xvfb made.

The mount is a FUSE file system whose server is stopped with SIGSTOP (stoppablemount.py), as a network
mount whose server went away: whatever asks about a path on it waits in the kernel. The terminal goes
into the mount's folder while it answers; once it is stopped, the prompt reports that folder again, and
a command typed in a new tab opened next must run all the same, as must one typed in a terminal opened
from the first tab's menu in the stopped folder. SIGTERM must then end velk-app at once, and a launch that
finds the folder among the tabs to reopen must open its window, keep that tab and run a command typed in
each tab. Prints how long each took.

Usage: unshare --mount --propagation private StoppedMountUnderXvfbTest.py VELK_APP
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402
from stoppablemount import StoppableMount, run_where_a_mount_can_be_made  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402

SETTINGS = {"welcome.shown": "true"}


def type_line(window, line):
    xdotool("windowactivate", "--sync", window)
    xdotool("type", "--delay", "10", line)
    xdotool("key", "--clearmodifiers", "Return")


def run_command(velk, window, marker, timeout=30.0):
    """Types a command that makes a file in the home folder, and waits for it; how long it took."""
    typed = time.monotonic()
    type_line(window, f"touch ~/{marker}")
    wait_for(lambda: os.path.exists(f"{velk.home}/{marker}"), f"the typed command running ({marker})", timeout)
    return time.monotonic() - typed


def find(node, predicate):
    """The first node under node (itself included) that matches, depth first; None when there is none."""
    try:
        if predicate(node):
            return node
        kids = [node.getChildAtIndex(index) for index in range(node.childCount)]
    except Exception:  # went away while it was read: the screen changed
        return None
    for kid in kids:
        if kid is not None and (found := find(kid, predicate)):
            return found
    return None


def open_here(velk, tab_title):
    """Chooses "New Terminal Here" in the menu of the tab with that title, found on the accessibility bus."""
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: find(desktop, lambda node: node.getRole() == pyatspi.ROLE_APPLICATION
                                and node.get_process_id() == velk.pid), "velk-app on the accessibility bus")
    app.set_cache_mask(Atspi.Cache.NONE)
    tab = wait_for(lambda: find(app, lambda node: node.getRole() == pyatspi.ROLE_PAGE_TAB
                                and (node.name or "").startswith(tab_title)), f"the tab {tab_title!r}")
    place = tab.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    windows = len(velk.windows())
    xdotool("mousemove", "--sync", str(place.x + place.width // 2), str(place.y + place.height // 2))
    xdotool("click", "3")
    wait_for(lambda: len(velk.windows()) > windows, "the tab's menu opening")
    item = wait_for(lambda: find(app, lambda node: node.getRole() == pyatspi.ROLE_MENU_ITEM
                                 and node.name == "New Terminal Here"), "the tab menu's New Terminal Here")
    item.queryAction().doAction(0)
    # Pressed from the accessibility bus, the item leaves its menu open, where it would take the typing.
    if len(velk.windows()) > windows:
        xdotool("key", "Escape")
    wait_for(lambda: len(velk.windows()) == windows, "the tab's menu closing")


def open_tabs(velk):
    try:
        with open(f"{velk.home}/.local/share/Velk/open-tabs.json") as tabs:
            return [tab["cwd"] for tab in json.load(tabs)["tabs"]]
    except (OSError, ValueError, KeyError):
        return []


def main(app):
    with WindowManager(), StoppableMount() as mount:
        with VelkApp(app, SETTINGS, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}) as velk:
            window = velk.window("^Terminal 1$")
            run_command(velk, window, "ready")
            type_line(window, f"cd {mount.folder}")
            wait_for(lambda: mount.folder in open_tabs(velk), "the tab's folder saved with the open tabs")
            mount.suspend()
            # The command runs in the folder; the prompt after it reports the folder once more.
            took = run_command(velk, window, "ran-in-the-folder")
            print(f"with the mount stopped, a command typed in its folder ran {took * 1000:.0f} ms later")
            # A new tab saves the open tabs, the stopped folder among them.
            xdotool("key", "--clearmodifiers", "ctrl+shift+t")
            window = velk.window("^Terminal 2$")
            took = run_command(velk, window, "ran-in-a-new-tab")
            print(f"a command typed in a new tab opened next ran {took * 1000:.0f} ms later")
            # A terminal opened in the stopped folder starts its shell elsewhere rather than wait for it.
            open_here(velk, "Terminal 1")
            window = velk.window("^Terminal 3$")
            took = run_command(velk, window, "ran-in-a-tab-opened-here")
            print(f"a command typed in a terminal opened in the stopped folder ran {took * 1000:.0f} ms later")
            velk.terminate(2.0)

        relaunch = VelkApp(app, SETTINGS)
        os.makedirs(f"{relaunch.home}/.local/share/Velk")
        with open(f"{relaunch.home}/.local/share/Velk/open-tabs.json", "w") as tabs:
            json.dump({"version": 1, "tabs": [{"cwd": relaunch.home}, {"cwd": mount.folder}]}, tabs)
        with relaunch as velk:
            started = time.monotonic()
            window = velk.window()
            took = run_command(velk, window, "ran-after-launch")
            print(f"a launch reopening a tab in the stopped folder ran a typed command "
                  f"{(time.monotonic() - started) * 1000:.0f} ms after it started ({took * 1000:.0f} ms after typing)")
            # The question about the folder gives up on its own time, which a fast launch runs ahead of. A
            # kernel that fails the look at once, rather than leave it waiting, gives the other word for it.
            given_up = [f"restore: a cwd that {how} {mount.folder}" for how in ("does not answer", "cannot be entered")]
            wait_for(lambda: any(line in velk.log_text() for line in given_up),
                     "the launch saying that a tab's folder does not answer")
            # The tab is kept, its shell started outside the folder.
            wait_for(lambda: len(open_tabs(velk)) == 2, "both tabs reopened and saved again")
            xdotool("key", "--clearmodifiers", "ctrl+Page_Down")
            took = run_command(velk, window, "ran-in-the-reopened-tab")
            print(f"a command typed in the reopened tab of the stopped folder ran {took * 1000:.0f} ms later")
            velk.terminate(2.0)
    print("PASS: a tab in a folder that does not answer holds up neither the window, nor the quit, nor the launch")


if __name__ == "__main__":
    run_where_a_mount_can_be_made(main, Failure)
