#!/usr/bin/python3
"""What the Orca screen reader says while the calculator is used from the keyboard alone.

Run with the program, a locale and the accessibility bus's launcher as arguments. It runs itself
again in a PID namespace of its own, with its own /proc, where the machine allows one, and in a
private session bus: Orca refuses to start while another Orca of the same user runs, and an Orca
of the user's own is then out of its sight and out of its reach. Where no namespace can be made
and another Orca runs, or where there is no launcher, it skips (status 77) and says why.

Starts a virtual X server, a window manager, the accessibility bus, speech-dispatcher (espeak-ng,
sound to ALSA's null device, every message logged), Orca and the program, all with their
settings, runtime files and logs in one temporary folder. Then, as a user without sight would:
listens to the start, calculates 2 + 3 = with Tab, digits and Enter, tabs into the result, types
a text that is not a number and presses = for the error box, closes it, divides 1 by 0, and
presses = on the division's text for the box again. What Orca sent to speech-dispatcher is read
from its log; every phase prints what was said, in the locale's words. The program's warnings
are read from its standard error. Every process it starts it stops by its id, and it removes the
folder.
"""
import html
import os
import re
import shutil
import socket as sockets
import subprocess
import sys
import tempfile
import time

from Processes import start, start_xvfb, stop_all
from QtWarnings import program_warnings

# The keys' and the field's names and the words for a bad entry and a division by zero, as the
# locale gives them.
NAMES = {
    "ja": {"plus": "たす", "equals": "イコール", "divide": "わる", "field": "にゅうりょくらん",
           "not a number": "'x' は ふどうしょうすうてんすう では ありません。",
           "division by zero": "エラー。 ゼロ で わりました。"},
    "en": {"plus": "plus", "equals": "equals", "divide": "divided by", "field": "entry field",
           "not a number": "'x' is not a floating-point number.",
           "division by zero": "Error: division by zero."},
}
# Any one wait; generous for a loaded machine and the sanitizer build.
WAIT_SECONDS = 90

class Speech:
    """The messages that speech-dispatcher queued for speaking, in order, from its log."""

    QUEUED = re.compile(r"Queueing message \|(.*)\| with priority")

    def __init__(self, log, socket):
        self.log = log
        self.socket = socket
        self.said = []
        self.read_to = 0

    def flush(self):
        """Has speech-dispatcher log a connection, which pushes out what its log buffer holds."""
        try:
            with sockets.socket(sockets.AF_UNIX, sockets.SOCK_STREAM) as client:
                client.settimeout(5)
                client.connect(self.socket)
                client.sendall(b"QUIT\r\n")
                client.recv(1024)
        except OSError:
            pass

    def refresh(self):
        try:
            with open(self.log, "rb") as file:
                file.seek(self.read_to)
                data = file.read()
        except FileNotFoundError:
            return
        end = data.rfind(b"\n") + 1
        self.read_to += end
        for line in data[:end].decode("utf-8", "replace").splitlines():
            match = self.QUEUED.search(line)
            if match:
                self.said.append(html.unescape(re.sub(r"<[^>]*>", "", match.group(1))).strip())

    def mark(self):
        self.refresh()
        return len(self.said)

    def since(self, mark):
        self.refresh()
        return self.said[mark:]

    def settle(self, quiet=1.5):
        """Waits until nothing more has been said for `quiet` seconds; at most WAIT_SECONDS."""
        end = time.monotonic() + WAIT_SECONDS
        count, since = self.mark(), time.monotonic()
        while time.monotonic() < end and time.monotonic() - since < quiet:
            time.sleep(0.1)
            if self.mark() != count:
                count, since = self.mark(), time.monotonic()

    def wait_for(self, what, mark, found, watched):
        """Waits until `found` holds for what was said since `mark`; fails after WAIT_SECONDS."""
        end = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < end:
            for process, name in watched:
                if process.poll() is not None:
                    sys.exit(f"FAIL: {name} ended (status {process.returncode}) while waiting for {what}")
            if found(self.since(mark)):
                return self.since(mark)
            self.flush()
            time.sleep(0.2)
        sys.exit(f"FAIL: Orca did not say {what}; it said {self.since(mark)}")


def configure_speech(folder):
    """speech-dispatcher's settings: the system's, with espeak-ng, the null sound device and a full log."""
    shutil.copytree("/etc/speech-dispatcher", f"{folder}/speech-dispatcher")
    with open(f"{folder}/speech-dispatcher/speechd.conf", "a") as conf:
        conf.write('\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\nDefaultModule espeak-ng\n'
                   'LogLevel 5\nLogDir "stdout"\nDisableAutoSpawn\n')


