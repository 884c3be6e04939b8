"""The subscribe bells that are always shown (the Updates screen's and a feature page's) in velk-app,
used by the keyboard and read over the accessibility bus (AT-SPI) of a private D-Bus session on the
display tests/run-under-xvfb made, under openbox, in a temporary home logged in to a fake Yarrow
service.

Tab reaches each bell (where the keyboard lands is read over the bus); Space subscribes and Return
unsubscribes, the service getting the pin and its removal, and the keyboard stays on the bell. The
bell's name says what a press does and to what, its description whether it is subscribed. An unread
row of the notifications drawer says that it is unread.

Usage: YarrowBellsUnderOpenboxTest.py VELK_APP YARROW_FIXTURES OUT
"""
import json
import os
import re
import shutil
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(__file__))
from AccessibilityUnderXvfbTest import Screens, _focused_now, describe  # noqa: E402
from FakeYarrowService import FakeYarrowService  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402


def tab_to(screens, name, presses=60):
    """Presses Tab until the keyboard is on the control of that name; returns it."""
    stops = []
    for _ in range(presses):
        try:
            landed = screens.press_and_land("Tab", timeout=10)
        except Failure:
            continue
        stops.append(describe(landed))
        if landed.name == name:
            return landed
    raise Failure(f"Tab never reached {name!r}; it stopped at {stops}")


def check_bell(screens, bell, name, description):
    wait_for(lambda: bell.name == name and bell.description == description,
             f"the bell saying {name!r} ({description!r})", timeout=20)
    if bell.getRole() != pyatspi.ROLE_PUSH_BUTTON:
        raise Failure(f"the bell is {describe(bell)}, no push button")


def pin_requests(yarrow, method, entity_type=None):
    found = []
    for asked, path, body in list(yarrow.requests):
        if asked != method or not path.startswith("/api/cli/pins"):
            continue
        if entity_type is not None and json.loads(body).get("entity_type") != entity_type:
            continue
        found.append(path)
    return found


def press_bell_by_keys(screens, yarrow, bell, label, entity_type):
    """Space subscribes, Return unsubscribes; the service hears both, the keyboard stays on the bell."""
    check_bell(screens, bell, f"Subscribe to {label}", "Not subscribed")
    xdotool("key", "space")
    wait_for(lambda: pin_requests(yarrow, "POST", entity_type), f"Space on the bell subscribing to {label}")
    check_bell(screens, bell, f"Unsubscribe from {label}", "Subscribed")
    deletes = len(pin_requests(yarrow, "DELETE"))
    xdotool("key", "Return")
    wait_for(lambda: len(pin_requests(yarrow, "DELETE")) > deletes, f"Return on the bell unsubscribing from {label}")
    check_bell(screens, bell, f"Subscribe to {label}", "Not subscribed")
    if not _focused_now(bell):
        raise Failure(f"after Space and Return the keyboard left the bell of {label}: on {describe(screens.focused())}")


def walk(velk, yarrow, out):
    screens = Screens(velk, out)

    screens.focus(screens.control("Updates"))
    xdotool("key", "Return")
    screens.node(re.compile("Checkout"))
    bell = tab_to(screens, "Subscribe to Velk standup")
    screens.dump("updates")
    press_bell_by_keys(screens, yarrow, bell, "Velk standup", "standup")

    screens.focus(screens.control("Plan"))
    xdotool("key", "Return")
    screens.press("Features")
    # The feature's row, not the row "Checkout retries" of the Specs tab shown before.
    screens.press("Checkout")
    bell = tab_to(screens, "Subscribe to Checkout")
    screens.dump("feature-page")
    press_bell_by_keys(screens, yarrow, bell, "Checkout", "feature")

    screens.press(re.compile("Notifications|\\d+ unread notifications"))
    row = screens.control(re.compile(".*Review requested on #214.*"))
    if row.description != "Unread":
        raise Failure(f"the unread row {describe(row)} does not say that it is unread")
    xdotool("key", "Escape")


def main(app, fixtures, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    with WindowManager(), FakeYarrowService(fixtures) as yarrow:
        velk = VelkApp(app, environment={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        os.makedirs(f"{velk.home}/.yarrow")
        with open(f"{velk.home}/.yarrow/auth.json", "w") as auth:
            json.dump({"token": "tok-bells", "api_base": yarrow.base_url}, auth)
        with velk:
            try:
                walk(velk, yarrow, out)
            except Failure:
                if shutil.which("import"):
                    subprocess.run(["import", "-window", "root", os.path.join(out, "failure.png")])
                raise
    print("PASS: the Updates and feature-page bells are Tab stops that Space and Return press, and say their state")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:4])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
