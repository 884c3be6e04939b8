"""What a screen reader finds in velk-app, read over the accessibility bus (AT-SPI) of a private D-Bus
session on the display tests/run-under-xvfb made, under openbox, in a temporary home logged in to a
fake Yarrow service.

The test goes through the screens as a user of a screen reader would, finding and pressing every
control by its name: every welcome step, a terminal tab with an agent's question, triage, the
sidebar and the top bar in both layouts, the changes board with its actions menu open, the
notifications drawer, the plan and every settings pane (the detection pane with each backend that
shows fields of its own). It dumps each screen's tree into OUT and fails when a visible control has
no name or when the keyboard lands on something off screen; on each welcome step Tab goes round
every control. A tab capsule (the welcome tab's too) and a sidebar row say their title, whether
they wait and whether they are selected, and their menus open from the keyboard (the Menu key and
Shift+F10), as do the new-session menus. The terminal is named as its tab, and with the window's
title follows the program's title at once; Esc closes the settings window. A tab's customization
popover opened from the keyboard is one of the application's windows, a dialog as the settings
window is, its icons a list of items named in words.

Every chooser says its chosen state (the welcome's colours and layouts, the layout switcher, the
popover's colours as radio buttons, the background tray's header as expanded or collapsed); every
control Tab stops at has a name; after each action that takes away the control the keyboard was on
(the triage screen opened or emptied, a card answered or dismissed, a row pinned to the tray, the
welcome's steps in a short window, the settings window opened again) the keyboard is on a named
control on screen. The detection backend is chosen with the arrows alone, and the Markdown pane's
document is a named Tab stop whose heading and words a screen reader reads.

Usage: AccessibilityUnderXvfbTest.py VELK_APP YARROW_FIXTURES OUT
"""
import json
import os
import re
import shutil
import subprocess
import sys

import pyatspi
from gi.repository import Atspi, GLib

sys.path.insert(0, os.path.dirname(__file__))
from FakeYarrowService import FakeYarrowService  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, geometry, wait_for, xdotool  # noqa: E402

# Roles of the things a user acts on. Scroll bars are left out: screen readers move through the
# content, not its scroll bars, which Qt leaves without names.
MENU_ITEMS = {pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM}
CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_MENU,
    pyatspi.ROLE_LINK, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_LIST_ITEM,
}


def is_shown(node):
    try:
        states = node.getState()
    except GLib.GError:  # a node that went away: the screen changed
        return False
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def is_control(node):
    role = node.getRole()
    if role in CONTROLS:
        return True
    # A text field the user types into, as opposed to a label.
    return role == pyatspi.ROLE_TEXT and node.getState().contains(pyatspi.STATE_EDITABLE)


def children(node):
    try:
        return [node.getChildAtIndex(index) for index in range(node.childCount)]
    except Exception:  # a node that went away while being read
        return []


def shown_nodes(node):
    """Every shown node under node (itself included), depth first."""
    if node is None or not is_shown(node):
        return
    yield node
    for child in children(node):
        yield from shown_nodes(child)


def describe(node):
    states = node.getState()
    marks = [name for name, state in (("focused", pyatspi.STATE_FOCUSED), ("selected", pyatspi.STATE_SELECTED),
                                      ("checked", pyatspi.STATE_CHECKED), ("focusable", pyatspi.STATE_FOCUSABLE))
             if states.contains(state)]
    text = f"[{node.getRoleName()}] {node.name!r}"
    if node.description:
        text += f" ({node.description!r})"
    return text + (" {" + ", ".join(marks) + "}" if marks else "")


