"""The Tab stops of a browser tab showing a page, in velk-app under openbox, read over the accessibility
bus of a private D-Bus session on the display tests/run-under-xvfb made; the page comes from an HTTP
server of the test's own on 127.0.0.1.

Tab goes round the window from the tab's address field, through the page and back: every stop says
what it is, the page by its tab's name.

Usage: BrowserTabStopsUnderOpenboxTest.py VELK_APP
"""
import functools
import http.server
import os
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(__file__))
from AccessibilityUnderXvfbTest import Screens  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402

PAGE = ("<html><head><title>Release notes</title></head><body><h1>Release notes</h1>"
        "<p>Read <a href='#more'>more</a>.</p></body></html>")


class Site:
    """One page served on 127.0.0.1 while the block runs."""

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="velk-site-")
        with open(os.path.join(self.folder.name, "index.html"), "w") as page:
            page.write(PAGE)

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *arguments):
                pass
        handler = functools.partial(Quiet, directory=self.folder.name)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/index.html"
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()
        self.folder.cleanup()
        return False


def main(app):
    environment = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
    with Site() as site, WindowManager(), VelkApp(app, settings={"welcome.shown": "true", "verticalTabs": "false"},
                                                  environment=environment) as velk:
        screens = Screens(velk, velk.home)
        xdotool("windowactivate", "--sync", velk.window("^Terminal 1$"))
        xdotool("key", "--clearmodifiers", "ctrl+shift+b")
        screens.focus(screens.control("Search or enter address"))
        xdotool("type", "--delay", "10", site.url)
        xdotool("key", "Return")
        screens.control("Release notes")
        field = screens.control("Search or enter address")
        screens.focus(field)
        stops = screens.tab_round("a browser tab showing a page", 16)
        named = [stop for stop in stops if stop.startswith("[") and "'Release notes'" in stop]
        if not any(not stop.startswith("[page tab]") for stop in named):
            raise Failure(f"Tab never stops on the page by its name; it stops at {stops}")
        print(f"PASS: every Tab stop of a browser tab has a name, the page its tab's: {stops}")


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
