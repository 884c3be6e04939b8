"""An agent's question that comes while the user types into another terminal takes none of their
keys, in velk-app under openbox with a notification server and the accessibility bus of a private
D-Bus session on the display tests/run-under-xvfb made.

The first tab's agent asks with the velk tool while the user types a line into the second tab, reached
by Ctrl+Shift+T the first time and by Ctrl+PageDown after that, a line typed at once after each.
The question's notification comes while they type; the line runs whole in the second tab, the first
tab's program gets no key, and the window shows the asking terminal only 4 s or more after the last
key, its card then taking the keyboard for the answer. The third time velk-app is stopped with
SIGSTOP past those 4 s while a line is typed: those keys, typed while the second tab was shown,
run there too, though velk-app finds its wait over before it reads them.

Usage: AskWhileTypingUnderOpenboxTest.py VELK_APP OUT
"""
import os
import shutil
import signal
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.dirname(__file__))
from AccessibilityUnderXvfbTest import Screens, describe  # noqa: E402
from FakeNotificationService import FakeNotificationService  # noqa: E402
from velkapp import Failure, VelkApp, WindowManager, allowed_time, wait_for, xdotool  # noqa: E402

# Typed into the second tab one key at a time while the question comes, well within 4 s of each other.
LINE = "echo typed while the agent asked"
KEY_GAP = 0.15
# How long velk-app waits for the user to stop typing before it brings an asking terminal forward.
TypingPause = 4.0


