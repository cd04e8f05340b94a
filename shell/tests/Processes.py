"""The processes that a test script starts, each stopped by its id when the script ends."""
import subprocess

_started = []


def start(arguments, **options):
    """Starts a process that stop_all will stop."""
    process = subprocess.Popen(arguments, **options)
    _started.append(process)
    return process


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
