"""Files on a mount that stopped answering hold up no window, under openbox on the display and private
session bus tests/run-under-dbus-xvfb made.

The mount is the FUSE file system of stoppablemount.py, stopped with SIGSTOP as a network mount whose
server went away. With it stopped: `velk md` and `velk diagram` of a file on it answer, their panes say
the file does not answer, and a command typed right after runs within 0.5 s (longer on a busy
machine); so does one typed after New Note from Selection with the documents folder on the mount, and
one typed in the mount's folder right after the prompt came back there. A launch that finds the
mount's folder among the tabs to reopen keeps that folder in the tabs file, although its shell started
elsewhere. Prints how long each took.

Usage: unshare --mount --propagation private StoppedMountFilesUnderXvfbTest.py VELK_APP
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import pyatspi  # noqa: E402
from gi.repository import Atspi  # noqa: E402
from StoppedMountUnderXvfbTest import find, open_tabs, run_command, type_line  # noqa: E402
from stoppablemount import StoppableMount, run_where_a_mount_can_be_made  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, allowed_time, drag_select, wait_for, xdotool  # noqa: E402

SETTINGS = {"welcome.shown": "true"}
# The diagram pane runs its page as it would for a user who is not root.
ACCESSIBLE = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QTWEBENGINE_DISABLE_SANDBOX": "1"}
# What a command typed in a window that answers takes, from the first key to its running, at most.
PROMPT = 0.5


def quick_command(velk, window, marker, what):
    """A short command typed at once must run within the allowed time, measured from its first key."""
    took = run_command(velk, window, marker)
    allowed = allowed_time(PROMPT)
    print(f"{what}: a command typed right after ran {took * 1000:.0f} ms later (allowed {allowed * 1000:.0f} ms)")
    if took >= allowed:
        raise Failure(f"{what}: a command typed right after took {took:.2f} s to run")


def accessible_app(velk):
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: find(desktop, lambda node: node.getRole() == pyatspi.ROLE_APPLICATION
                                and node.get_process_id() == velk.pid), "velk-app on the accessibility bus")
    app.set_cache_mask(Atspi.Cache.NONE)
    return app


def shows_text(app, text, what):
    wait_for(lambda: find(app, lambda node: text in (node.name or "")), what, 30.0)


def terminal_extents(app, title):
    """Where the terminal view with that title is on the screen."""
    view = wait_for(lambda: find(app, lambda node: node.name == title
                                 and node.getRole() not in (pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_FRAME,
                                                            pyatspi.ROLE_LABEL, pyatspi.ROLE_PUSH_BUTTON)
                                 and node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width > 200),
                    f"the terminal view {title!r}")
    return view.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def stopped_files(app, mount):
    velk = VelkApp(app, SETTINGS, ACCESSIBLE)
    # The documents folder, where notes go, is on the mount.
    with open(f"{velk.home}/.config/user-dirs.dirs", "w") as dirs:
        dirs.write(f'XDG_DOCUMENTS_DIR="{mount.folder}"\n')
    with velk:
        window = velk.window("^Terminal 1$")
        run_command(velk, window, "ready")
        tree = accessible_app(velk)
        # The diagram pane's web engine starts with its first diagram, which on a busy machine alone can
        # take longer than PROMPT: start it with a diagram of a local file, so that what is measured
        # below is what the stopped mount costs.
        with open(f"{velk.home}/local.mmd", "w") as local:
            local.write("graph TD\n  A --> B\n")
        type_line(window, "velk diagram ~/local.mmd; touch ~/local-drawn")
        wait_for(lambda: os.path.exists(f"{velk.home}/local-drawn"), "velk diagram of a local file answering", 30.0)
        type_line(window, f"cd {mount.folder}")
        wait_for(lambda: mount.folder in open_tabs(velk), "the tab's folder saved with the open tabs")
        mount.suspend()

        # The prompt that comes back in the folder asks about it; the command typed next must not wait.
        run_command(velk, window, "a")
        quick_command(velk, window, "b", "the prompt back in the stopped folder")
        # Twice: a script that bash starts looks at the folder it names as the one it was in before.
        type_line(window, "cd; cd")
        run_command(velk, window, "home-again")

        type_line(window, f"velk md {mount.folder}/README.md; touch ~/md-answered")
        wait_for(lambda: os.path.exists(f"{velk.home}/md-answered"), "velk md answering", 30.0)
        quick_command(velk, window, "c", "velk md of a file on the stopped mount")
        shows_text(tree, "Couldn't read file: The file does not answer.", "the Markdown pane saying the file does not answer")

        type_line(window, f"velk diagram {mount.folder}/flow.mmd; touch ~/diagram-answered")
        wait_for(lambda: os.path.exists(f"{velk.home}/diagram-answered"), "velk diagram answering", 30.0)
        quick_command(velk, window, "d", "velk diagram of a file on the stopped mount")
        shows_text(tree, "The file does not answer.", "the diagram pane saying the file does not answer")
        type_line(window, "velk diagram --close; clear; echo noted")
        run_command(velk, window, "closed")

        # The word on the terminal's first row, selected, becomes a note.
        place = terminal_extents(tree, "Terminal 1")
        drag_select(place.x + 4, place.x + 40, place.y + 12)
        xdotool("key", "--clearmodifiers", "ctrl+shift+alt+n")
        wait_for(lambda: "addToNotes: the notes folder does not answer" in open(velk.log_path).read(),
                 "New Note saying that the notes folder does not answer", 30.0)
        quick_command(velk, window, "e", "New Note from Selection into the stopped documents folder")
        velk.terminate(2.0)


def relaunch_keeps_folder(app, mount):
    relaunch = VelkApp(app, SETTINGS)
    os.makedirs(f"{relaunch.home}/.local/share/Velk")
    with open(f"{relaunch.home}/.local/share/Velk/open-tabs.json", "w") as tabs:
        json.dump({"version": 1, "tabs": [{"cwd": relaunch.home}, {"cwd": mount.folder}]}, tabs)
    with relaunch as velk:
        window = velk.window()
        run_command(velk, window, "ran-after-launch")
        # The reopened tab's shell runs outside its folder and reports where it is at every prompt.
        xdotool("key", "--clearmodifiers", "ctrl+Page_Down")
        run_command(velk, window, "ran-in-the-reopened-tab")
        run_command(velk, window, "ran-in-the-reopened-tab-again")
        velk.terminate(2.0)
        saved = open_tabs(velk)
    print(f"after a launch with the folder stopped, the tabs file holds {saved}")
    if mount.folder not in saved:
        raise Failure(f"the tab of the stopped folder {mount.folder} was saved as {saved}")


def main(app):
    with WindowManager(), StoppableMount() as mount:
        stopped_files(app, mount)
    with WindowManager(), StoppableMount() as mount:
        mount.suspend()
        relaunch_keeps_folder(app, mount)
    print("PASS: files on a mount that does not answer hold up no window, and its tab keeps its folder")


if __name__ == "__main__":
    run_where_a_mount_can_be_made(main, Failure)