class Screens:
    def __init__(self, velk, out):
        self.velk = velk
        self.out = out
        self.nameless = {}
        self.off_screen = []
        self.app = wait_for(self.find_app, "velk-app on the accessibility bus")
        # Read every answer afresh: the screens change under the test.
        self.app.set_cache_mask(Atspi.Cache.NONE)
        # Menu items the keyboard moves onto, as a screen reader follows them; and every place the
        # keyboard lands, which must lie inside its window.
        self.focused_items = []
        self.focus_moves = []
        pyatspi.Registry.registerEventListener(self.note_focus, "object:state-changed:focused")

    def note_focus(self, event):
        if not event.detail1 or event.source is None:
            return
        try:
            self.focus_moves.append(event.source)
            if event.source.getRole() == pyatspi.ROLE_MENU_ITEM:
                self.focused_items.append(event.source.name)
            self.check_on_screen(event.source)
        except GLib.GError:  # gone before it could be read
            pass

    def check_on_screen(self, node):
        window = node
        while window.parent is not None and window.parent.getRole() != pyatspi.ROLE_APPLICATION:
            window = window.parent
        if window is node:
            return
        place = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        frame = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # Read after the event, a node or window already gone has no size: nothing to judge.
        if 0 in (place.width, place.height, frame.width, frame.height):
            return
        inside = (place.x >= frame.x - 1 and place.y >= frame.y - 1 and place.x + place.width <= frame.x + frame.width + 1
                  and place.y + place.height <= frame.y + frame.height + 1)
        if not inside:
            self.off_screen.append(f"{describe(node)} at {place.x},{place.y} {place.width}x{place.height} outside "
                                   f"its window at {frame.x},{frame.y} {frame.width}x{frame.height}")

    def events(self):
        """Takes in the accessibility events that have arrived."""
        while GLib.MainContext.default().iteration(False):
            pass

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is not None and app.get_process_id() == self.velk.pid:
                return app
        return None

    def windows(self):
        self.events()
        shown = []
        for window in children(self.app):
            try:
                if window is not None and is_shown(window):
                    shown.append(window)
            except Exception:  # a popup that has gone
                pass
        return shown

    def find(self, predicate, root=None):
        for window in [root] if root else self.windows():
            for node in shown_nodes(window):
                try:
                    if predicate(node):
                        return node
                except GLib.GError:  # went away while it was read
                    continue
        return None

    def node(self, name):
        """A shown node of any role whose whole name matches the pattern."""
        return wait_for(lambda: self.find(lambda node: bool(name.fullmatch(node.name or ""))),
                        f"something named {name.pattern!r}")

    def control(self, name, role=None, root=None):
        """The shown control of that name (a string, or a pattern that matches the whole name)."""
        def matches(node):
            if not is_control(node) or (role is not None and node.getRole() != role):
                return False
            return node.name == name if isinstance(name, str) else bool(name.fullmatch(node.name or ""))
        return wait_for(lambda: self.find(matches, root), f"a control named {getattr(name, 'pattern', name)!r}")

    def press(self, name, role=None, root=None):
        node = self.control(name, role, root)
        action = node.queryAction()
        names = [action.getName(index).lower() for index in range(action.nActions)]
        for wanted in ("press", "click", "toggle"):
            if wanted in names:
                action.doAction(names.index(wanted))
                return node
        raise Failure(f"{describe(node)} offers no press action, only {names}")

    def dump(self, screen):
        """Writes the shown tree of every window to OUT/<screen>.txt and notes the nameless controls.
        A screen that changes while it is read (a node goes away) is read again."""
        wait_for(lambda: self.read_screen(screen), f"a reading of {screen} while it holds still")

    def read_screen(self, screen):
        lines = []
        nameless = []

        def walk(node, depth):
            if node is None or not is_shown(node):
                return
            lines.append("  " * depth + describe(node))
            if is_control(node) and not (node.name or "").strip():
                nameless.append(describe(node) + " under " + " > ".join(ancestry(node)))
            for child in children(node):
                walk(child, depth + 1)

        try:
            for window in self.windows():
                walk(window, 0)
        except GLib.GError:
            return False
        with open(os.path.join(self.out, f"{screen}.txt"), "w") as file:
            file.write("\n".join(lines) + "\n")
        if nameless:
            self.nameless[screen] = nameless
        print(f"{screen}: {len(lines)} shown nodes, {len(nameless)} nameless controls")
        return True

    def menu_opens(self, key, item):
        """Presses the key, waits for a menu whose first item is that one, and closes it with Escape."""
        windows = len(self.velk.windows())
        xdotool("key", key)
        wait_for(lambda: len(self.velk.windows()) == windows + 1, f"{key} opening a menu")
        self.events()
        self.focused_items.clear()
        xdotool("key", "Down")

        def first_item():
            self.events()
            return item in self.focused_items
        wait_for(first_item, f"the menu that {key} opened starting with {item!r}")
        xdotool("key", "Escape")
        wait_for(lambda: len(self.velk.windows()) == windows, "the menu closing on Escape")

    def new_terminal(self):
        """Presses "+" and returns the new terminal's tab once it is selected."""
        def tab(wanted):
            return self.find(lambda node: node.getRole() == pyatspi.ROLE_PAGE_TAB and wanted(node))
        def tab_names():
            try:
                return [{node.name for window in self.windows() for node in shown_nodes(window)
                         if node.getRole() == pyatspi.ROLE_PAGE_TAB}]
            except GLib.GError:  # a node went away while the tree was read: the screen was changing
                return None
        [before] = wait_for(tab_names, "a reading of the tabs while they hold still")
        self.press("New Terminal (Ctrl+Shift+T)")
        return wait_for(lambda: tab(lambda node: node.name not in before
                                    and node.getState().contains(pyatspi.STATE_SELECTED)),
                        "the new terminal's tab, selected")

    def focus(self, node):
        node.queryComponent().grabFocus()
        wait_for(lambda: node.getState().contains(pyatspi.STATE_FOCUSED), f"{describe(node)} taking the focus")

    def keyboard_menu(self, node, item, keys=("Menu", "shift+F10")):
        """Each key (by default the Menu key and Shift+F10) opens the focused control's menu."""
        for key in keys:
            self.focus(node)
            self.menu_opens(key, item)

    def choose_from_menu(self, node, item, key="Menu"):
        """Opens the focused control's menu with the key and chooses the item with the arrows and Return."""
        self.focus(node)
        windows = len(self.velk.windows())
        xdotool("key", key)
        wait_for(lambda: len(self.velk.windows()) == windows + 1, f"{key} opening a menu")
        for _ in range(30):
            self.events()
            self.focused_items.clear()
            xdotool("key", "Down")

            def moved():
                self.events()
                return bool(self.focused_items)
            wait_for(moved, "the menu's focus moving to an item")
            if self.focused_items[-1] == item:
                xdotool("key", "Return")
                return
        raise Failure(f"no item {item!r} in the menu that {key} opened")

    def focused(self):
        """The shown node the keyboard is on, or None. A page's document keeps saying it has the keyboard
        after the keyboard left its view: it counts only where no other node says so."""
        document = None

        def has_keyboard(node):
            nonlocal document
            if not node.getState().contains(pyatspi.STATE_FOCUSED):
                return False
            if node.getRole() == pyatspi.ROLE_DOCUMENT_WEB:
                document = document or node
                return False
            return True
        return self.find(has_keyboard) or document

    def keyboard_on_something(self, after):
        """Fails unless, soon after the action, the keyboard is on a named node inside its window."""
        def named():
            node = self.focused()
            # An item of a menu that has not closed yet is where the keyboard was, not where it lands.
            if node is None or node.getRole() in MENU_ITEMS:
                return None
            return node if (node.name or "").strip() else None
        try:
            node = wait_for(named, f"the keyboard on a named control after {after}", timeout=10)
        except Failure:
            node = self.focused()
            raise Failure(f"after {after} the keyboard is on {describe(node) if node else 'nothing'}"
                          + (" under " + " > ".join(ancestry(node)) if node else ""))
        self.check_on_screen(node)
        if self.off_screen:
            raise Failure(f"after {after}: " + "; ".join(self.off_screen))
        return node

    def press_and_land(self, key, timeout=60.0):
        """Presses the key and waits for the keyboard to land somewhere because of it; where it landed."""
        self.events()
        self.focus_moves.clear()
        xdotool("key", key)

        def moved():
            self.events()
            return [node for node in self.focus_moves if _focused_now(node)]
        return wait_for(moved, f"{key} moving the keyboard", timeout)[-1]

    def tab_round(self, screen, presses=14, key="Tab"):
        """Presses Tab (or Shift+Tab) again and again; every control it stops at must have a name."""
        stops = []
        for _ in range(presses):
            try:
                landed = self.press_and_land(key, timeout=5)
            except Failure:
                continue  # the keyboard stayed where it was: a window with one stop
            try:
                name = (landed.name or "").strip()
                text = describe(landed)
            except GLib.GError:
                continue
            stops.append(text)
            if not name:
                raise Failure(f"on {screen} Tab stops at an unnamed {text} under {' > '.join(ancestry(landed))};"
                              f" stops so far: {stops}")
        return stops

    def check_choosers(self, names, screen, root=None):
        """The shown controls of those names are radio buttons, exactly one of them checked."""
        found = [node for window in ([root] if root else self.windows()) for node in shown_nodes(window)
                 if node.name in names and node.getRole() != pyatspi.ROLE_LABEL]
        if not found:
            raise Failure(f"no chooser of {sorted(names)} on {screen}")
        for node in found:
            if node.getRole() != pyatspi.ROLE_RADIO_BUTTON:
                raise Failure(f"on {screen} the chooser {describe(node)} is no radio button")
        checked = [node.name for node in found if node.getState().contains(pyatspi.STATE_CHECKED)]
        if len(checked) != 1:
            raise Failure(f"on {screen} the choosers {[describe(node) for node in found]} say {len(checked)} chosen")
        return checked[0]

    def check_radio_group(self, names, screen, root=None):
        """The choosers of those names are one radio group for the keyboard: Tab stops only at the
        chosen one, and an arrow moves to the option beside it and chooses it (the opposite arrow
        then chooses the first again)."""
        chosen = self.check_choosers(names, screen, root)
        self.focus(self.control(chosen, pyatspi.ROLE_RADIO_BUTTON, root))
        for key in ("Tab", "shift+Tab"):
            xdotool("key", key)
            landed = wait_for(lambda: (lambda node: node if node is not None and node.name != chosen else None)(
                self.focused()), f"{key} leaving {chosen!r} on {screen}")
            if landed.name in names:
                raise Failure(f"on {screen} {key} goes from {chosen!r} to {describe(landed)}: each option is a Tab stop")
            self.focus(self.control(chosen, pyatspi.ROLE_RADIO_BUTTON, root))
        for key, back in (("Right", "Left"), ("Left", "Right")):
            xdotool("key", key)
            try:
                moved = wait_for(lambda: (lambda node: node if node is not None and node.name in names
                                          and node.name != chosen else None)(self.focused()),
                                 f"{key} moving the choice from {chosen!r} on {screen}", timeout=5)
            except Failure:
                continue  # the first or last option: this arrow has nowhere to go
            wait_for(lambda: moved.getState().contains(pyatspi.STATE_CHECKED),
                     f"{key} choosing {moved.name!r} on {screen}")
            xdotool("key", back)
            wait_for(lambda: (lambda node: node is not None and node.name == chosen
                              and node.getState().contains(pyatspi.STATE_CHECKED))(self.focused()),
                     f"{back} choosing {chosen!r} again on {screen}")
            return
        raise Failure(f"on {screen} the arrows do not move the choice from {chosen!r}")

    def type_into_terminal(self, line):
        """Types a command line into the terminal on screen."""
        self.focus(wait_for(lambda: self.find(lambda node: node.getRole() == pyatspi.ROLE_TERMINAL), "a terminal"))
        xdotool("type", "--delay", "10", line)
        xdotool("key", "Return")


