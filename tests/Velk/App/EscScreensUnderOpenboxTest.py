"""Esc that nothing used gives the keyboard to the terminal shown, or, where none is shown, to the screen
itself, in velk-app under openbox with the accessibility bus of a private D-Bus session on the display
tests/run-under-xvfb made, in a temporary home logged in to a fake Yarrow service, with pages from an
HTTP server of the test's own on 127.0.0.1.

On the welcome tab, the Updates screen, the Changes board and a new window's triage screen, Esc from
the control the keyboard is on leaves it on the screen, and a line typed next presses nothing: the
tour stays on its step, nothing is asked of the service, no popover or terminal opens. Inside a page,
Esc leaves the page: in a terminal's browser pane the next line runs in the terminal, in a browser tab
the keyboard rests on the tab's surface; the page's field gets none of the line and Return never
follows the link the keyboard was on. A page whose own handler takes Esc keeps the keyboard.

Usage: EscScreensUnderOpenboxTest.py VELK_APP YARROW_FIXTURES
"""
import http.server
import json
import os
import re
import sys
import threading

import pyatspi

sys.path.insert(0, os.path.dirname(__file__))
from AccessibilityUnderXvfbTest import CONTROLS, Screens, _focused_now, describe, shown_nodes  # noqa: E402
from FakeYarrowService import FakeYarrowService  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402

LINE = "ls -l"
PAGE = b"""<html><head><title>Esc page</title></head><body>
<input id="field" style="position:fixed;left:10px;top:10px;width:240px;height:28px"
       onmousedown="fetch('/down-field')" oninput="fetch('/typed?v=' + encodeURIComponent(this.value))">
<a id="link" href="/file.bin" style="position:fixed;left:10px;top:60px" onfocus="fetch('/focus-link')">file</a>
<input id="keeps" style="position:fixed;left:10px;top:110px;width:240px;height:28px"
       onmousedown="fetch('/down-keeps')"
       onkeydown="if (event.key === 'Escape') { event.preventDefault(); fetch('/esc-used'); }"
       oninput="fetch('/kept?v=' + encodeURIComponent(this.value))">
<script>fetch('/loaded')</script>
</body></html>"""


class Site:
    """The page and the file its link downloads, served on 127.0.0.1; every path asked is recorded."""

    def __enter__(self):
        paths = self.paths = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                paths.append(self.path)
                if self.path == "/file.bin":
                    body, kind = b"a file", "application/octet-stream"
                elif self.path == "/":
                    body, kind = PAGE, "text/html; charset=utf-8"
                else:
                    body, kind = b"", "text/plain"
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *arguments):
                pass
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()
        return False

    def asked(self, path):
        return self.paths.count(path)

    def typed(self):
        return [path for path in self.paths if path.startswith("/typed")]


