"""A desktop notification service for tests, on the session bus that
DBUS_SESSION_BUS_ADDRESS names.

Owns org.freedesktop.Notifications, prints "READY" once it does, and
answers GetServerInformation, GetCapabilities, Notify (each Notify printed
as one JSON line: {"id", "app", "summary", "body", "actions", "hints",
"timeout"}) and CloseNotification. Commands on standard input, one a line:
"invoke <id> <action>" emits ActionInvoked, "close <id>" emits
NotificationClosed. It ends when its standard input closes.
"""

import json
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


def plain(value):
    """A D-Bus value as JSON can hold it."""
    if isinstance(value, (dbus.Boolean, bool)):
        return bool(value)
    if isinstance(value, (dbus.Byte, dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32, dbus.UInt64)):
        return int(value)
    if isinstance(value, dbus.Double):
        return float(value)
    if isinstance(value, (dbus.Array, list)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    return str(value)


class Service(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, PATH)
        self.last_id = 0

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("test-notifications", "gavelry-tests", "1.0", "1.2")

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.last_id += 1
        print(json.dumps({"id": self.last_id, "app": str(app), "icon": str(icon), "summary": str(summary),
                          "body": str(body), "actions": plain(actions), "hints": plain(hints),
                          "timeout": int(timeout)}), flush=True)
        return self.last_id

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, id):
        self.NotificationClosed(id, 3)

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, id, action):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, id, reason):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    service = Service(bus)
    loop = GLib.MainLoop()

    pending = bytearray()

    def run(line):
        words = line.split()
        if words[:1] == ["invoke"]:
            service.ActionInvoked(dbus.UInt32(int(words[1])), words[2])
        elif words[:1] == ["close"]:
            service.NotificationClosed(dbus.UInt32(int(words[1])), dbus.UInt32(2))
        print(json.dumps({"done": line.strip()}), flush=True)

    # Read straight from the descriptor: lines kept in Python's own buffer
    # would wake no watch.
    def command(channel, condition):
        data = os.read(sys.stdin.fileno(), 4096)
        if not data:
            loop.quit()
            return False
        pending.extend(data)
        while b"\n" in pending:
            line, _, rest = bytes(pending).partition(b"\n")
            pending[:] = rest
            run(line.decode())
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, command)
    print("READY", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()