OPENED = None


def read_text(node):
    """What the node says through its text interface; empty without one."""
    try:
        return node.queryText().getText(0, -1)
    except (NotImplementedError, GLib.GError):
        return ""


def _focused_now(node):
    try:
        return node.getState().contains(pyatspi.STATE_FOCUSED)
    except GLib.GError:
        return False


# The names of the welcome's and the popover's colours, and of the welcome's layout cards.
COLOURS = {"No colour", "Slate", "Aqua", "Mint", "Citrus", "Amber", "Coral", "Rose", "Lilac"}
LAYOUTS = {"Horizontal", "Vertical"}


def ancestry(node):
    names = []
    parent = node.parent
    while parent is not None and parent.getRole() != pyatspi.ROLE_APPLICATION:
        names.append(f"{parent.getRoleName()} {parent.name!r}")
        parent = parent.parent
    return list(reversed(names))


def check_terminal(screens, title):
    """The terminal on screen is named as its tab, and its window's title follows."""
    wait_for(lambda: screens.find(lambda node: node.getRole() == pyatspi.ROLE_TERMINAL and node.name == title),
             f"the terminal named {title!r}")
    wait_for(lambda: any(window.name == title for window in screens.windows()), f"the window titled {title!r}")


def check_tab(node, title, waiting, selected):
    """The tab says its title, whether it waits and whether it is selected, once the change that made it
    so has reached the accessibility bus."""
    def wrong():
        text = describe(node)
        if node.name != title:
            return f"{text} is not named by its title {title!r}"
        if ("Waiting" in (node.description or "")) != waiting:
            return f"{text} does not say whether it waits for the user ({waiting})"
        if node.getState().contains(pyatspi.STATE_SELECTED) != selected:
            return f"{text} does not say whether it is selected ({selected})"
        return None
    try:
        wait_for(lambda: wrong() is None, f"the tab {title!r} saying its state")
    except Failure:
        raise Failure(wrong() or f"the tab {title!r} said its state only once the wait was over")


