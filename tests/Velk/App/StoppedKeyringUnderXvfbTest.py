"""A keyring that does not answer holds up neither typing nor quitting, under openbox on the display
and private session bus tests/run-under-dbus-xvfb made.

The Secret Service is a gnome-keyring-daemon stopped with SIGSTOP, as one waiting on an unlock prompt
is; velk-app launches with the Pemmican backend chosen, a sync account set up and no Yarrow login file,
so that its launch asks the keyring for the Pemmican key, the pasted Yarrow token and the sync login.
A command typed as soon as the launch is done runs, and the settings window opens on its Phone pane,
before any of those reads has given up on the keyring (it logs when it does); a sync password committed
there holds up no command typed after it; SIGTERM then ends velk-app while they all still wait. Prints
how long the commands and the ending took.

Usage: StoppedKeyringUnderXvfbTest.py VELK_APP
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from velkapp import Failure, Keyring, VelkApp, WindowManager, wait_for, xdotool  # noqa: E402

# What velk-app logs when a read or write of the keyring failed, the time-out included; a call ended by
# the quit says so.
GAVE_UP = ("keychain read status", "cannot read the keyring item", "cannot write the keyring item")
ENDED_BY_QUIT = "ended as the application quits"


def expect_no_give_up(velk, what):
    """Fails when the log says a call to the keyring gave up (it waited out the time-out) so far."""
    with open(velk.log_path) as log:
        failed = [line for line in log if any(words in line for words in GAVE_UP) and ENDED_BY_QUIT not in line]
    if failed:
        raise Failure(f"{what} until a call to the keyring gave up: {failed}")


def run_command(velk, window, marker):
    """Types a command into the terminal window and waits for it to run; the time it was typed."""
    xdotool("windowactivate", "--sync", window)
    typed = time.monotonic()
    xdotool("type", "--delay", "10", f"touch ~/{marker}")
    xdotool("key", "--clearmodifiers", "Return")
    wait_for(lambda: os.path.exists(f"{velk.home}/{marker}"), f"the typed command running ({marker})")
    return typed


def main(app):
    settings = {"welcome.shown": "true", "llm.mode": "pemmican", "sync.serverURL": "http://127.0.0.1:9",
                "sync.database": "velk-zone", "sync.login": "velk", "settings.selectedTab": "iphone"}
    with WindowManager(), Keyring() as keyring:
        keyring.suspend()
        with VelkApp(app, settings, {"VELK_PEMMICAN_BASE_URL": "http://127.0.0.1:9"}) as velk:
            started = time.monotonic()
            window = velk.window("^Terminal 1$")
            # Installed by the step of the launch that then reads the keyring.
            tool = f"{velk.home}/.local/share/Velk/bin/velk"
            wait_for(lambda: os.access(tool, os.X_OK), "the launch finishing")
            typed = run_command(velk, window, "ran")
            print(f"the command ran {(time.monotonic() - typed) * 1000:.0f} ms after it was typed, "
                  f"{(time.monotonic() - started) * 1000:.0f} ms after launch")
            expect_no_give_up(velk, "the command waited")

            # The settings show the keys and the sync password: the window opens without them.
            xdotool("key", "--clearmodifiers", "ctrl+comma")
            settings_window = velk.window("^Settings$")
            expect_no_give_up(velk, "the settings window waited")

            # The Phone pane: Tab goes from the server's address to the password, which Tab then commits.
            xdotool("windowactivate", "--sync", settings_window)
            for _ in range(4):
                xdotool("key", "Tab")
            xdotool("type", "--delay", "10", "sync-secret")
            xdotool("key", "Tab")
            typed = run_command(velk, window, "ran-after-password")
            print(f"a command typed after the sync password was committed ran "
                  f"{(time.monotonic() - typed) * 1000:.0f} ms later")
            expect_no_give_up(velk, "the committed password held up the window")

            velk.terminate(2.0)
            expect_no_give_up(velk, "the quit waited")
    print("PASS: with the keyring stopped, a typed command runs and SIGTERM ends velk-app at once")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:2])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
