"""The processes that a test script starts, each stopped by its id when the script ends."""
import os
import subprocess

_started = []


def start(arguments, **options):
    """Starts a process that stop_all will stop."""
    process = subprocess.Popen(arguments, **options)
    _started.append(process)
    return process


def start_xvfb(size="1024x768"):
    """Starts a virtual X server on a display number it picks itself, never a user's; returns the
    display (":N")."""
    read_end, write_end = os.pipe()
    # -noreset: the server would reset when its first client (the accessibility bus launcher)
    # lets go, and drop the others if they connected just then.
    start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24", "-nolisten", "tcp", "-noreset"],
          pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    # The server writes the number and its line end apart, and fails if the pipe is closed between.
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb ended before it told its display")
        number += chunk
    os.close(read_end)
    return ":" + number.decode().strip()


def stop_all():
    """Stops every process started, the last first: asks it to end, and kills it after 10 s."""
    for process in reversed(_started):
        if process.poll() is None:
            process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    _started.clear()