def choose_backends_with_keys(screens, settings, stored):
    """From the Detection tab, Tab reaches the backend group and the arrows choose Ollama, then
    Pemmican, each stored and showing its own fields."""
    screens.focus(screens.control("Detection", pyatspi.ROLE_PAGE_TAB, settings))
    for _ in range(10):
        # Read once the Tab has landed: the keyboard's place read at once may still be the last one.
        node = screens.press_and_land("Tab")
        if node.getRole() == pyatspi.ROLE_RADIO_BUTTON:
            break
    else:
        raise Failure("Tab never reaches the backend group")
    if not node.getState().contains(pyatspi.STATE_CHECKED):
        xdotool("key", "space")
        wait_for(lambda: node.getState().contains(pyatspi.STATE_CHECKED), f"Space choosing {describe(node)}")
    for backend, mode, field in (("Ollama", "ollama", "Ollama Base URL"),
                                 ("Pemmican (cloud · gpt-5.4-nano)", "pemmican", "Pemmican API key")):
        for _ in range(4):
            node = wait_for(screens.focused, "the keyboard on the backend group")
            if node.name == backend:
                break
            before = node.name
            xdotool("key", "Down")
            wait_for(lambda: (screens.focused() or node).name != before, f"Down moving on from {before!r}")
        node = wait_for(lambda: screens.find(lambda found: found.name == backend and found.getState().contains(
            pyatspi.STATE_FOCUSED)), f"the arrows reaching {backend}")
        wait_for(lambda: node.getState().contains(pyatspi.STATE_CHECKED), f"the arrows choosing {backend}")
        wait_for(lambda: stored(f"llm.mode={mode}"), f"{backend} stored")
        screens.control(field, root=settings)
        screens.dump(f"settings-detection-{mode}")


