#!/usr/bin/python3
"""The error box as a screen reader meets it, through AT-SPI.

Run inside a private session bus (dbus-run-session) with the program as the argument. Starts a
virtual X server, the accessibility bus and the program, presses Enter on the "＋" key with the
field empty, and checks that the box is an alert whose message is its description and the name
of a label inside it, with the focus on OK. Every process it starts it stops by its id.
"""
import os
import subprocess
import sys
import time

MESSAGE = "'' は浮動小数点数ではありません."
processes = []


def start(arguments, **options):
    process = subprocess.Popen(arguments, **options)
    processes.append(process)
    return process


def wait_for(what, find, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    sys.exit(f"FAIL: {what} did not appear")


def descendants(accessible):
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            yield child
            yield from descendants(child)


def main():
    program = sys.argv[1]
    read_end, write_end = os.pipe()
    # -noreset: the server would reset when the bus launcher, its first client, lets go, and drop
    # the calculator if it connected just then.
    start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
          pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    display = ":" + os.read(read_end, 16).decode().strip()
    environment = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    os.environ["DISPLAY"] = display
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=environment)

    import pyatspi  # after the accessibility bus is there

    start([program], env=environment)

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
    labels = [child.name for child in descendants(box) if child.getRole() == pyatspi.ROLE_LABEL and child.name]
    buttons = [child for child in descendants(box) if child.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    focused = wait_for("the focus on OK", lambda: next(
        (button for button in buttons if button.getState().contains(pyatspi.STATE_FOCUSED)), None))
    print(f"opened: {box.getRoleName()} \"{box.name}\", description \"{box.description}\"; "
          f"labels {labels}; focus on {focused.getRoleName()} \"{focused.name}\"")

    failures = []
    if box.description != MESSAGE:
        failures.append(f"description {box.description!r}")
    if labels != [MESSAGE]:
        failures.append(f"labels {labels!r}")
    if focused.name != "OK":
        failures.append(f"focus on {focused.name!r}")
    focused.queryAction().doAction(0)  # closes the box
    wait_for("the box closing", lambda: None if alert() is not None else True)
    if failures:
        sys.exit("FAIL: " + "; ".join(failures))


try:
    main()
finally:
    for process in reversed(processes):
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
