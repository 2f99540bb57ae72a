#!/usr/bin/env python3
"""Times the installer's start-up against a bare window program of the same window size:
both started the same way (`wine PROGRAM` in one warm prefix, on a private Xvfb display),
alternating, each run timed from the start of the process until X reports its 520 x 390
window mapped, and until the window's centre shows the program's first paint (the
installer's blue background, the bare window's white). Prints the medians and their
ratios, and writes the same as JSON.

  scripts/startup-timing.py [--runs N] [--build DIR] [--out DIR] [--also LABEL=EXE]...

--build is the 64-bit build (default build/x86_64), --out where startup.json and
startup.txt go (default BUILD/bench); --also times a further program in the same run
(for example an older build of the installer), compared with the bare window too.
Runs in a process scope of its own, which stops whatever it leaves running.
"""
import argparse
import ctypes
import json
import select
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
SCRIPTS = ROOT / "scripts"
SIZE = (520, 390)
GOAL = 1.2
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
CENTRE = (260, 195)
# What the centre of each window shows once painted.
PAINTED = {
    "bare window": lambda r, g, b: (r, g, b) == (255, 255, 255),
    "installer": lambda r, g, b: b >= 200 and r <= 120,  # the background image's blue
}
PAINTED["GDI+ window"] = PAINTED["installer"]