def read_markdown_pane(screens, velk, tool):
    """A document shown in the Markdown pane: its heading and words on the bus, the view a named
    Tab stop."""
    screens.new_terminal()
    document = os.path.join(velk.home, "release-plan.md")
    with open(document, "w") as file:
        file.write("# Release plan\n\nShip the *checkout* retries on Friday.\n\n- first step\n- second step, as "
                   "[the runbook](https://example.com/runbook) says\n")
    screens.type_into_terminal(f"'{tool}' md '{document}'")
    heading = wait_for(lambda: screens.find(lambda node: node.getRole() == pyatspi.ROLE_HEADING
                                            and node.name == "Release plan"), "the Markdown pane's heading")
    if read_text(heading) != "Release plan":
        raise Failure(f"the heading {describe(heading)} reads {read_text(heading)!r}")
    wait_for(lambda: screens.find(lambda node: node.getRole() == pyatspi.ROLE_PARAGRAPH
                                   and "checkout retries" in read_text(node)),
                     "the Markdown pane's paragraph read through its text")
    items = [node.name for node in shown_nodes(heading.parent) if node.getRole() == pyatspi.ROLE_LIST_ITEM]
    if not any("second step" in item for item in items):
        raise Failure(f"the list items read {items}")
    view = heading.parent
    if not (view.name or "").strip() or not view.getState().contains(pyatspi.STATE_FOCUSABLE):
        raise Failure(f"the document {describe(view)} is no named Tab stop")
    screens.dump("markdown-pane")
    # The link is a Tab stop of the document, read as a link, and Return opens it.
    screens.focus(view)
    screens.events()
    screens.focus_moves.clear()
    xdotool("key", "Tab")

    def link_focused():
        screens.events()
        return next((node for node in reversed(screens.focus_moves)
                     if node.getRole() == pyatspi.ROLE_LINK and _focused_now(node)), None)
    link = wait_for(link_focused, "Tab reaching the document's link")
    if link.name != "the runbook":
        raise Failure(f"the link the keyboard is on reads {describe(link)}")
    item = link.parent
    if item.getRole() != pyatspi.ROLE_LIST_ITEM:
        raise Failure(f"the link sits in {describe(item)}, not in its list item")
    place = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    whole = view.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if place.height >= whole.height or place.height == 0:
        raise Failure(f"the list item {describe(item)} reports {place.width}x{place.height}, not its own place")
    xdotool("key", "Return")
    wait_for(lambda: os.path.exists(OPENED) and "https://example.com/runbook" in open(OPENED).read(),
             "Return opening the link in the browser")
    screens.focus(view)
    screens.tab_round("the Markdown pane", 6)


def answer_and_dismiss_from_triage(screens, tool, title):
    """Answers the waiting card with Space on a chip and dismisses the next one with Return: the
    keyboard never stays on nothing."""
    xdotool("key", "--clearmodifiers", "ctrl+shift+r")
    screens.keyboard_on_something("Ctrl+Shift+R with a question waiting")
    screens.focus(screens.control("No", pyatspi.ROLE_PUSH_BUTTON))
    xdotool("key", "space")
    wait_for(lambda: not screens.find(lambda node: node.getRole() == pyatspi.ROLE_HEADING and node.name == title),
             "the answered card gone")
    screens.keyboard_on_something("Space on the last card's No")
    screens.press(title, pyatspi.ROLE_PAGE_TAB)
    screens.type_into_terminal(f"'{tool}' ask --question='Ship it?' --options=Yes,No")
    xdotool("key", "--clearmodifiers", "ctrl+shift+r")
    screens.focus(screens.control("Dismiss (Esc)"))
    xdotool("key", "Return")
    wait_for(lambda: not screens.find(lambda node: node.getRole() == pyatspi.ROLE_HEADING and node.name == title),
             "the dismissed card gone")
    screens.keyboard_on_something("Return on the card's Dismiss")


def walk_welcome(screens):
    """Goes through the tour with Return alone, in a window too short for it: the keyboard stays on
    Continue, which must show on each step. Back goes back on Return."""
    steps = re.compile(r"Step (\d+) of (\d+)")
    went_back = False
    while True:
        dots = steps.fullmatch(screens.node(steps).name)
        step, last = dots.group(1), dots.group(2)
        screens.dump(f"welcome-{step}")
        primary = "Done" if step == last else "Continue"
        screens.keyboard_on_something(f"step {step} of the tour")
        if screens.find(lambda node: node.name == "No color"):
            raise Failure(f"welcome step {step} spells the colour chooser's name otherwise than the popover")
        if screens.find(lambda node: node.name in COLOURS and node.getRole() != pyatspi.ROLE_LABEL):
            screens.check_radio_group(COLOURS, f"welcome step {step}")
        if screens.find(lambda node: node.name in LAYOUTS and node.getRole() != pyatspi.ROLE_LABEL):
            screens.check_radio_group(LAYOUTS, f"welcome step {step}")
        # Round the controls with Tab, from the button under the page; each must be on screen and named.
        screens.focus(screens.control(primary))
        screens.tab_round(f"welcome step {step}", 12)
        screens.focus(screens.control(primary))
        if step == "2" and not went_back:
            went_back = True
            screens.focus(screens.control("Back"))
            xdotool("key", "Return")
            screens.node(re.compile(f"Step 1 of {last}"))
            continue
        xdotool("key", "Return")
        if step == last:
            return
        screens.node(re.compile(f"Step {int(step) + 1} of {last}"))


