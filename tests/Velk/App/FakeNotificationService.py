"""A freedesktop notification server of the test's own on the session bus, in a process of its own:
every Notify call is appended to a file as one JSON line (summary and body), in the order they came.

Used as `with FakeNotificationService(path) as notifications:`; run as a script it serves until it is
ended: FakeNotificationService.py OUT."""
import json
import os
import subprocess
import sys
import time

INTERFACE = "org.freedesktop.Notifications"


class FakeNotificationService:
    def __init__(self, out):
        self.out = out

    def __enter__(self):
        open(self.out, "w").close()
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), self.out])
        deadline = time.monotonic() + 30
        while not self._owned():
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the notification server did not take its name on the bus")
            time.sleep(0.1)
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()
        return False

    @staticmethod
    def _owned():
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{INTERFACE}"],
                               capture_output=True, text=True).stdout
        return "boolean true" in reply

    def notified(self):
        """The notifications shown so far, as dictionaries with "summary" and "body"."""
        with open(self.out) as file:
            return [json.loads(line) for line in file if line.strip()]


def serve(out):
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    class Server(dbus.service.Object):
        def __init__(self, bus):
            super().__init__(bus, "/org/freedesktop/Notifications")
            self.last = 0

        @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
        def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
            with open(out, "a") as file:
                file.write(json.dumps({"summary": str(summary), "body": str(body)}) + "\n")
            self.last += 1
            return dbus.UInt32(self.last)

        @dbus.service.method(INTERFACE, in_signature="", out_signature="as")
        def GetCapabilities(self):
            return ["body", "actions"]

        @dbus.service.method(INTERFACE, in_signature="u", out_signature="")
        def CloseNotification(self, identifier):
            pass

        @dbus.service.method(INTERFACE, in_signature="", out_signature="ssss")
        def GetServerInformation(self):
            return ("velk-test-notifications", "velk", "1", "1.2")

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    # The name is held on this connection only once the server object answers on it.
    server = Server(bus)
    name = dbus.service.BusName(INTERFACE, bus)
    GLib.MainLoop().run()
    del server, name


if __name__ == "__main__":
    serve(sys.argv[1])
