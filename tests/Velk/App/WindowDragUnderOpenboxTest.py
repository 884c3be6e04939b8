"""Moving a window by its empty chrome, under openbox on the display tests/run-under-xvfb made.

A plain click on empty top-bar or sidebar space leaves the window where it is, also once the
pointer moves on; a drag with the button held moves the window by the pointer's way and stops at
the release. The window manager handles events in order, so a later drag that lands exactly where
it should proves that the pointer's earlier motions moved nothing.

Usage: WindowDragUnderOpenboxTest.py VELK_APP
"""
import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from velkapp import Failure, VelkApp, WindowManager, geometry, wait_for, xdotool  # noqa: E402


class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort), ("cursor_serial", ctypes.c_ulong),
                ("pixels", ctypes.c_void_p), ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def cursor_name():
    """The name of the pointer's cursor on the display, as the X server shows it now."""
    x11, fixes = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype, x11.XOpenDisplay.argtypes = ctypes.c_void_p, [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    fixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    fixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    try:
        image = fixes.XFixesGetCursorImage(display)
        name = image.contents.name or b""
        x11.XFree(image)
        return name.decode()
    finally:
        x11.XCloseDisplay(display)


def position(window):
    x, y, _, _ = geometry(window)
    return x, y


def pointer_to(x, y):
    xdotool("mousemove", "--sync", str(x), str(y))


def drag(window, at, steps):
    """Presses at a point of the window, moves by each step with the button held, releases.
    Returns where the window is after the release and the pointer's way after the first step:
    the move starts at the step that passes the drag distance."""
    x0, y0 = position(window)
    x, y = x0 + at[0], y0 + at[1]
    pointer_to(x, y)
    xdotool("mousedown", "1")
    for number, (dx, dy) in enumerate(steps):
        x, y = x + dx, y + dy
        pointer_to(x, y)
        # The window manager takes the move over some time after the step that starts it; motions sent
        # before then reach the window instead and move nothing. openbox shows its move cursor once it has.
        if number == 0:
            wait_for(lambda: cursor_name() == "fleur", "the window manager taking the move")
    wait_for(lambda: position(window) != (x0, y0), "the window following a drag")
    xdotool("mouseup", "1")
    way = (sum(dx for dx, _ in steps[1:]), sum(dy for _, dy in steps[1:]))
    return way


def settled_at(window, expected):
    """Where the window is once it has reached `expected`, or, when it does not, where it stayed: the window
    manager moves it after the pointer's motions, which it may not have taken in yet when they were sent."""
    try:
        return wait_for(lambda: position(window) == expected and expected, "the window reaching its place", 30.0)
    except Failure:
        return position(window)


def check_chrome(window, at, where):
    start = position(window)
    # A plain click, then the pointer moves on without a button.
    x, y = start[0] + at[0], start[1] + at[1]
    pointer_to(x, y)
    xdotool("click", "1")
    pointer_to(x + 140, y + 90)
    pointer_to(x + 200, y + 120)

    # The first step passes the drag distance; the window follows the rest of the way.
    way = drag(window, at, [(12, 0), (30, 20), (40, 30)])
    expected = (start[0] + way[0], start[1] + way[1])
    after_drag = settled_at(window, expected)
    if after_drag != expected:
        raise Failure(f"{where}: a drag of {way} after a click moved the window from {start} to {after_drag}, "
                      f"not to {expected}: the click started a move")

    # The pointer moves on after the release; a second drag then shows where the first one ended.
    x, y = after_drag[0] + at[0], after_drag[1] + at[1]
    pointer_to(x + 150, y + 100)
    way = drag(window, at, [(0, 12), (-30, 25), (-20, 15)])
    expected = (after_drag[0] + way[0], after_drag[1] + way[1])
    final = settled_at(window, expected)
    if final != expected:
        raise Failure(f"{where}: after a drag ended at {after_drag}, the next drag of {way} left the window "
                      f"at {final}, not at {expected}: the move went on after the release")
    print(f"PASS: {where}: a click moves nothing, a drag moves the window by its way and ends at the release")


def main(app):
    with WindowManager(), VelkApp(app, settings={"welcome.shown": "true", "verticalTabs": "false"}) as velk:
        window = velk.window("^Terminal 1$")
        xdotool("windowsize", "--sync", window, "1000", "640")
        xdotool("windowmove", "--sync", window, "60", "60")
        # The empty stretch of the top bar, between the tab strip and the layout switcher.
        check_chrome(window, (560, 14), "top bar")
        xdotool("windowactivate", "--sync", window)
        xdotool("key", "--clearmodifiers", "ctrl+shift+o")
        wait_for(lambda: "verticalTabs=true" in open(f"{velk.home}/.config/Velk/Velk.conf").read(),
                 "the tabs in the sidebar")
        # The sidebar's top row is empty left of the triage pill and the new-terminal button.
        check_chrome(window, (30, 20), "sidebar")

if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