def main(app, fixtures, out):
    global OPENED
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    # The browser a link opens in writes down the address it was given.
    OPENED = os.path.join(os.path.abspath(out), "opened-links.txt")
    browser = os.path.join(os.path.abspath(out), "browser")
    with open(browser, "w") as script:
        script.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{OPENED}'\n")
    os.chmod(browser, 0o755)
    # The window manager gives the keyboard to the window a user would type into.
    with WindowManager(), FakeYarrowService(fixtures) as yarrow:
        velk = VelkApp(app, environment={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "BROWSER": browser})
        os.makedirs(f"{velk.home}/.yarrow")
        with open(f"{velk.home}/.yarrow/auth.json", "w") as auth:
            json.dump({"token": "tok-a11y", "api_base": yarrow.base_url}, auth)
        with velk:
            try:
                walk_screens(velk, out)
            except Failure:
                subprocess.run(["import", "-window", "root", os.path.join(out, "failure.png")])
                raise
    print("PASS: every visible control has a name, tabs and rows say their state, menus open from the keyboard")


def walk_screens(velk, out):
    screens = Screens(velk, out)

    # The welcome tab's capsule is a page tab as every other tab is, selected while its page shows.
    welcome = screens.control("Welcome", pyatspi.ROLE_PAGE_TAB)
    check_tab(welcome, "Welcome", waiting=False, selected=True)
    if welcome.parent.getRole() != pyatspi.ROLE_PAGE_TAB_LIST:
        raise Failure(f"the tab {describe(welcome)} sits in {describe(welcome.parent)}, not in a page tab list")
    # The tour in a window too short for it, then the window as it was.
    window = velk.window()
    x, y, width, height = geometry(window)
    xdotool("windowsize", "--sync", window, "800", "500")
    walk_welcome(screens)
    xdotool("windowsize", "--sync", window, str(width), str(height))

    tab = screens.new_terminal()
    title = tab.name
    check_tab(tab, title, waiting=False, selected=True)
    check_terminal(screens, title)
    screens.dump("terminal")
    screens.keyboard_menu(tab, "Move to New Window")
    screens.keyboard_menu(screens.control("New Claude / Codex…"), "New Terminal", keys=("space",))

    # The tab's customization popover: a window of the application's own tree, its fields and
    # colours named.
    screens.choose_from_menu(tab, "Customize…")
    popover = wait_for(lambda: next((window for window in children(screens.app)
                                     if window is not None and window.name == "Customize Tab" and is_shown(window)),
                                    None), "the customization popover in the application's tree")
    for name in ("Name", "No colour", "Coral", "Search icons", "Reset to default"):
        screens.control(name, root=popover)
    if popover.getRole() != pyatspi.ROLE_DIALOG:
        raise Failure(f"the popover is {describe(popover)}, no dialog")
    screens.check_radio_group(COLOURS, "the customization popover", popover)
    icons = screens.node(re.compile("Icons"))
    cells = children(icons)
    if icons.getRole() != pyatspi.ROLE_LIST or not cells or cells[0].name != "No icon" \
            or any(cell.getRole() != pyatspi.ROLE_LIST_ITEM or "." in cell.name or not cell.name for cell in cells[:40]):
        raise Failure(f"the icon grid {describe(icons)} is no list of items named in words: "
                      f"{[describe(cell) for cell in cells[:5]]}")
    screens.focus(screens.control("Name", root=popover))
    screens.tab_round("the customization popover", 16)
    screens.dump("customize-popover")
    xdotool("key", "Escape")
    wait_for(lambda: not is_shown(popover), "the popover closing on Escape")

    # With nothing waiting, the triage screen from the keyboard still holds the keyboard.
    screens.type_into_terminal("true")
    xdotool("key", "--clearmodifiers", "ctrl+shift+r")
    wait_for(lambda: not tab.getState().contains(pyatspi.STATE_SELECTED), "the tab unselected by triage")
    screens.keyboard_on_something("Ctrl+Shift+R with nothing waiting")
    screens.press(title, pyatspi.ROLE_PAGE_TAB)

    # An agent's question: the tab says that its terminal waits.
    tool = f"{velk.home}/.local/share/Velk/bin/velk"
    wait_for(lambda: os.access(tool, os.X_OK), "the velk tool installed")
    screens.type_into_terminal(f"'{tool}' ask --question='Deploy now?' --options=Yes,No")
    wait_for(lambda: "Waiting" in (tab.description or ""), "the tab saying its terminal waits")
    check_tab(tab, title, waiting=True, selected=True)
    screens.dump("terminal-question")
    # The card over the terminal: Tab goes through its named controls, never a nameless row.
    for key in ("Tab", "shift+Tab"):
        screens.focus(screens.control("Reply"))
        screens.tab_round("the question card over the terminal", 5, key)

    screens.focus(screens.control("Assistant (Ctrl+Shift+R)"))
    xdotool("key", "Return")
    wait_for(lambda: not tab.getState().contains(pyatspi.STATE_SELECTED), "the tab unselected by triage")
    screens.keyboard_on_something("Return on the Assistant pill")
    # The card says which terminal asks.
    header = wait_for(lambda: screens.find(lambda node: node.getRole() == pyatspi.ROLE_HEADING and node.name == title),
                      "the card's header naming the terminal")
    if not header.description:
        raise Failure(f"the card's header {describe(header)} does not say the terminal's folder")
    screens.dump("triage")
    for key in ("Tab", "shift+Tab"):
        screens.focus(screens.control("Reply"))
        screens.tab_round("triage", 8, key)

    # A second terminal, which the agent tool pins to the background tray. The title its program
    # sets names the tab, the terminal and the window at once.
    screens.new_terminal()
    pinned = "Build logs"
    screens.type_into_terminal(f"printf '\\033]0;{pinned}\\007'")
    check_tab(screens.control(pinned, pyatspi.ROLE_PAGE_TAB), pinned, waiting=False, selected=True)
    check_terminal(screens, pinned)
    screens.type_into_terminal(f"'{tool}' pin background")

    # The layout switched from the tabs by keys leaves the keyboard on the same tab, never on a
    # control of the terminal (Space would mute it).
    switcher = {"Horizontal Tabs (Ctrl+Shift+O)", "Vertical Tabs (Ctrl+Shift+O)"}
    screens.type_into_terminal("true")
    xdotool("key", "--clearmodifiers", "ctrl+shift+j")
    wait_for(lambda: (lambda node: node is not None and node.getRole() == pyatspi.ROLE_PAGE_TAB)(screens.focused()),
             "Ctrl+Shift+J putting the keyboard on the tabs")
    def chosen_layout():
        try:
            return screens.check_choosers(switcher, "the layout switcher")
        except Failure:  # read while the bars change places
            return ""
    for layout in ("vertical", "horizontal"):
        xdotool("key", "--clearmodifiers", "ctrl+shift+o")
        wait_for(lambda: chosen_layout().startswith(layout.capitalize()), f"Ctrl+Shift+O switching to the {layout} layout")
        landed = screens.keyboard_on_something(f"Ctrl+Shift+O from the tabs to the {layout} layout")
        if not ((landed.getRole() == pyatspi.ROLE_PAGE_TAB and landed.name == pinned) or landed.name in switcher):
            raise Failure(f"Ctrl+Shift+O to the {layout} layout sent the keyboard from the tab {pinned!r} "
                          f"to {describe(landed)}")
    screens.check_radio_group(switcher, "the layout switcher")
    screens.press("Vertical Tabs (Ctrl+Shift+O)")
    wait_for(lambda: screens.check_choosers(switcher, "the layout switcher") == "Vertical Tabs (Ctrl+Shift+O)",
             "the layout switcher saying the vertical layout is chosen")
    row = screens.control(title, pyatspi.ROLE_PAGE_TAB)
    check_tab(row, title, waiting=True, selected=False)
    tray = screens.control("Background")
    screens.control(pinned, pyatspi.ROLE_PAGE_TAB)
    screens.dump("sidebar")
    screens.keyboard_menu(row, "Move to New Window")
    # The tray closes and opens from the keyboard, and says which it is.
    for shown in (False, True):
        screens.focus(tray)
        xdotool("key", "space")
        wait_for(lambda: bool(screens.find(lambda node: node.getRole() == pyatspi.ROLE_PAGE_TAB
                                           and node.name == pinned)) == shown,
                 f"the tray {'opening' if shown else 'closing'} on Space")
        def says_it():
            states = tray.getState()
            return states.contains(pyatspi.STATE_EXPANDABLE) and states.contains(pyatspi.STATE_EXPANDED) == shown
        try:
            wait_for(says_it, "the tray's header saying whether it is open")
        except Failure:
            raise Failure(f"the tray's header {describe(tray)} does not say it is {'open' if shown else 'closed'}")
    screens.press("Horizontal Tabs (Ctrl+Shift+O)")
    wait_for(lambda: screens.check_choosers(switcher, "the layout switcher") == "Horizontal Tabs (Ctrl+Shift+O)",
             "the layout switcher saying the horizontal layout is chosen")

    answer_and_dismiss_from_triage(screens, tool, title)

    screens.press("Changes")
    screens.control(re.compile(".*Retry declined cards once.*"))
    screens.dump("changes-board")
    # The board's view settings, the last item of its actions menu.
    windows = len(velk.windows())
    screens.press("Actions")
    wait_for(lambda: len(velk.windows()) == windows + 1, "the actions menu")
    # The open menu is in the tree, its items found by name.
    wait_for(lambda: screens.find(lambda node: node.getRole() == pyatspi.ROLE_MENU_ITEM), "the actions menu's items")
    screens.dump("changes-actions-menu")
    xdotool("key", "Up")
    xdotool("key", "Return")
    sheet = screens.control("New within", pyatspi.ROLE_SPIN_BUTTON)
    screens.dump("changes-view-settings")
    xdotool("key", "Escape")
    wait_for(lambda: not screens.find(lambda node: node == sheet), "the view settings closing on Escape")
    screens.press(re.compile("Notifications|\\d+ unread notifications"))
    screens.control(re.compile(".*Review requested on #214.*"))
    screens.dump("notifications-drawer")
    screens.press("Mark all read")
    wait_for(lambda: screens.find(lambda node: node.name == "Mark all read") is None, "every notification marked read")
    xdotool("key", "Escape")
    screens.press("Plan")
    screens.control(re.compile(".*Checkout retries.*"))
    screens.dump("plan")
    screens.press("Updates")
    screens.node(re.compile("Checkout"))
    screens.dump("updates")

    read_markdown_pane(screens, velk, tool)

    # A browser tab from the keyboard: its start prompt, and its toolbar over the page.
    xdotool("key", "--clearmodifiers", "ctrl+shift+b")
    screens.control("Search or enter address")
    screens.dump("browser-tab")

    xdotool("key", "--clearmodifiers", "ctrl+comma")
    settings = wait_for(lambda: next((window for window in screens.windows() if window.name == "Settings"), None),
                        "the settings window")
    if settings.getRole() != pyatspi.ROLE_DIALOG:
        raise Failure(f"the settings window is {describe(settings)}, no dialog")
    conf = os.path.join(velk.home, ".config", "Velk", "Velk.conf")

    def stored(line):
        with open(conf) as file:
            return line in file.read().splitlines()
    # Each pane, and something only that pane shows.
    panes = {"Detection": "Ollama", "Phone": ".*[Pp]hone.*", "Triage": "LLM detection", "Yarrow": "Enable Yarrow",
             "Browser": "Allow agents.*", "Appearance": "Reopen tabs.*"}
    for pane, mark in panes.items():
        screens.press(pane, pyatspi.ROLE_PAGE_TAB, root=settings)
        wait_for(lambda: screens.find(lambda node: bool(re.fullmatch(mark, node.name or "")), settings),
                 f"the {pane} pane")
        screens.dump(f"settings-{pane.lower()}")
        page_tab = screens.control(pane, pyatspi.ROLE_PAGE_TAB, settings)
        if page_tab.parent.getRole() != pyatspi.ROLE_PAGE_TAB_LIST:
            raise Failure(f"the settings tab {describe(page_tab)} sits in {describe(page_tab.parent)}")
        # Tab through the pane from its tab: every stop named.
        screens.focus(screens.control(pane, pyatspi.ROLE_PAGE_TAB, settings))
        screens.tab_round(f"the {pane} settings pane", 12)
        if pane == "Detection":
            choose_backends_with_keys(screens, settings, stored)

    restore = screens.control("Reopen tabs when Velk launches", pyatspi.ROLE_CHECK_BOX, settings)
    reopens = not restore.getState().contains(pyatspi.STATE_CHECKED)
    screens.press("Reopen tabs when Velk launches", pyatspi.ROLE_CHECK_BOX, settings)
    wait_for(lambda: stored(f"velk.restoreTabsOnLaunch={str(reopens).lower()}"), "the toggled check box stored")
    screens.press("Dark", pyatspi.ROLE_RADIO_BUTTON, settings)
    wait_for(lambda: stored("appTheme=dark"), "the chosen theme stored")

    # Esc closes the settings window.
    screens.focus(screens.control("Dark", pyatspi.ROLE_RADIO_BUTTON, settings))
    xdotool("key", "Escape")
    wait_for(lambda: not any(window.name == "Settings" for window in screens.windows()), "the settings window closing on Esc")
    # The shortcut reaches Velk only once the window manager has given a Velk window the keyboard back,
    # which a busy machine may take a moment to do.
    wait_for(lambda: any(window.getState().contains(pyatspi.STATE_ACTIVE) for window in screens.windows()),
             "a Velk window active again after the settings window closed")
    # Opened again, it gives the keyboard back at once.
    xdotool("key", "--clearmodifiers", "ctrl+comma")
    wait_for(lambda: any(window.name == "Settings" for window in screens.windows()), "the settings window again")
    screens.keyboard_on_something("the settings window opened again")
    xdotool("key", "Escape")
    wait_for(lambda: not any(window.name == "Settings" for window in screens.windows()), "the settings window closing")

    # A row pinned to the background tray from its menu keeps the keyboard.
    screens.press("Vertical Tabs (Ctrl+Shift+O)")
    screens.choose_from_menu(screens.control(title, pyatspi.ROLE_PAGE_TAB), "Pin to Background")
    landed = screens.keyboard_on_something("Pin to Background from a row's menu")
    if landed.name not in (title, "Background"):
        raise Failure(f"Pin to Background sent the keyboard to {describe(landed)}, away from the pinned row")
    screens.press("Horizontal Tabs (Ctrl+Shift+O)")

    if screens.off_screen:
        raise Failure("the keyboard landed off screen:\n  " + "\n  ".join(screens.off_screen))

    if screens.nameless:
        report = "\n".join(f"{screen}:\n  " + "\n  ".join(found) for screen, found in screens.nameless.items())
        raise Failure(f"visible controls without a name (trees in {out}):\n{report}")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