class MapWatcher:
    """Notes when each window of the wanted size is mapped on the display."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        self.x.XSelectInput(self.dpy, self.x.XDefaultRootWindow(self.dpy), SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.dpy)
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        # A window that goes while it is looked at is no reason to end this script.
        self.ignore_errors = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        self.x.XSetErrorHandler(self.ignore_errors)
        self.poll_dpy = self.x.XOpenDisplay(display.encode())
        self.lock = threading.Lock()
        self.mapped = []  # (monotonic time, window)
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.listen, daemon=True)
        self.thread.start()

    def listen(self):
        event = ctypes.create_string_buffer(192)    # XEvent
        attrs = ctypes.create_string_buffer(256)    # XWindowAttributes
        fd = self.x.XConnectionNumber(self.dpy)
        while not self.stopping.is_set():
            select.select([fd], [], [], 0.1)
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, event)
                now = time.monotonic()
                if ctypes.c_int.from_buffer(event, 0).value != MAP_NOTIFY:
                    continue
                window = ctypes.c_ulong.from_buffer(event, 40).value  # XMapEvent.window
                if not self.x.XGetWindowAttributes(self.dpy, window, attrs):
                    continue
                if (ctypes.c_int.from_buffer(attrs, 8).value, ctypes.c_int.from_buffer(attrs, 12).value) == SIZE:
                    with self.lock:
                        self.mapped.append((now, window))
        self.x.XCloseDisplay(self.dpy)

    def centre(self, window):
        """The window's centre pixel as (r, g, b); None when it cannot be read."""
        image = self.x.XGetImage(self.poll_dpy, window, CENTRE[0], CENTRE[1], 1, 1, ALL_PLANES, Z_PIXMAP)
        if not image:
            return None
        data = ctypes.c_void_p.from_address(image + 16).value  # XImage.data
        pixel = ctypes.c_uint32.from_address(data).value if data else 0
        self.x.XFree(data)
        self.x.XFree(image)
        return (pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255

    def close(self):
        """Leaves the display before it goes: Xlib ends the process when its server vanishes."""
        self.stopping.set()
        self.thread.join()
        self.x.XCloseDisplay(self.poll_dpy)

    def first_after(self, start):
        with self.lock:
            return next(((t, w) for t, w in self.mapped if t >= start), None)


def time_start(exe, painted, env, watcher, timeout=60):
    """Seconds from starting exe until its window is mapped and until it shows its first
    paint; the program is ended afterwards."""
    start = time.monotonic()
    program = subprocess.Popen(["wine", exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def wait(what, done):
            while (found := done()) is None:
                if program.poll() is not None:
                    raise RuntimeError(f"{exe} ended before {what} (exit {program.returncode})")
                if time.monotonic() - start > timeout:
                    raise RuntimeError(f"no {what} of {exe} after {timeout} s")
                time.sleep(0.001)
            return found
        mapped, window = wait("window", lambda: watcher.first_after(start))

        def shown():
            pixel = watcher.centre(window)
            return time.monotonic() if pixel and painted(*pixel) else None
        return mapped - start, wait("paint", shown) - start
    finally:
        program.kill()
        program.wait()
        time.sleep(1.0)  # the server and the display finish with the ended process


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--build", default=str(ROOT / "build" / "x86_64"))
    parser.add_argument("--out")
    parser.add_argument("--also", action="append", default=[], metavar="LABEL=EXE")
    args = parser.parse_args()
    if not os.environ.get("STARTUP_TIMING_SCOPED"):
        os.environ["STARTUP_TIMING_SCOPED"] = "1"
        os.execvp(sys.executable, [sys.executable, str(SCRIPTS / "scope.py"), "run", "--name", "startup-timing",
                                   "--timeout", "1800", "--", sys.executable, *sys.argv])

    build = Path(args.build).resolve()
    out = Path(args.out or build / "bench").resolve()
    out.mkdir(parents=True, exist_ok=True)
    programs = {"installer": str(build / "LabelPrinterSetup.exe"), "bare window": str(build / "bare_window.exe"),
                "GDI+ window": str(build / "gdiplus_window.exe")}
    painted = dict(PAINTED)
    for also in args.also:  # further builds of the installer
        label, _, exe = also.partition("=")
        if not exe:
            sys.exit(f"startup-timing: --also wants LABEL=EXE, not {also}")
        programs[label] = str(Path(exe).resolve())
        painted[label] = PAINTED["installer"]
    for exe in programs.values():
        if not Path(exe).is_file():
            sys.exit(f"startup-timing: {exe} is not built")
    template = os.environ.get("WINE_TEMPLATE_PREFIX", str(build / "wine-template"))
    subprocess.run([str(SCRIPTS / "make-prefix.sh"), template], check=True)

    prefix = Path(tempfile.mkdtemp(prefix="startup-prefix."))
    display = None
    keeper = None
    watcher = None
    env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
               LC_ALL="en_US.UTF-8")
    try:
        subprocess.run(["cp", "-a", template + "/.", str(prefix)], check=True)
        display = subprocess.run([str(SCRIPTS / "start-xvfb.sh")], check=True, capture_output=True,
                                 text=True).stdout.strip()
        env["DISPLAY"] = display
        watcher = MapWatcher(display)
        # The prefix kept warm: its server and services stay up while a program waits on
        # its input, as on a machine where Wine already runs.
        keeper = subprocess.Popen(["wine", "cmd"], env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        for name, exe in programs.items():  # warm-up, not counted
            time_start(exe, painted[name], env, watcher)
        times = {name: [] for name in programs}
        for i in range(args.runs):
            order = list(programs.items())
            order = order[i % len(order):] + order[:i % len(order)]
            for name, exe in order:
                times[name].append(time_start(exe, painted[name], env, watcher))
    finally:
        if keeper:
            keeper.stdin.close()
            try:
                keeper.wait(timeout=10)
            except subprocess.TimeoutExpired:
                keeper.kill()
        for flag in ("-k", "-w"):
            subprocess.run(["wineserver", flag], env=env, stderr=subprocess.DEVNULL, timeout=60)
        if watcher:
            watcher.close()
        if display:
            subprocess.run([str(SCRIPTS / "start-xvfb.sh"), "--stop", display])
        shutil.rmtree(prefix, ignore_errors=True)

    lines = [f"start-up, {args.runs} alternating runs each, prefix kept warm"]
    result = {"runs": args.runs, "goal": GOAL, "programs": {name: {"exe": exe} for name, exe in programs.items()}}
    for index, event in enumerate(("mapped", "painted")):
        medians = {name: statistics.median(t[index] for t in runs) for name, runs in times.items()}
        bare = medians["bare window"]
        lines.append(f"until the window is {event}:")
        for name, runs in times.items():
            ratio = "" if name == "bare window" else f"  ratio {medians[name] / bare:.3f}"
            lines.append(f"  {name:12s} median {medians[name] * 1000:7.1f} ms{ratio}   runs: "
                         + " ".join(f"{t[index] * 1000:.0f}" for t in runs))
            result["programs"][name][event] = {"median_ms": medians[name] * 1000,
                                               "ratio_to_bare_window": medians[name] / bare,
                                               "runs_ms": [t[index] * 1000 for t in runs]}
        ratio = medians["installer"] / bare
        lines.append(f"  installer / bare window {ratio:.3f}, goal at most {GOAL} ({ratio / GOAL:.2f} of the goal)")
        result[event] = {"ratio": ratio, "ratio_to_goal": ratio / GOAL}
    text = "\n".join(lines)
    print(text)
    (out / "startup.txt").write_text(text + "\n")
    (out / "startup.json").write_text(json.dumps(result, indent=2) + "\n")


if __name__ == "__main__":
    main()
