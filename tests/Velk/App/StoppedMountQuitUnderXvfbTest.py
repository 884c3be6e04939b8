"""Work left waiting on a mount that stopped answering does not hold up the quit, under openbox on the
display and private session bus tests/run-under-dbus-xvfb made.

The mount is a FUSE file system whose server is stopped with SIGSTOP (stoppablemount.py). Two kinds of
work go to wait there, each in a launch of its own: a pull-request lookup, for a worktree in the home
folder whose git folder is on the mount, and the load of the new-tab menu's recent repositories, one
of which is a folder on the mount. Once a thread of velk-app waits on the mount, SIGTERM must end
velk-app within 2 s, with status 0, having written its tabs. Prints how long each quit took.

Usage: unshare --mount --propagation private StoppedMountQuitUnderXvfbTest.py VELK_APP
"""
import glob
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402
from stoppablemount import StoppableMount, run_where_a_mount_can_be_made  # noqa: E402
from StoppedMountUnderXvfbTest import find  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, run_command, wait_for, xdotool  # noqa: E402

SETTINGS = {"welcome.shown": "true"}
QUIT_LIMIT = 2.0
MENU_BUTTON = "New Claude / Codex…"


def threads_waiting_on_fuse(pid):
    """How many threads of the process wait in the kernel for a FUSE server's answer (read from their
    kernel stacks, which root may read)."""
    waiting = 0
    for stack in glob.glob(f"/proc/{pid}/task/*/stack"):
        try:
            with open(stack) as frames:
                if "fuse_" in frames.read():
                    waiting += 1
        except OSError:  # the thread ended meanwhile
            pass
    return waiting


def open_new_tab_menu(velk):
    """Clicks the top bar's new-tab menu button, found on the accessibility bus, and closes the menu."""
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: find(desktop, lambda node: node.getRole() == pyatspi.ROLE_APPLICATION
                                and node.get_process_id() == velk.pid), "velk-app on the accessibility bus")
    app.set_cache_mask(Atspi.Cache.NONE)
    button = wait_for(lambda: find(app, lambda node: node.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                   and node.name == MENU_BUTTON), "the new-tab menu button")
    place = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    windows = len(velk.windows())
    xdotool("mousemove", "--sync", str(place.x + place.width // 2), str(place.y + place.height // 2))
    xdotool("click", "1")
    wait_for(lambda: len(velk.windows()) > windows, "the new-tab menu opening")
    xdotool("key", "Escape")
    wait_for(lambda: len(velk.windows()) == windows, "the new-tab menu closing")


def saved_tabs(velk):
    with open(f"{velk.home}/.local/share/Velk/open-tabs.json") as tabs:
        return [tab["cwd"] for tab in json.load(tabs)["tabs"]]


def quit_while_waiting(velk, what):
    wait_for(lambda: threads_waiting_on_fuse(velk.pid) > 0, f"{what} waiting on the stopped mount")
    velk.terminate(QUIT_LIMIT)
    if not saved_tabs(velk):
        raise Failure(f"the quit with {what} waiting wrote no tabs")


def main(app):
    with WindowManager(), StoppableMount() as mount:
        # A linked worktree whose repository is on the mount: the lookup reads its branch there.
        with VelkApp(app, SETTINGS) as velk:
            os.makedirs(f"{velk.home}/worktree")
            with open(f"{velk.home}/worktree/.git", "w") as link:
                link.write(f"gitdir: {mount.folder}/repo/.git/worktrees/worktree\n")
            window = velk.window("^Terminal 1$")
            run_command(velk, window, "true", "ready")
            mount.suspend()
            run_command(velk, window, "cd ~/worktree", "in-the-worktree")
            quit_while_waiting(velk, "a pull-request lookup")
            mount.resume()

        # A project of the coding agent's in a folder on the mount, named as the agent names it.
        relaunch = VelkApp(app, SETTINGS, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        os.makedirs(f"{relaunch.home}/.claude/projects/{mount.folder.replace('/', '-')}")
        with relaunch as velk:
            velk.window("^Terminal 1$")
            mount.suspend()
            open_new_tab_menu(velk)
            quit_while_waiting(velk, "the recent repositories' load")
            mount.resume()
    print("PASS: work waiting on a stopped mount does not hold up the quit")


if __name__ == "__main__":
    run_where_a_mount_can_be_made(main, Failure)
