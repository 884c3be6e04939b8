"""Tabs reopened in folders on mounts that do not answer cost the window nothing and lose no record, and a
shell holding a file on such a mount holds up no quit, under openbox on the display and private session
bus tests/run-under-dbus-xvfb made.

The mounts are the FUSE file system of stoppablemount.py: stopped with SIGSTOP, as a network mount whose
server went away, or killed, as one whose server died ("transport endpoint is not connected").

- Three, then eight, tabs in folders of a mount that stops while they are open, and as many reopened
  while it is stopped: the window shows and takes the reopened tabs before their folders are given up on
  (the launch waits for no folder), a command typed once every tab's shell has started, and one
  typed right after a `cd` in the first tab (whose prompt saves the tabs), run within PROMPT seconds of
  their Return (more on a machine with more runnable tasks than cores). The quit
  ends within 3 s, and the tabs file still holds every folder of the mount.
- A shell that reports, one after another, eight folders of a stopped mount the window has not asked
  about yet (what a `cd` there tells it at the prompt): a command typed right after runs within PROMPT
  seconds of its Return, and the tab's record follows the folder it is in.
- Tabs reopened at the root of a stopped mount and in a folder of a mount whose server died start their
  shells (a command typed in each runs) and keep their folders in the tabs file.
- A shell that opened a file on the mount before it stopped does not hold the quit: SIGTERM ends
  velk-app within 3 s.

Prints how long each command and each quit took.

Usage: unshare --mount --propagation private StoppedMountTabsUnderXvfbTest.py VELK_APP
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from StoppedMountUnderXvfbTest import open_tabs, run_command, type_line  # noqa: E402
from stoppablemount import StoppableMount, run_where_a_mount_can_be_made  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, allowed_time, wait_for, xdotool  # noqa: E402

SETTINGS = {"welcome.shown": "true"}
# What a command typed in a window that answers takes, from its Return to its running, at most: a folder
# question that waits its whole time holds the GUI thread 0.5 s.
PROMPT = 0.5
QUIT = 3.0
# What velk-app logs as its first window takes the reopened tabs, and as it gives up on a reopened tab's folder.
WINDOW_TOOK_THE_TABS = "welcome tab not opened"
GIVEN_UP = "restore: a cwd that does not answer"


def reopening(app, folders):
    """A velk-app whose tabs file lists `folders`, to be started with `with`."""
    velk = VelkApp(app, SETTINGS)
    os.makedirs(f"{velk.home}/.local/share/Velk")
    with open(f"{velk.home}/.local/share/Velk/open-tabs.json", "w") as tabs:
        json.dump({"version": 1, "tabs": [{"cwd": folder} for folder in folders]}, tabs)
    return velk


def shells(velk):
    """How many shells velk-app started (one per terminal) are running."""
    count = 0
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                name, fields = stat.read().split(" (", 1)[1].rsplit(") ", 1)
        except (OSError, ValueError):
            continue
        if name == "bash" and int(fields.split()[1]) == velk.pid:
            count += 1
    return count


def answering(velk, window, marker, what):
    """A command typed at once must run within PROMPT seconds of its Return: the window took the keys as
    they came. (Keys held up by a window that does not answer are taken once it does, all at once.)"""
    xdotool("windowactivate", "--sync", window)
    xdotool("type", "--delay", "10", f"touch ~/{marker}")
    typed = time.monotonic()
    xdotool("key", "--clearmodifiers", "Return")
    wait_for(lambda: os.path.exists(f"{velk.home}/{marker}"), f"the typed command running ({marker})")
    took = time.monotonic() - typed
    allowed = allowed_time(PROMPT)
    print(f"{what}: a command typed at once ran {took * 1000:.0f} ms after its Return (allowed {allowed * 1000:.0f} ms)")
    if took >= allowed:
        raise Failure(f"{what}: a command typed at once took {took:.2f} s to run")


def terminate(velk):
    velk.terminate(QUIT)
    return open_tabs(velk)


def cd_in_the_first_tab(velk, window, what):
    """The prompt after the `cd` saves the tabs; what is typed right after it must not wait for that."""
    type_line(window, "cd /tmp")
    answering(velk, window, "after-the-cd", f"{what}, at a cd")
    wait_for(lambda: open_tabs(velk)[:1] == ["/tmp"], "the tabs file following the cd")


def tab_folders(mount, count):
    return [mount.point] + [f"{mount.folder}/tab-{number}" for number in range(2, count + 1)]


def shown_before_the_folders_were_given_up(velk, what):
    """The window took the reopened tabs before the questions about their folders could have run out of
    time: velk-app's log says so in that order. A launch that waits for the folders before it shows its
    window gives them up first."""
    def first(lines, text):
        return next((number for number, line in enumerate(lines) if text in line), None)

    def log_once_given_up():
        with open(velk.log_path) as log:
            lines = log.read().splitlines()
        return lines if first(lines, GIVEN_UP) is not None else None

    lines = wait_for(log_once_given_up, "the reopened tabs' folders given up on")
    shown = first(lines, WINDOW_TOOK_THE_TABS)
    if shown is None or shown > first(lines, GIVEN_UP):
        raise Failure(f"{what}: the launch waited for the folders before its window took the tabs:\n"
                      + "\n".join(lines))


def stopped_at_launch(app, mount, count):
    """Reopened while the mount is stopped: the window shows its tabs before the mount is given up on."""
    folders = tab_folders(mount, count)
    what = f"{count} tabs reopened on a stopped mount"
    started = time.monotonic()
    with reopening(app, ["/"] + folders) as velk:
        window = velk.window()
        print(f"{what}: the window showed {(time.monotonic() - started) * 1000:.0f} ms after the start")
        shown_before_the_folders_were_given_up(velk, what)
        # Once every tab's shell has started, the questions left waiting on the mount hold nothing.
        wait_for(lambda: shells(velk) == count + 1, "every reopened tab's shell running")
        answering(velk, window, "after-launch", f"{what}, after launch")
        cd_in_the_first_tab(velk, window, what)
        saved = terminate(velk)
    if saved != ["/tmp"] + folders:
        raise Failure(f"{what}: the tabs were saved as {saved}")


def stopped_while_open(app, mount, count):
    """Open in the mount's folders when it stops: saving the tabs asks each folder again."""
    folders = [f"{mount.folder}/tab-{number}" for number in range(1, count + 1)]
    what = f"{count} tabs open on a mount that stopped"
    with reopening(app, ["/"] + folders) as velk:
        window = velk.window()
        wait_for(lambda: shells(velk) == count + 1 and open_tabs(velk) == ["/"] + folders, "every tab open and saved")
        mount.suspend()
        cd_in_the_first_tab(velk, window, what)
        saved = terminate(velk)
    mount.resume()
    if saved != ["/tmp"] + folders:
        raise Failure(f"{what}: the tabs were saved as {saved}")


