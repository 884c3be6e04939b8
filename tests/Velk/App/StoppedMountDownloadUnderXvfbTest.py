"""A download holds up no window while a downloads folder is on a mount that stopped answering, under
openbox on the display and private session bus tests/run-under-dbus-xvfb made.

The mount is the FUSE file system of stoppablemount.py, stopped with SIGSTOP as a network mount whose
server went away. With the home's Downloads folder on it and Velk's own downloads folder
(XDG_DOWNLOAD_DIR) elsewhere, a file opened in the browser pane is saved in Velk's folder, and a command
typed right after runs within 0.5 s. With Velk's own folder on it, the download fails and a command typed
right after runs within 0.5 s too. Prints how long each took.

Usage: unshare --mount --propagation private StoppedMountDownloadUnderXvfbTest.py VELK_APP
"""
import http.server
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(__file__))
from StoppedMountFilesUnderXvfbTest import quick_command  # noqa: E402
from StoppedMountUnderXvfbTest import run_command, type_line  # noqa: E402
from stoppablemount import StoppableMount, run_where_a_mount_can_be_made  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, wait_for  # noqa: E402

SETTINGS = {"welcome.shown": "true"}
# The pane runs its page as it would for a user who is not root.
ENVIRONMENT = {"QTWEBENGINE_DISABLE_SANDBOX": "1"}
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


def download(app, mount, server, own_folder_on_mount):
    velk = VelkApp(app, SETTINGS, ENVIRONMENT)
    # The desktop's download folder, which the web engine falls back on, is on the mount.
    os.symlink(mount.folder, f"{velk.home}/Downloads")
    saved = mount.folder if own_folder_on_mount else f"{velk.home}/saved"
    if not own_folder_on_mount:
        os.makedirs(saved)
    velk.env["XDG_DOWNLOAD_DIR"] = saved
    with velk:
        window = velk.window("^Terminal 1$")
        run_command(velk, window, "ready")
        mount.suspend()
        asked = server.answered
        type_line(window, f"velk browse {server.url}")
        wait_for(lambda: server.answered > asked, "the pane asking for the file", 60.0)
        what = "the download into the stopped folder" if own_folder_on_mount else "the download"
        if not own_folder_on_mount:
            wait_for(lambda: os.path.exists(f"{saved}/report.txt"), "the file saved in Velk's downloads folder", 30.0)
            with open(f"{saved}/report.txt", "rb") as report:
                if report.read() != REPORT:
                    raise Failure("the saved file is not what the server sent")
        quick_command(velk, window, "g" if own_folder_on_mount else "f", what)
        velk.terminate(2.0)
    mount.resume()


def main(app):
    with AttachmentServer() as server:
        with WindowManager(), StoppableMount() as mount:
            download(app, mount, server, own_folder_on_mount=False)
        with WindowManager(), StoppableMount() as mount:
            download(app, mount, server, own_folder_on_mount=True)
    print("PASS: a download with a downloads folder on a mount that does not answer holds up no window")


if __name__ == "__main__":
    run_where_a_mount_can_be_made(main, Failure)