def title(window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()


def read(path):
    try:
        with open(path) as file:
            return file.read()
    except FileNotFoundError:
        return None


def type_text(text):
    xdotool("type", "--delay", "10", text)


class Walk:
    def __init__(self, velk, notifications, screens, out):
        self.velk = velk
        self.out = out
        self.notifications = notifications
        self.screens = screens
        self.tool = f"{velk.home}/.local/share/Velk/bin/velk"
        self.window = None

    def path(self, name):
        return os.path.join(self.velk.home, name)

    def start_agent(self):
        """The first tab reads every key it gets, raw, into a file; beside it, an agent asks twice,
        each time when the test says so."""
        self.window = self.velk.window("^Terminal 1$")
        xdotool("windowactivate", "--sync", self.window)
        wait_for(lambda: os.access(self.tool, os.X_OK), "the velk tool installed")
        asks = "; ".join(
            f"until [ -e ~/go{round} ]; do sleep 0.05; done; '{self.tool}' ask --question='{question}' "
            f"--options=Yes,No >~/ask{round}.out 2>~/ask{round}.err; echo $? >~/ask{round}.rc"
            for round, question in ((1, "Deploy now?"), (2, "Ship it?"), (3, "Merge it?")))
        type_text(f"stty raw -echo; ( {asks} ) & touch ~/armed; cat -v >~/tab1-keys")
        xdotool("key", "Return")
        wait_for(lambda: os.path.exists(self.path("armed")), "the first tab's agent waiting to ask")

    def start_question(self, number, question, keys):
        """`keys` reach the second tab; a line typed at once there starts the agent's question, and
        LINE is typed a key at a time until the line has run and the question's notification has
        come. Returns how much of LINE went out."""
        seen = len(self.notifications.notified())
        started = self.path(f"go{number}")
        xdotool("key", "--clearmodifiers", keys)
        type_text(f"echo right after {keys} > {started}")
        xdotool("key", "Return")

        def notified():
            return any(question in note["summary"] + note["body"] for note in self.notifications.notified()[seen:])
        typed = 0
        deadline = time.monotonic() + allowed_time(60)
        while read(started) != f"right after {keys}\n" or not notified():
            if time.monotonic() > deadline:
                raise Failure(f"the line typed at once after {keys} ran as {read(started)!r}; "
                              f"{'a' if notified() else 'no'} notification of {question!r} came")
            # Spaces once the line is out: the shell drops them, the window takes them as typing.
            type_text(LINE[typed] if typed < len(LINE) else " ")
            typed += 1
            time.sleep(KEY_GAP)
        shown = title(self.window)
        if shown != "Terminal 2":
            raise Failure(f"the question {question!r} brought its terminal forward while the user typed: "
                          f"the window shows {shown!r}")
        print(f"PASS: the line typed at once after {keys} ran whole in the second tab, and the notification "
              f"of {question!r} came while the user typed there")
        return typed

    def finish_line(self, typed, line):
        """Types the rest of LINE, sent to the file `line`; returns when its last key was sent."""
        for key in LINE[typed:]:
            type_text(key)
            time.sleep(KEY_GAP)
        type_text(f" > {line}")
        last_key = time.monotonic()
        xdotool("key", "Return")
        return last_key

    def line_ran(self, line, what):
        wait_for(lambda: read(line) == LINE[len("echo "):] + "\n",
                 f"the line typed {what} running whole in the second tab ({read(line)!r})", allowed_time(30))

    def forward_and_answer(self, number, question, last_key, answer):
        """The asking terminal comes forward 4 s or more after the last key, and its card takes the
        keyboard and the answer."""
        wait_for(lambda: title(self.window) == "Terminal 1", f"the asking terminal brought forward for {question!r}",
                 allowed_time(60))
        after = time.monotonic() - last_key
        if after < 4.0:
            raise Failure(f"the asking terminal came forward {after:.2f} s after the last key, before 4 s")
        print(f"PASS: the asking terminal came forward {after:.2f} s after the last key")

        def reply_field():
            node = self.screens.focused()
            return node if node is not None and node.getRole() == pyatspi.ROLE_TEXT and node.name == "Reply" else None
        try:
            wait_for(reply_field, f"the card of {question!r} taking the keyboard", allowed_time(30))
        except Failure:
            node = self.screens.focused()
            raise Failure(f"the card of {question!r} did not take the keyboard; it is on "
                          f"{describe(node) if node else 'nothing'}")
        subprocess.run(["xwd", "-silent", "-id", self.window, "-out", os.path.join(self.out, f"card-{number}.xwd")])
        type_text(answer)
        xdotool("key", "Return")
        wait_for(lambda: read(self.path(f"ask{number}.rc")) == "0\n", f"the answer to {question!r} reaching its agent")
        if read(self.path(f"ask{number}.out")).strip() != answer:
            raise Failure(f"the agent got {read(self.path(f'ask{number}.out'))!r} for {question!r}")
        print(f"PASS: the card of {question!r} took the keyboard and its answer {answer!r}")

    def round(self, number, question, keys, answer):
        """A line typed while the question comes runs whole in the second tab."""
        typed = self.start_question(number, question, keys)
        line = self.path(f"line{number}")
        last_key = self.finish_line(typed, line)
        self.line_ran(line, f"while {question!r} came")
        self.forward_and_answer(number, question, last_key, answer)

    def stopped_round(self, number, question, keys, answer):
        """velk-app stops right after the line typed while the question came and goes on only after
        the 4 s: what was typed meanwhile reaches it together with the end of that line, once its
        wait for the user to stop has run out, as keys of a busy moment do. Both lines were typed
        while the second tab was shown, and both run there."""
        typed = self.start_question(number, question, keys)
        line = self.path(f"line{number}")
        stopped_line = self.path(f"line{number}-stopped")
        self.finish_line(typed, line)
        self.velk.process.send_signal(signal.SIGSTOP)
        try:
            # Past the pause: once it goes on, velk-app finds its wait for the user over.
            time.sleep(TypingPause + 0.5)
            type_text(f"{LINE} > {stopped_line}")
            last_key = time.monotonic()
            xdotool("key", "Return")
        finally:
            self.velk.process.send_signal(signal.SIGCONT)
        self.line_ran(line, f"while {question!r} came")
        self.line_ran(stopped_line, "while velk-app was stopped")
        self.forward_and_answer(number, question, last_key, answer)
        taken_back = "takes the window back" in self.velk.log_text()
        print("PASS: the keys typed while velk-app was stopped ran in the second tab "
              f"({'the asking terminal came forward and went back at the first of them' if taken_back else 'they came before the asking terminal went forward'})")

    def first_tab_got_nothing(self):
        keys = read(self.path("tab1-keys"))
        if keys:
            raise Failure(f"the first tab's program got keys typed for the second: {keys!r}")
        print("PASS: the first tab's program got no key")


def main(app, out):
    # Each line as it is printed: a run cut short by its time limit still tells how far it came.
    sys.stdout.reconfigure(line_buffering=True)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    with WindowManager(), FakeNotificationService(os.path.join(out, "notifications.jsonl")) as notifications:
        velk = VelkApp(app, settings={"welcome.shown": "true", "verticalTabs": "false"},
                       environment={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        with velk:
            walk = Walk(velk, notifications, Screens(velk, out), out)
            try:
                walk.start_agent()
                walk.round(1, "Deploy now?", "ctrl+shift+t", "Yes")
                walk.round(2, "Ship it?", "ctrl+Next", "No")
                walk.stopped_round(3, "Merge it?", "ctrl+Next", "Yes")
                walk.first_tab_got_nothing()
            except Failure:
                if shutil.which("import"):
                    subprocess.run(["import", "-window", "root", os.path.join(out, "failure.png")])
                raise


if __name__ == "__main__":
    try:
        main(*sys.argv[1:3])
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)
