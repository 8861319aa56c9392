#!/usr/bin/env python3
"""What a screen reader learns of Wardlock's dialogs, through a real AT-SPI bus.

Run inside a D-Bus session under an X server (atspi_test.sh sets both up):
    atspi_check.py SUBJECT
SUBJECT is the accessibility_subject program. For each dialog it checks the
role, the names of the edits, and what the secret edits expose while keys are
typed: asterisks in password style, with their caret and text events, never
the text; the text itself in clear style, as the line edit beside it does.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

SECRET = "Ab1"


def wait_for(predicate, seconds=30.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    return None


def app_named(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def editable(node):
    return node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_ENTRY)


class Events:
    """Collects text events while a callable runs, pumping the main loop."""

    def __init__(self):
        self.seen = []
        pyatspi.Registry.registerEventListener(self.on_event, "object:text-changed",
                                               "object:text-caret-moved")

    def on_event(self, event):
        self.seen.append((event.type, event.source_name or "", event.detail1,
                          str(event.any_data) if event.any_data is not None else ""))

    def collect(self, action, seconds=2.0):
        self.seen = []
        action()
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            context.iteration(False)
            time.sleep(0.01)
        return list(self.seen)


def type_keys(window_title, text):
    subprocess.run(["xdotool", "search", "--sync", "--name", window_title, "windowactivate",
                    "--sync"], check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["xdotool", "type", "--delay", "50", text], check=True)


def check_dialog(subject, which, title, expected, failures):
    """expected: {edit name: "password" or "clear"} for the secret edits, and
    None for the other edits, which are only checked for their name."""
    child = subprocess.Popen([subject, which])
    events = Events()
    try:
        app = wait_for(lambda: app_named(child.pid))
        if app is None:
            failures.append(f"{which}: the program never showed up on the AT-SPI bus")
            return
        dialog = wait_for(lambda: next((w for w in app if w is not None), None))
        if dialog is None or dialog.getRole() != pyatspi.ROLE_DIALOG:
            role = dialog.getRoleName() if dialog is not None else "none"
            failures.append(f"{which}: the window's role is {role}, not dialog")
            return
        edits = wait_for(lambda: [n for n in descendants(dialog) if editable(n)])
        names = sorted(edit.name for edit in edits or [])
        if names != sorted(expected):
            failures.append(f"{which}: edits named {names}, expected {sorted(expected)}")
        for edit in edits or []:
            style = expected.get(edit.name)
            if style is None:
                continue
            want_role = pyatspi.ROLE_PASSWORD_TEXT if style == "password" else pyatspi.ROLE_TEXT
            if edit.getRole() != want_role:
                failures.append(f"{which}/{edit.name}: role {edit.getRoleName()}")
            edit.queryComponent().grabFocus()
            seen = events.collect(lambda: type_keys(title, SECRET))
            text = edit.queryText()
            got = text.getText(0, -1)
            shown = "*" * len(SECRET) if style == "password" else SECRET
            if got != shown:
                failures.append(f"{which}/{edit.name}: text {got!r}, expected {shown!r}")
            if text.caretOffset != len(SECRET):
                failures.append(f"{which}/{edit.name}: caret at {text.caretOffset}")
            inserts = [e for e in seen if e[0].startswith("object:text-changed:insert")]
            print(f"{which}/{edit.name}: {edit.getRoleName()}, text {got!r}, caret "
                  f"{text.caretOffset}, {len(seen)} events")
            carets = [e for e in seen if e[0] == "object:text-caret-moved"]
            if "".join(e[3] for e in inserts) != shown:
                failures.append(f"{which}/{edit.name}: inserts {inserts}")
            if not carets:
                failures.append(f"{which}/{edit.name}: no caret event")
            if style == "password":
                leaked = [e for e in seen if any(c in e[3] for c in SECRET)]
                if leaked or any(c in got for c in SECRET):
                    failures.append(f"{which}/{edit.name}: the password leaked: {leaked}")
                removed = events.collect(lambda: subprocess.run(
                    ["xdotool", "key", "BackSpace"], check=True))
                deletes = [e for e in removed if e[0].startswith("object:text-changed:delete")]
                if [e[3] for e in deletes] != ["*"]:
                    failures.append(f"{which}/{edit.name}: delete events {deletes}")
    finally:
        child.kill()
        child.wait()


def main():
    subject = sys.argv[1]
    failures = []
    check_dialog(subject, "welcome", "Welcome to Wardlock",
                 {"Master password": "password", "Master password again": "password"}, failures)
    check_dialog(subject, "change", "Change Password",
                 {"New Password": "password", "New Password Again": "password"}, failures)
    check_dialog(subject, "add", "",
                 {"Account": None, "Username": None, "Password": "clear", "Notes": None},
                 failures)
    for failure in failures:
        print("FAIL:", failure)
    print("atspi_check:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