class Walk:
    def __init__(self, velk, screens, yarrow, site):
        self.velk = velk
        self.screens = screens
        self.yarrow = yarrow
        self.site = site

    def focused(self):
        """The shown nodes that say they have the keyboard: besides the one that has it, a page's document
        keeps saying so after the keyboard left its view."""
        return [node for window in self.screens.windows() for node in shown_nodes(window)
                if node.getState().contains(pyatspi.STATE_FOCUSED)]

    def keyboard_on(self, wanted, what):
        def there():
            try:
                return next((node for node in self.focused() if wanted(node)), None)
            except Exception:  # a node went away while it was read
                return None
        try:
            return wait_for(there, what, timeout=20)
        except Failure:
            raise Failure(f"{what}: the keyboard is on {[describe(node) for node in self.focused()] or 'nothing'}")

    def on_screen(self, name):
        """The keyboard rests on the screen of that name, which is no control a key would press."""
        return self.keyboard_on(lambda node: node.name == name and node.getRole() not in CONTROLS,
                                f"the keyboard on the screen {name!r}")

    def tabs(self):
        """How many tabs the windows show, read while they hold still."""
        def read():
            try:
                return [sum(1 for window in self.screens.windows() for node in shown_nodes(window)
                            if node.getRole() == pyatspi.ROLE_PAGE_TAB)]
            except Exception:  # a node went away while the tree was read
                return None
        return wait_for(read, "a reading of the tabs")[0]

    def type_and_press_nothing(self, screen):
        """Types a line on the screen that has the keyboard, then Shift+Tab as the last key: once it has
        moved the keyboard to a control every key before it was handled, and none may have pressed anything."""
        tabs = self.tabs()
        windows = len(self.velk.windows())
        changes = [request for request in self.yarrow.requests if request[0] != "GET"]
        marker = os.path.join(self.velk.home, "typed-on-a-screen")
        xdotool("type", "--delay", "10", f"{LINE}; touch {marker}")
        xdotool("key", "Return")
        xdotool("key", "shift+Tab")
        self.keyboard_on(lambda node: node.name != screen and node.getRole() in CONTROLS,
                         f"Shift+Tab after the line typed on {screen!r}")
        if len(self.velk.windows()) != windows:
            raise Failure(f"the line typed on {screen!r} opened a window")
        after_changes = [request for request in self.yarrow.requests if request[0] != "GET"]
        if after_changes != changes:
            raise Failure(f"the line typed on {screen!r} asked the service {after_changes[len(changes):]}")
        if self.tabs() != tabs:
            raise Failure(f"the line typed on {screen!r} opened or closed a tab")
        if os.path.exists(marker):
            raise Failure(f"the line typed on {screen!r} ran in a terminal")
        print(f"PASS: Esc on {screen!r} leaves the keyboard on the screen, and a typed line presses nothing")

    def welcome(self):
        step = self.screens.node(re.compile(r"Step 1 of \d+"))
        self.keyboard_on(lambda node: node.name == "Continue", "the tour's Continue with the keyboard")
        xdotool("key", "Escape")
        self.on_screen("Welcome")
        self.type_and_press_nothing("Welcome")
        if not self.screens.find(lambda node: node.name == step.name):
            raise Failure("the line typed on the welcome tab moved the tour on")

    def yarrow_screen(self, pill, screen):
        self.screens.focus(self.screens.control(pill, pyatspi.ROLE_PAGE_TAB))
        xdotool("key", "space")
        wait_for(lambda: self.screens.control(pill, pyatspi.ROLE_PAGE_TAB).getState().contains(pyatspi.STATE_SELECTED),
                 f"Space showing {screen}")
        # From the pill, then from the screen's first control.
        xdotool("key", "Escape")
        self.on_screen(screen)
        xdotool("key", "Tab")
        first = self.keyboard_on(lambda node: node.name != screen and node.getRole() in CONTROLS,
                                 f"Tab from the screen {screen!r} to its first control")
        xdotool("key", "Escape")
        self.on_screen(screen)
        self.type_and_press_nothing(screen)
        print(f"PASS: Esc from the pill and from {describe(first)} on {screen!r}")

    def new_window(self):
        first = self.velk.window("^Terminal 1$")
        before = set(self.velk.windows(".+"))
        xdotool("key", "--clearmodifiers", "ctrl+shift+n")
        wait_for(lambda: set(self.velk.windows(".+")) - before, "Ctrl+Shift+N opening a window")
        self.on_screen("No terminals")
        xdotool("key", "Tab")
        self.keyboard_on(lambda node: node.name == "New Terminal", "Tab reaching the new window's New Terminal")
        xdotool("key", "Escape")
        self.on_screen("No terminals")
        self.type_and_press_nothing("No terminals")
        xdotool("windowactivate", "--sync", first)

    def terminal(self):
        return wait_for(lambda: self.screens.find(lambda node: node.getRole() == pyatspi.ROLE_TERMINAL),
                        "the terminal on screen")

    def run_in_terminal(self, name, what):
        marker = os.path.join(self.velk.home, name)
        xdotool("type", "--delay", "10", f"touch {marker}")
        xdotool("key", "Return")
        wait_for(lambda: os.path.exists(marker), f"the line typed after {what} running in the terminal")

    def into_page(self, surface):
        """Clicks the page's field, types into it, then Tab puts the keyboard on its link."""
        page = wait_for(lambda: self.screens.find(lambda node: node.name == "Esc page" and node.getRole() != pyatspi.ROLE_PAGE_TAB
                                                  and node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).width > 0),
                        f"the page in {surface}")
        place = page.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.click_until(place, 24, "/down-field", f"a click putting the keyboard in the field of {surface}")
        typed = len(self.site.typed())
        xdotool("type", "--delay", "10", "a")
        wait_for(lambda: len(self.site.typed()) > typed, f"a letter reaching the field of {surface}")

    def click_until(self, place, top, path, what):
        """Clicks the page at `top` pixels down until the page says the press reached its field by asking
        for `path`: a page drawn on a busy machine may not have laid out its field for the first click."""
        asked = self.site.asked(path)
        for _ in range(10):
            xdotool("mousemove", str(place.x + 60), str(place.y + top), "click", "1")
            try:
                return wait_for(lambda: self.site.asked(path) > asked, what, timeout=5)
            except Failure:
                continue
        raise Failure(f"{what}: the page never took the click")

    def page_in_pane(self):
        self.screens.type_into_terminal(f"velk browse {self.site.url}")
        wait_for(lambda: self.site.asked("/loaded") >= 1, "the page loading in the pane")
        for where in ("field", "link"):
            self.into_page("the pane")
            if where == "link":
                links = self.site.asked("/focus-link")
                xdotool("key", "Tab")
                wait_for(lambda: self.site.asked("/focus-link") > links, "Tab moving to the page's link")
            typed = len(self.site.typed())
            xdotool("key", "Escape")
            wait_for(lambda: _focused_now(self.terminal()), f"Esc in the page's {where} giving the keyboard to the terminal")
            self.run_in_terminal(f"after-{where}", f"Esc in the pane's {where}")
            if len(self.site.typed()) != typed or self.site.asked("/file.bin"):
                raise Failure(f"the line typed after Esc in the pane's {where} reached the page: {self.site.paths}")
            print(f"PASS: Esc in the pane's {where} gives the keyboard to the terminal, where the next line runs")

    def page_in_tab(self):
        loaded = self.site.asked("/loaded")
        xdotool("key", "--clearmodifiers", "ctrl+shift+b")
        self.keyboard_on(lambda node: node.name == "Search or enter address", "a new browser tab's address field")
        xdotool("type", "--delay", "10", self.site.url)
        xdotool("key", "Return")
        wait_for(lambda: self.site.asked("/loaded") > loaded, "the page loading in the tab")
        for where in ("field", "link"):
            self.into_page("the tab")
            if where == "link":
                links = self.site.asked("/focus-link")
                xdotool("key", "Tab")
                wait_for(lambda: self.site.asked("/focus-link") > links, "Tab moving to the page's link")
            typed = len(self.site.typed())
            xdotool("key", "Escape")
            self.on_screen("Esc page")
            self.type_and_press_nothing("Esc page")
            if len(self.site.typed()) != typed or self.site.asked("/file.bin"):
                raise Failure(f"the line typed after Esc in the tab's {where} reached the page: {self.site.paths}")
            print(f"PASS: Esc in the tab's {where} leaves the page")
        # A field whose page uses Esc keeps the keyboard.
        page = self.screens.find(lambda node: node.name == "Esc page" and node.getRole() != pyatspi.ROLE_PAGE_TAB)
        place = page.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.click_until(place, 124, "/down-keeps", "a click putting the keyboard in the field that uses Esc")
        xdotool("type", "--delay", "10", "k")
        wait_for(lambda: self.site.asked("/kept?v=k"), "a letter reaching the field that uses Esc")
        xdotool("key", "Escape")
        wait_for(lambda: self.site.asked("/esc-used"), "the page's handler taking Esc")
        xdotool("type", "--delay", "10", "e")
        wait_for(lambda: self.site.asked("/kept?v=ke"), "the page that used Esc keeping the keyboard")
        print("PASS: a page that uses Esc keeps the keyboard")


def main(app, fixtures):
    environment = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
    with Site() as site, WindowManager(), FakeYarrowService(fixtures) as yarrow:
        velk = VelkApp(app, settings={"verticalTabs": "false"}, environment=environment)
        os.makedirs(f"{velk.home}/.yarrow")
        with open(f"{velk.home}/.yarrow/auth.json", "w") as auth:
            json.dump({"token": "tok-esc", "api_base": yarrow.base_url}, auth)
        with velk:
            screens = Screens(velk, velk.home)
            xdotool("windowactivate", "--sync", velk.window(".+"))
            walk = Walk(velk, screens, yarrow, site)
            walk.welcome()
            walk.yarrow_screen("Updates", "Updates")
            walk.yarrow_screen("Changes", "Changes")
            screens.focus(screens.control("Terminal 1", pyatspi.ROLE_PAGE_TAB))
            xdotool("key", "Return")
            wait_for(lambda: _focused_now(walk.terminal()), "Return on the terminal's tab giving it the keyboard")
            walk.new_window()
            walk.page_in_pane()
            walk.page_in_tab()


if __name__ == "__main__":
    try:
        main(*sys.argv[1:3])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
