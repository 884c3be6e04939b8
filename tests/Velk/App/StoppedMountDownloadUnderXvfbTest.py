"""A download holds up no window while a downloads folder is on a mount that stopped answering, under
openbox on the display and private session bus tests/run-under-dbus-xvfb made.

The mount is the FUSE file system of stoppablemount.py, stopped with SIGSTOP as a network mount whose
server went away. With the home's Downloads folder on it and the user's downloads folder
(XDG_DOWNLOAD_DIR) elsewhere, a file opened in the browser pane is saved in that folder, and a command
typed right after runs within 0.5 s. With the downloads folder on it, a first download lands there while
it answers; once it stopped, two more leave the window answering (a command typed next runs), wait in
Velk's own folder while the downloads popover says so, and both arrive once the mount answers again. With
the mount gone, a download stays in Velk's own folder and the popover names the gone mount.

Usage: unshare --mount --propagation private StoppedMountDownloadUnderXvfbTest.py VELK_APP
"""
import http.server
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(__file__))
import pyatspi  # noqa: E402
from StoppedMountFilesUnderXvfbTest import accessible_app, quick_command  # noqa: E402
from StoppedMountUnderXvfbTest import find, run_command, type_line  # noqa: E402
from stoppablemount import StoppableMount, run_where_a_mount_can_be_made  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, wait_for  # noqa: E402

SETTINGS = {"welcome.shown": "true"}
# The pane runs its page as it would for a user who is not root.
ENVIRONMENT = {"QTWEBENGINE_DISABLE_SANDBOX": "1", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
REPORT = b"the report\n"


class AttachmentServer:
    """An HTTP server on 127.0.0.1 whose every address answers with a file to save; counts what it answered."""

    def __enter__(self):
        served = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Disposition", 'attachment; filename="report.txt"')
                self.send_header("Content-Length", str(len(REPORT)))
                self.end_headers()
                self.wfile.write(REPORT)
                served.answered += 1

            def log_message(self, *arguments):
                pass

        self.answered = 0
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/report.txt"
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()
        return False


def read(path):
    with open(path, "rb") as saved:
        return saved.read()


def download_elsewhere(app, mount, server):
    """The home's Downloads folder is on the stopped mount, the user's downloads folder is not."""
    velk = VelkApp(app, SETTINGS, ENVIRONMENT)
    # The desktop's download folder, which the web engine falls back on, is on the mount.
    os.symlink(mount.folder, f"{velk.home}/Downloads")
    saved = f"{velk.home}/saved"
    os.makedirs(saved)
    velk.env["XDG_DOWNLOAD_DIR"] = saved
    with velk:
        window = velk.window("^Terminal 1$")
        run_command(velk, window, "ready")
        mount.suspend()
        asked = server.answered
        type_line(window, f"velk browse {server.url}")
        wait_for(lambda: server.answered > asked, "the pane asking for the file", 60.0)
        wait_for(lambda: os.path.exists(f"{saved}/report.txt"), "the file saved in the downloads folder", 30.0)
        if read(f"{saved}/report.txt") != REPORT:
            raise Failure("the saved file is not what the server sent")
        quick_command(velk, window, "f", "the download")
        velk.terminate(2.0)
    mount.resume()


def popover_says(velk, said):
    """Opens the downloads popover and waits until one of its rows says that."""
    app_node = accessible_app(velk)
    button = wait_for(lambda: find(app_node, lambda node: node.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                   and node.name == "Downloads"), "the downloads button")
    button.queryAction().doAction(0)
    wait_for(lambda: find(app_node, lambda node: said in (node.name or "")), f"the popover saying {said!r}", 30.0)
    print(f"the popover says: {said}")


def download_after_the_folder_stopped(app, mount, server):
    """The downloads folder is on the mount: it answers for a first download, then stops for two more,
    which wait in Velk's own folder and both arrive once it answers again, under names of their own."""
    velk = VelkApp(app, SETTINGS, ENVIRONMENT)
    velk.env["XDG_DOWNLOAD_DIR"] = mount.folder
    kept = f"{velk.home}/.local/share/Velk/Downloads"
    with velk:
        window = velk.window("^Terminal 1$")
        run_command(velk, window, "ready")
        type_line(window, f"velk browse {server.url}")
        wait_for(lambda: os.path.exists(f"{mount.folder}/report.txt"), "the first file in the downloads folder", 60.0)
        if read(f"{mount.folder}/report.txt") != REPORT:
            raise Failure("the first file is not what the server sent")

        mount.suspend()
        for second, name in enumerate(("report.txt", "report-2.txt")):
            asked = server.answered
            # The page again, through an address of its own: the same one would not load anew.
            type_line(window, f"velk browse {server.url}?{second}")
            wait_for(lambda: server.answered > asked, "the pane asking for the file again", 60.0)
            # The window answers: a command typed next runs.
            run_command(velk, window, f"g{second}")
            wait_for(lambda: os.path.exists(f"{kept}/{name}"), f"{name} written in Velk's own folder", 30.0)
        popover_says(velk, f"The Downloads folder does not answer. Kept in {kept} until it does.")

        mount.resume()
        for name in ("report-2.txt", "report-3.txt"):
            wait_for(lambda: os.path.exists(f"{mount.folder}/{name}"), f"{name} in the downloads folder", 30.0)
            if read(f"{mount.folder}/{name}") != REPORT:
                raise Failure(f"{name} is not what the server sent")
        if read(f"{mount.folder}/report.txt") != REPORT:
            raise Failure("the first file was replaced")
        wait_for(lambda: not os.listdir(kept), "Velk's own folder emptied", 30.0)
        print("both downloads made while the folder did not answer arrived once it did")
        velk.terminate(2.0)


def download_after_the_mount_went(app, mount, server):
    """The downloads folder's mount is gone (its server died): the file stays in Velk's own folder, and
    the popover says why."""
    velk = VelkApp(app, SETTINGS, ENVIRONMENT)
    velk.env["XDG_DOWNLOAD_DIR"] = mount.folder
    kept = f"{velk.home}/.local/share/Velk/Downloads"
    with velk:
        window = velk.window("^Terminal 1$")
        run_command(velk, window, "ready")
        mount.kill()
        type_line(window, f"velk browse {server.url}")
        wait_for(lambda: os.path.exists(f"{kept}/report.txt"), "the file kept in Velk's own folder", 60.0)
        popover_says(velk, f"The file could not be moved to the Downloads folder: its mount is gone. Kept in {kept}.")
        velk.terminate(2.0)


def main(app):
    # One openbox for every case: one started right after another ended may find the root window still
    # naming the old one and be taken for managing before it does.
    with AttachmentServer() as server, WindowManager():
        with StoppableMount() as mount:
            download_elsewhere(app, mount, server)
        with StoppableMount() as mount:
            download_after_the_folder_stopped(app, mount, server)
        with StoppableMount() as mount:
            download_after_the_mount_went(app, mount, server)
    print("PASS: a download with a downloads folder on a mount that does not answer holds up no window")


if __name__ == "__main__":
    run_where_a_mount_can_be_made(main, Failure)
