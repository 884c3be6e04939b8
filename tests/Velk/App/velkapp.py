"""velk-app in a temporary home on the display tests/run-under-xvfb made, driven as a user drives it.

Shared by the Python tests of this folder; they run with Debian's /usr/bin/python3.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time


class Failure(Exception):
    pass


def wait_for(condition, what, timeout=60.0):
    """Polls every 0.1 s until condition() gives something true, which it returns."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not within {timeout:.0f} s")
        time.sleep(0.1)


def allowed_time(seconds):
    """`seconds` on a machine with a core to spare; on a busier one every step of typing and running a
    command waits its turn as often as there are runnable tasks per core, so the budget grows with that."""
    with open("/proc/loadavg") as load:
        fields = load.read().split()
    # The minute's average lags a load that has just begun; the tasks runnable now do not.
    runnable = max(float(fields[0]), float(fields[3].split("/")[0]))
    return seconds * max(1.0, runnable / (os.cpu_count() or 1))


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], check=True, capture_output=True, text=True).stdout


def drag_select(from_x, to_x, y):
    """Selects text by dragging over it: unlike a double click, what the gesture means does not depend
    on how far apart its events reach the program."""
    xdotool("mousemove", "--sync", str(from_x), str(y))
    xdotool("mousedown", "1")
    xdotool("mousemove", "--sync", str(to_x), str(y))
    xdotool("mouseup", "1")


class VelkApp:
    """One velk-app process with its own HOME and XDG folders; stopped and removed on exit."""

    def __init__(self, app, settings=None, environment=None):
        self.home = tempfile.mkdtemp(prefix="velk-app-test-")
        self.env = dict(os.environ)
        self.env.update(HOME=self.home, SHELL="/bin/bash", XDG_RUNTIME_DIR=self.home,
                        XDG_CONFIG_HOME=f"{self.home}/.config", XDG_DATA_HOME=f"{self.home}/.local/share",
                        XDG_CACHE_HOME=f"{self.home}/.cache")
        # velk-app ends with work in flight (requests, keyring calls, threads waiting in the kernel),
        # which the end of the process drops: the sanitizer build's leak check at exit would report
        # that, or never end for a thread it cannot stop, and these tests look at what the app does.
        # Debian's web engine deletes some of its own objects through a pointer to a smaller type as a
        # page goes, which the sanitizer would stop at (the web test executables turn that check off too).
        self.env["ASAN_OPTIONS"] = self.env.get("ASAN_OPTIONS", "") + ":detect_leaks=0:new_delete_type_mismatch=0"
        self.env.update(environment or {})
        if settings:
            os.makedirs(f"{self.home}/.config/Velk")
            with open(f"{self.home}/.config/Velk/Velk.conf", "w") as conf:
                conf.write("[General]\n" + "".join(f"{key}={value}\n" for key, value in settings.items()))
        self.app = app
        self.process = None
        self.log_path = f"{self.home}/app.log"

    def __enter__(self):
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([self.app], env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        return self

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        if exc[0] is not None:
            with open(self.log_path) as log:
                print("velk-app's log:\n" + log.read())
        # The shell saves its history as it hangs up, which can race the removal.
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.rmtree(self.home, ignore_errors=True)
        return False

    def terminate(self, limit=None):
        """Sends SIGTERM and waits for the end, which must come with status 0 and within `limit` seconds
        when given; prints how long it took."""
        sent = time.monotonic()
        self.process.terminate()
        try:
            status = self.process.wait(60)
        except subprocess.TimeoutExpired:
            raise Failure("velk-app did not end within 60 s of SIGTERM")
        ended = time.monotonic() - sent
        print(f"SIGTERM: velk-app ended {ended * 1000:.0f} ms after the signal, status {status}")
        if status != 0:
            raise Failure(f"velk-app ended with status {status}")
        if limit is not None and ended >= limit:
            raise Failure(f"velk-app took {ended:.1f} s to end: a signal must end it within {limit:.0f} s")

    def log_text(self):
        """What velk-app has written to its log so far."""
        with open(self.log_path) as log:
            return log.read()

    @property
    def pid(self):
        return self.process.pid

    def windows(self, name=None):
        """Its visible windows, those whose title matches `name` when given (a menu has none)."""
        # --all: without it xdotool matches a window of the process OR one with the name.
        matching = ["--name", name] if name else []
        found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.pid), *matching],
                               capture_output=True, text=True).stdout
        return found.split()

    def window(self, name=".+"):
        """The first visible window whose title matches, once there is one."""
        return wait_for(lambda: next(iter(self.windows(name)), None), f"a window titled {name!r}")


class WindowManager:
    """openbox managing the display while the block runs."""

    def __enter__(self):
        self.home = tempfile.mkdtemp(prefix="velk-openbox-")
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=f"{self.home}/.config")
        # A window manager that ended leaves its mark on the root window: only a mark made anew
        # tells that this one manages the screen.
        subprocess.run(["xprop", "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"], check=True, stderr=subprocess.DEVNULL)
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

        def managing():
            check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
            return "window id" in check.stdout

        wait_for(managing, "openbox managing the screen")
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)
        return False


def geometry(window):
    """(x, y, width, height) of a window on the screen."""
    values = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


class Keyring:
    """gnome-keyring-daemon on the test's private bus, its login keyring made unlocked."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="velk-keyring-")
        for sub in ("data", "run"):
            os.makedirs(f"{self.dir}/{sub}", mode=0o700)
        env = dict(os.environ, XDG_DATA_HOME=f"{self.dir}/data", XDG_RUNTIME_DIR=f"{self.dir}/run")
        # No prompter can reach a screen: the keyring is never locked here.
        env.pop("DISPLAY", None)
        self.process = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                        env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        # One line feed is the empty password.
        self.process.stdin.write(b"\n")
        self.process.stdin.close()

        # Asked before the daemon holds its name, the bus would start another one of its own.
        def owned():
            reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                    "string:org.freedesktop.secrets"], capture_output=True, text=True).stdout
            return "boolean true" in reply

        wait_for(owned, "the keyring daemon on the bus")
        return self

    def suspend(self):
        """SIGSTOP: a Secret Service that no longer answers, as one waiting on an unlock prompt."""
        self.process.send_signal(signal.SIGSTOP)

    def resume(self):
        self.process.send_signal(signal.SIGCONT)

    def __exit__(self, *exc):
        self.resume()
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)
        return False


def run_command(velk, window, command, marker):
    """Types a command followed by one that makes a file in the home folder, and waits for that."""
    xdotool("windowactivate", "--sync", window)
    xdotool("type", "--delay", "10", f"{command}; touch ~/{marker}")
    xdotool("key", "--clearmodifiers", "Return")
    wait_for(lambda: os.path.exists(f"{velk.home}/{marker}"), f"the typed command running ({marker})")