def says(text):
    return lambda said: any(text in line for line in said)


class Session:
    """A desktop with Orca listening, the calculator in it, and what went wrong so far."""

    def __init__(self, folder, program, locale, launcher):
        self.folder = folder
        self.names = NAMES["ja" if locale.startswith("ja") else "en"]
        self.failures = []
        for sub in ["run", "config", "data", "cache", "log", "orca"]:
            os.makedirs(f"{folder}/{sub}", mode=0o700)
        configure_speech(f"{folder}/config")

        socket = f"{folder}/run/speechd.sock"
        self.environment = dict(os.environ, DISPLAY=start_xvfb(), HOME=folder, XDG_RUNTIME_DIR=f"{folder}/run",
                                XDG_CONFIG_HOME=f"{folder}/config", XDG_DATA_HOME=f"{folder}/data",
                                XDG_CACHE_HOME=f"{folder}/cache", GSETTINGS_BACKEND="memory",
                                LANG=locale, LC_ALL=locale, LANGUAGE="", SPEECHD_ADDRESS=f"unix_socket:{socket}",
                                QT_QPA_PLATFORM="xcb")
        quiet = {"env": self.environment, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        start(["openbox"], **quiet)
        start([launcher, "--launch-immediately"], **quiet)
        log = f"{folder}/log/speech-dispatcher.log"
        with open(log, "wb") as output:
            speechd = start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir",
                             f"{folder}/config/speech-dispatcher", "--socket-path", socket], env=self.environment,
                            stdout=output, stderr=subprocess.STDOUT)
        self.speech = Speech(log, socket)
        self.speech.wait_for("nothing: speech-dispatcher did not start", 0, lambda said: os.path.exists(socket),
                             [(speechd, "speech-dispatcher")])
        orca = start(["orca", "--user-prefs", f"{folder}/orca", "--debug-file", f"{folder}/log/orca.log"], **quiet)
        self.watched = [(speechd, "speech-dispatcher"), (orca, "Orca (is another Orca running for this user?)")]
        self.wait_for("that it is on", 0, lambda said: len(said) > 0)
        self.speech.settle()

        self.errors = open(f"{folder}/log/calculator.log", "w")
        self.before_start = self.speech.mark()
        calculator = start([program], env=self.environment, stderr=self.errors)
        self.watched.append((calculator, "the calculator"))

    def wait_for(self, what, mark, found):
        return self.speech.wait_for(what, mark, found, self.watched)

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "150", *keys], env=self.environment, timeout=60, check=True)

    def keys_until(self, keys, name):
        """Presses `keys` and waits until Orca has said the name `name` of the locale's."""
        mark = self.speech.mark()
        self.key(*keys)
        self.wait_for(f"\"{self.names[name]}\"", mark, says(self.names[name]))

    def press(self, title, what, found):
        """Presses Enter on the focused key; returns what is said until `found` holds, and 2 s more."""
        mark = self.speech.mark()
        self.key("Return")
        self.wait_for(what, mark, found)
        time.sleep(2)
        said = self.speech.since(mark)
        phase(title, said)
        return said

    def said_once(self, said, text, what):
        if sum(line.count(text) for line in said) != 1:
            self.failures.append(f"{what} {text!r} is not said once: {said}")

    def program_warnings(self):
        time.sleep(2)
        self.errors.flush()
        with open(f"{self.folder}/log/calculator.log") as log:
            return program_warnings(log)


def phase(title, said):
    print(f"{title}: {' / '.join(said)}")


def start_up(session):
    """1. The window and the focused key."""
    plus = session.names["plus"]
    session.wait_for(f"\"{plus}\"", session.before_start, says(plus))
    session.speech.settle()
    phase("start-up", session.speech.since(session.before_start))


def two_plus_three(session):
    """2. 2 + 3 =: into the field, 2, back to "+", Enter; into the field, 3, back to "=", Enter."""
    session.keys_until(["Tab"] * 5, "field")
    session.keys_until(["2", *["shift+Tab"] * 5], "plus")
    session.keys_until(["Return", *["Tab"] * 5], "field")
    session.keys_until(["3", "shift+Tab"], "equals")
    said = session.press("after 2 + 3 =", "the result 5", lambda said: "5" in said)
    if said.count("5") != 1:
        session.failures.append(f"the result is said {said.count('5')} times: {said}")