def reported_in_fresh_folders(app, mount):
    """Each report asks where its folder really leads (the name its tab's look is saved under), which
    waits on the stopped mount: eight such questions must not each hold the window."""
    what = "eight fresh folders of a stopped mount reported"
    with reopening(app, ["/tmp"]) as velk:
        window = velk.window()
        wait_for(lambda: shells(velk) == 1, "the tab's shell running")
        type_line(window, f"for n in 1 2 3 4 5 6 7 8; do printf '\\033]7;file://localhost%s\\007' "
                          f"{mount.folder}/fresh-$n; done")
        answering(velk, window, "after-the-reports", what)
        saved = terminate(velk)
    if saved != ["/tmp"]:
        raise Failure(f"{what}: the tabs were saved as {saved}")


def unanswering_tabs(app, stopped, dead):
    folders = [stopped.point, dead.folder]
    with reopening(app, [os.getcwd()] + folders) as velk:
        window = velk.window()
        wait_for(lambda: shells(velk) == 3, "every reopened tab's shell running")
        run_command(velk, window, "in-the-first-tab")
        for place in ("stopped-root", "dead-folder"):
            xdotool("key", "--clearmodifiers", "ctrl+Page_Down")
            run_command(velk, window, f"in-the-tab-of-the-{place}")
        saved = terminate(velk)
    print(f"tabs reopened at a stopped mount's root and in a dead mount's folder were saved as {saved}")
    if saved[1:] != folders:
        raise Failure(f"the tabs of {folders} were saved as {saved}")


def file_held_at_quit(app, mount):
    with VelkApp(app, SETTINGS) as velk:
        window = velk.window("^Terminal 1$")
        type_line(window, f"exec 3<'{mount.file}'")
        run_command(velk, window, "holding-the-file")
        mount.suspend()
        terminate(velk)


def main(app):
    with WindowManager():
        with StoppableMount() as mount:
            for count in (3, 8):
                stopped_while_open(app, mount, count)
        with StoppableMount() as mount:
            mount.suspend()
            for count in (3, 8):
                stopped_at_launch(app, mount, count)
            reported_in_fresh_folders(app, mount)
        with StoppableMount() as stopped, StoppableMount() as dead:
            stopped.suspend()
            dead.kill()
            unanswering_tabs(app, stopped, dead)
        with StoppableMount() as mount:
            file_held_at_quit(app, mount)
    print("PASS: tabs on mounts that do not answer keep the window answering and their records, and a file "
          "held there holds up no quit")


if __name__ == "__main__":
    run_where_a_mount_can_be_made(main, Failure)
