"""What the benchmarks that run a program on a private X server share.

A private Xvfb, the app started on it with a fresh home, its window found,
and a process's CPU ticks read from /proc/PID/stat.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ticks_per_second = os.sysconf("SC_CLK_TCK")

# Where each page's button sits in the 1200-point-wide window, from its
# top-left corner: the Analyze tab in the navigation row, and the gear at the
# row's trailing end (20 points of margin, a 32-point frame). The tabs are set
# in the bundled fonts, so these do not move with the machine's fonts.
PAGES = {
    "Analyze": (384, 26),
    "Settings": (1164, 26),
}


def exit_on_terminate():
    """Turns SIGTERM into an exit, so that the script's finally clauses stop
    the X server and the programs it started."""
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(f"stopped by signal {number}"))


def require(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing: run scripts/setup")


def cpu_ticks(pid):
    """(utime + stime, cutime + cstime) of a process, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    # The command name may hold spaces and parentheses; the fields after it do not.
    fields = text[text.rindex(")") + 2:].split()
    # fields[0] is the state (field 3 of stat): utime is field 14.
    own = int(fields[11]) + int(fields[12])
    children = int(fields[13]) + int(fields[14])
    return own, children


def start_display(number=None):
    """A private Xvfb: on display `number`, or on the first free one when none.

    Returns the server's process and the display's name, once it takes
    connections."""
    read_end, write_end = os.pipe()
    command = ["Xvfb"]
    if number is not None:
        command.append(f":{number}")
    # -noreset: by default the server resets when its last client leaves,
    # and a program starting during that reset cannot connect; between two
    # programs of a benchmark it has no client at all.
    command += ["-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"]
    server = subprocess.Popen(command, pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    written = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not written.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                server.kill()
                sys.exit("Xvfb did not start" + (f" on :{number}" if number is not None else ""))
            written += chunk
    return server, ":" + written.decode().strip()


def stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def find_window(display, pid, name, deadline):
    """The id of the visible window of process `pid` titled exactly `name`."""
    env = dict(os.environ, DISPLAY=display)
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", f"^{name}$"],
                               env=env, capture_output=True, text=True)
        windows = found.stdout.split()
        if windows:
            return windows[0]
        time.sleep(0.2)
    return None


def xdotool(display, *arguments):
    subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=display), check=True)


class App:
    """The app on `display` with a fresh home, its window shown."""

    def __init__(self, path, display):
        self.display = display
        self.home = tempfile.mkdtemp(prefix="velmoret-bench-")
        home = self.home
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("QT_", "XDG_", "DBUS_", "WAYLAND_"))}
        env.update({
            "DISPLAY": display,
            "QT_QPA_PLATFORM": "xcb",
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_RUNTIME_DIR": home,
        })
        self.process = subprocess.Popen([os.path.abspath(path)], env=env, cwd=home,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = find_window(display, self.process.pid, "Velmoret", time.monotonic() + 30)
        if self.window is None:
            self.close()
            sys.exit("the app's window did not appear")

    def open(self, page):
        x, y = PAGES[page]
        xdotool(self.display, "mousemove", "--window", self.window, str(x), str(y), "click", "1")
        # Off the window's controls, so no hover effect is left running.
        xdotool(self.display, "mousemove", "1590", "990")

    def check_running(self):
        if self.process.poll() is not None:
            sys.exit(f"the app stopped with status {self.process.returncode}")

    def close(self):
        stop(self.process)
        shutil.rmtree(self.home, ignore_errors=True)


def measure(process, seconds):
    """CPU seconds of `process` itself and of its finished children over
    `seconds` of wall-clock time, and the time that passed."""
    start_ticks = cpu_ticks(process.pid)
    start_time = time.monotonic()
    time.sleep(seconds)
    end_ticks = cpu_ticks(process.pid)
    elapsed = time.monotonic() - start_time
    own = (end_ticks[0] - start_ticks[0]) / ticks_per_second
    children = (end_ticks[1] - start_ticks[1]) / ticks_per_second
    return own, children, elapsed
