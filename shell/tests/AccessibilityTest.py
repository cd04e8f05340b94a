#!/usr/bin/python3
"""The calculator as a screen reader meets it, through AT-SPI.

Run inside a private session bus (dbus-run-session) with the program and the accessibility bus's
launcher as the arguments; skips (status 77) where there is no launcher. Starts a virtual X
server, the accessibility bus and the program, and from the keyboard:
1. presses Enter on the "＋" key with the field empty, and checks that the box is an alert whose
   message is the name of a label inside it, told once (not as its description too) and not
   focusable (a screen reader may leave a focusable label out of an alert), with the focus on OK;
2. tabs into the field: its focus comes before its caret;
3. types 25, leaves the field and tabs back into it: its one attribute run covers its text.
Every process it starts it stops by its id.
"""
import os
import subprocess
import sys
import time

from gi.repository import GLib

from Processes import start, start_xvfb, stop_all
from QtWarnings import program_warnings

# The message as it is told in an English locale, in words.
MESSAGE = "'' is not a floating-point number."
EVENTS = []


def wait_for(what, find, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while GLib.MainContext.default().iteration(False):
            pass  # the events that have come
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    sys.exit(f"FAIL: {what} did not appear; events: {[(e[0], e[2], e[3]) for e in EVENTS]}")


def descendants(accessible):
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            yield child
            yield from descendants(child)


def main():
    program, launcher = sys.argv[1], sys.argv[2]
    if not os.access(launcher, os.X_OK):
        print(f"SKIP: no AT-SPI bus launcher (at-spi-bus-launcher) was found when the build was configured "
              f"({launcher}); at-spi2-core provides it")
        sys.exit(77)
    display = start_xvfb()
    environment = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       LC_ALL="C.UTF-8", LANGUAGE="")
    os.environ["DISPLAY"] = display
    start([launcher, "--launch-immediately"], env=environment)

    import pyatspi  # after the accessibility bus is there

    events = EVENTS
    pyatspi.Registry.registerEventListener(
        lambda event: events.append((event.type, event.source, event.any_data, event.detail1)),
        "object:text-changed:insert", "object:text-caret-moved", "object:state-changed:focused")
    program_process = start([program], env=environment, stderr=subprocess.PIPE, text=True)

    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(index)
            if candidate is not None and any(child.name == "Form1" for child in candidate):
                return candidate
        return None

    calculator = wait_for("the calculator on the accessibility bus", application)
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Form1$"], env=environment,
                            capture_output=True, text=True, timeout=60, check=True).stdout.split()[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "Return"], env=environment, timeout=60, check=True)

    def alert():
        for child in calculator:
            if child is not None and child.getRole() == pyatspi.ROLE_ALERT:
                return child
        return None

    box = wait_for("an alert", alert)
    # A static text is a label to Qt before 6.8.
    text_roles = {pyatspi.ROLE_LABEL, getattr(pyatspi, "ROLE_STATIC", pyatspi.ROLE_LABEL)}
    texts = [child for child in descendants(box) if child.getRole() in text_roles and child.name]
    labels = [text.name for text in texts]
    focusable = [text.name for text in texts if text.getState().contains(pyatspi.STATE_FOCUSABLE)]
    buttons = [child for child in descendants(box) if child.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    focused = wait_for("the focus on OK", lambda: next(
        (button for button in buttons if button.getState().contains(pyatspi.STATE_FOCUSED)), None))
    print(f"opened: {box.getRoleName()} \"{box.name}\", description \"{box.description}\"; "
          f"labels {labels}, focusable {focusable}; focus on {focused.getRoleName()} \"{focused.name}\"")

    failures = []
    if box.description:
        failures.append(f"description {box.description!r}: the message would be told twice")
    if labels != [MESSAGE]:
        failures.append(f"labels {labels!r}")
    if focusable:
        failures.append(f"focusable labels {focusable!r}: a screen reader may leave them out of the alert")
    if focused.name != "OK":
        failures.append(f"focus on {focused.name!r}")
    focused.queryAction().doAction(0)  # closes the box
    wait_for("the box closing", lambda: None if alert() is not None else True)

    def key(*keys):
        subprocess.run(["xdotool", "key", "--delay", "100", *keys], env=environment, timeout=60, check=True)

    def role_of(accessible):
        try:
            return accessible.getRole()
        except Exception:
            return None

    # 2. Into the empty field: its focus first, then its caret.
    del events[:]
    key(*["Tab"] * 5)
    field = wait_for("the field's focus", lambda: next(
        (source for kind, source, _, detail in events
         if kind.startswith("object:state-changed:focused") and detail == 1 and role_of(source) in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT)), None))
    field_events = [kind for kind, source, _, detail in events if source == field
                    and (kind == "object:text-caret-moved" or (kind.startswith("object:state-changed:focused") and detail == 1))]
    print(f"field events after Tab: {field_events}")
    if not field_events or not field_events[0].startswith("object:state-changed:focused"):
        failures.append(f"the field's caret comes before its focus: {field_events}")

    # 3. Out of the field that holds 25 and back: one attribute run over its whole text.
    key("2", "5", "shift+Tab")
    wait_for("the focus on =", lambda: True if not field.getState().contains(pyatspi.STATE_FOCUSED) else None)
    key("Tab")
    wait_for("the field's focus", lambda: True if field.getState().contains(pyatspi.STATE_FOCUSED) else None)
    attributes, run_start, run_end = field.queryText().getAttributeRun(0, False)
    print(f"field text {field.queryText().getText(0, -1)!r}, attribute run at 0: {attributes}, {run_start}, {run_end}")
    if (run_start, run_end) != (0, field.queryText().characterCount):
        failures.append(f"the attribute run at 0 is {run_start} to {run_end}")
    # 4. Qt's bridge had nothing to warn of: no event from an object without the interface it needs.
    program_process.terminate()
    warnings = program_warnings(program_process.communicate(timeout=10)[1].splitlines())
    if warnings:
        failures.append(f"Qt warned: {warnings}")
    if failures:
        sys.exit("FAIL: " + "; ".join(failures))


try:
    main()
finally:
    stop_all()