def into_the_result(session):
    """3. Into the field that holds the result: the field first, then its text."""
    field = session.names["field"]
    mark = session.speech.mark()
    session.key("Tab")
    session.wait_for(f"\"{field}\"", mark, says(field))
    time.sleep(2)
    said = session.speech.since(mark)
    phase("Tab into the result", said)
    # A text read before the field's name belongs to no field.
    named = next((index for index, line in enumerate(said) if field in line), len(said))
    if not any("5" in line for line in said[named:]):
        session.failures.append(f"the field is not read with its number after its name: {said}")


def not_a_number(session):
    """4. A text that is not a number, then "=": the box, its message in the locale's words."""
    session.keys_until(["x", "shift+Tab"], "equals")
    message = session.names["not a number"]
    session.said_once(session.press("the box opens", "OK", says("OK")), message, "the message")
    session.keys_until(["Escape"], "equals")


def division_by_zero(session):
    """5. 1 ÷ 0 =: the division-by-zero text, in the locale's words."""
    session.keys_until(["Tab", "1", "shift+Tab", "shift+Tab"], "divide")
    session.keys_until(["Return", "Tab", "Tab"], "field")
    session.keys_until(["0", "shift+Tab"], "equals")
    words = session.names["division by zero"]
    session.said_once(session.press("after 1 ÷ 0 =", f"{words!r}", says(words)), words, "the division by zero")


def box_again(session):
    """6. "=" again, on the division's text: the box once more, its new message once.

    On a loaded machine Orca 48 now and then presents a shown-again alert without its label; the
    box is then opened once more, and only a second miss fails.
    """
    second = session.names["not a number"].split("'")[-1]
    said = session.press("the box again", "OK", says("OK"))
    if sum(line.count(second) for line in said) == 0:
        print("the second message was not said; the box once more")
        session.keys_until(["Escape"], "equals")
        said = session.press("the box once more", "OK", says("OK"))
    session.said_once(said, second, "the second message")
    session.key("Escape")


def main(folder):
    program, locale, launcher = sys.argv[1:4]
    if not os.access(launcher, os.X_OK):
        print(f"SKIP: no AT-SPI bus launcher (at-spi-bus-launcher) was found when the build was configured "
              f"({launcher}); at-spi2-core provides it")
        sys.exit(77)
    session = Session(folder, program, locale, launcher)
    for step in [start_up, two_plus_three, into_the_result, not_a_number, division_by_zero, box_again]:
        step(session)
    # Qt's bridge had nothing to warn of but what is not the program's.
    warnings = session.program_warnings()
    if warnings:
        session.failures.append(f"Qt warned {len(warnings)} times, first: {warnings[0]}")
    if session.failures:
        sys.exit("FAIL: " + "; ".join(session.failures))


def isolated():
    """Runs this script again in a namespace of its own and a private session bus; returns there."""
    if os.environ.get(ISOLATED) == "1":
        return
    os.environ[ISOLATED] = "1"
    again = ["dbus-run-session", "--", sys.executable, "-B", *sys.argv]
    flags = ["--pid", "--fork", "--mount", "--propagation", "unchanged", "--kill-child"]
    if os.geteuid() != 0:
        flags = ["--user", "--map-root-user", *flags]
    # A /proc of the namespace's own, made private first so that nothing outside sees it mounted.
    # (unshare's --mount-proc makes every mount private, which fails in a chroot, whose root is no
    # mount point.)
    own_proc = ["sh", "-c", 'mount --make-rprivate /proc && mount -t proc proc /proc && exec "$@"', "sh"]
    if subprocess.run(["unshare", *flags, *own_proc, "true"], capture_output=True).returncode == 0:
        os.execvp("unshare", ["unshare", *flags, "--", *own_proc, *again])
    others = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True)
    if others.stdout.split():
        print(f"SKIP: another Orca runs for this user (process {', '.join(others.stdout.split())}), which Orca "
              "will not start beside, and this machine allows no PID namespace to keep them apart")
        sys.exit(77)
    os.execvp(again[0], again)


ISOLATED = "CALCULATOR_SCREEN_READER_ISOLATED"
isolated()
folder = tempfile.mkdtemp(prefix="calculator-screen-reader-")
try:
    main(folder)
finally:
    stop_all()
    shutil.rmtree(folder, ignore_errors=True)
