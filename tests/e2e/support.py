"""Runs the real installer in a real window under Xvfb, in a throwaway Wine prefix,
and drives it with the mouse and keyboard through xdotool."""
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPTS = ROOT / "scripts"
CONVERT = "/usr/bin/convert"  # the image tool; /usr/local/bin may hold a stand-in
IMPORT = "/usr/bin/import"

# The simulated printer: row 1 of the shipped model table.
PRINTER = dict(model="TL420", vid="3a7c", pid="0420", serial="SN001",
               hwid="TL420_USB_Printer", port="USB001")
WIZARD_SIZE = (520, 390)
NEXT = (458, 362)       # centre of the Next button
FINISH = (260, 305)     # centre of the result button
HEADER_BAND = (236, 244, 252)


class Failure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, timeout=20.0, interval=0.2, what="condition"):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise Failure(f"timed out waiting for {what}")


class Session:
    """One Xvfb display and one Wine prefix copied from the template."""

    def __init__(self, name, language="en_US.UTF-8", display=None):
        self.name = name
        self.template = os.environ["WINE_TEMPLATE_PREFIX"]
        self.setup_exe = os.environ["SETUP_EXE"]
        self.usbsim_exe = os.environ.get("USBSIM_EXE") or str(Path(self.setup_exe).with_name("usbsim.exe"))
        self.info_exe = os.environ.get("SETUPINFO_EXE") or str(Path(self.setup_exe).with_name("setupinfo.exe"))
        self.artifacts = Path(os.environ.get("ARTIFACT_DIR", tempfile.gettempdir())) / name
        self.language = language
        self.own_display = display is None
        self.display = display
        self.prefix = None
        self.program = None

    # -- set-up and tear-down
    def __enter__(self):
        try:
            subprocess.run([str(SCRIPTS / "make-prefix.sh"), self.template], check=True)
            self.prefix = Path(tempfile.mkdtemp(prefix="wine-e2e."))
            subprocess.run(["cp", "-a", self.template + "/.", str(self.prefix)], check=True)
            if self.own_display:
                self.display = subprocess.run([str(SCRIPTS / "start-xvfb.sh")], check=True,
                                              capture_output=True, text=True).stdout.strip()
            self.artifacts.mkdir(parents=True, exist_ok=True)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        """Stops the program, every Wine process of the prefix and the display, whatever failed."""
        try:
            if self.program and self.program.poll() is None:
                self.program.kill()
                self.program.wait(timeout=10)
        finally:
            try:
                if self.prefix:
                    self.stop_wine()
            finally:
                if self.own_display and self.display:
                    subprocess.run([str(SCRIPTS / "start-xvfb.sh"), "--stop", self.display])
                if self.prefix and os.environ.get("KEEP_PREFIX") != "1":
                    shutil.rmtree(self.prefix, ignore_errors=True)
        return False

    def stop_wine(self):
        for flag in ("-k", "-w"):
            subprocess.run(["wineserver", flag], env=self.env(), stderr=subprocess.DEVNULL, timeout=60)

    def env(self):
        env = dict(os.environ)
        env.update(WINEPREFIX=str(self.prefix), WINEDEBUG="err+all,fixme-all",
                   LC_ALL=self.language, WINEDLLOVERRIDES="mscoree,mshtml=")
        if self.display:
            env["DISPLAY"] = self.display
        return env

    def wine(self, *args, check_rc=True):
        r = subprocess.run(["wine", *args], env=self.env(), capture_output=True, text=True,
                           encoding="utf-8", errors="replace")
        if check_rc and r.returncode != 0:
            raise Failure(f"wine {args[0]} failed ({r.returncode}): {r.stdout}{r.stderr}")
        return r.stdout

    # -- the host's view of the prefix
    def c_drive(self):
        return self.prefix / "drive_c"

    def temp_dir(self):
        return self.c_drive() / "users" / os.environ.get("USER", "root") / "Temp"

    # -- the simulated printer
    def plug(self, **overrides):
        p = dict(PRINTER, **overrides)
        args = [self.usbsim_exe, "plug", "--vid", p["vid"], "--pid", p["pid"], "--serial", p["serial"],
                "--hwid", p["hwid"], "--port", p["port"]]
        self.wine(*args)

    # -- the program
    def start(self):
        self.program_log = self.artifacts / "wine.log"
        for attempt in (1, 2):
            with open(self.program_log, "ab") as log:
                self.program = subprocess.Popen(["wine", self.setup_exe], env=self.env(),
                                                stdout=log, stderr=log)
            found = wait_for(lambda: self.find_wizard() or (not self.running() and "exited"),
                             timeout=60, what="the wizard window")
            if found != "exited":
                break
            # Should Wine's display driver still fail to come up, the program ends at once
            # without a window: start the prefix's Wine afresh and try once more.
            if attempt == 2 or "no driver could be loaded" not in self.program_log.read_text(errors="replace"):
                raise Failure(f"the program ended without a window on {self.display} "
                              f"(exit {self.program.poll()}); wine said: "
                              f"{self.program_log.read_text(errors='replace')[-2000:]}")
            self.stop_wine()
        self.window = found
        # Keyboard focus: nothing manages windows here, so click into the window once.
        self.click(260, 60)
        return self.window

    def running(self):
        return self.program is not None and self.program.poll() is None

    def wait_exit(self, timeout=20):
        wait_for(lambda: not self.running(), timeout=timeout, what="the program to end")

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True).stdout

    def geometry(self, wid):
        out = subprocess.run(["xwininfo", "-id", wid], env=self.env(), capture_output=True,
                             text=True).stdout
        g = {}
        for line in out.splitlines():
            line = line.strip()
            for key, name in (("Absolute upper-left X:", "x"), ("Absolute upper-left Y:", "y"),
                              ("Width:", "w"), ("Height:", "h")):
                if line.startswith(key):
                    g[name] = int(line.split(":")[1])
            if line.startswith("Map State:"):
                g["viewable"] = "IsViewable" in line
        return g

    def visible_windows(self):
        ids = self.xdotool("search", "--onlyvisible", "--name", "").split()
        return [(w, self.geometry(w)) for w in ids]

    def find_wizard(self):
        for wid, g in self.visible_windows():
            if (g.get("w"), g.get("h")) == WIZARD_SIZE:
                return wid
        return None

    def window_name(self, wid):
        out = subprocess.run(["xdotool", "getwindowname", wid], env=self.env(), capture_output=True).stdout
        return out.decode("utf-8", errors="replace").rstrip("\n")

    def find_window_named(self, title):
        # Compared here rather than by xdotool's pattern, which misses non-ASCII titles.
        for wid, _ in self.visible_windows():
            if self.window_name(wid) == title:
                return wid
        return None

    def origin(self):
        g = self.geometry(self.window)
        return g["x"], g["y"]

    def move(self, x, y):
        ox, oy = self.origin()
        self.xdotool("mousemove", str(ox + x), str(oy + y))
        time.sleep(0.15)

    def click(self, x, y):
        self.move(x, y)
        self.xdotool("click", "1")
        time.sleep(0.3)

    def key(self, name):
        self.xdotool("key", name)
        time.sleep(0.3)

    # -- pictures
    def screenshot(self, label):
        path = self.artifacts / f"{label}.png"
        g = self.geometry(self.window)
        subprocess.run([IMPORT, "-window", "root", "-crop", f"{g['w']}x{g['h']}+{g['x']}+{g['y']}",
                        "+repage", str(path)], env=self.env(), check=True)
        return path

    @staticmethod
    def pixels(png, x, y, w=1, h=1):
        """RGB tuples of a region, row by row."""
        out = subprocess.run([CONVERT, str(png), "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                              "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        return [tuple(out[i:i + 3]) for i in range(0, len(out), 3)]

    def count_colour(self, png, rect, colour, tolerance=12):
        l, t, r, b = rect
        return sum(1 for p in self.pixels(png, l, t, r - l, b - t)
                   if all(abs(a - c) <= tolerance for a, c in zip(p, colour)))

    # -- what was installed
    def installed(self, model):
        return self.wine(self.info_exe, model, check_rc=False)


def page_of(s, label):
    """Which page is shown, told by colours only that page paints."""
    shot = s.screenshot(label)
    if s.pixels(shot, 40, 70)[0] == HEADER_BAND:
        return 1, shot
    if s.pixels(shot, 10, 380)[0] == (255, 255, 255):
        # The result button covers (200, 290); on the progress page it is white.
        return (2 if s.pixels(shot, 200, 290)[0] == (255, 255, 255) else 3), shot
    return 0, shot


def wait_page(s, page, label, timeout=30):
    def seen():
        p, shot = page_of(s, label)
        return shot if p == page else None
    return wait_for(seen, timeout=timeout, interval=0.5, what=f"page {page} ({label})")


def stop_on_signals():
    """TERM and HUP end the script like Ctrl-C does, so that each Session's clean-up runs."""
    def interrupted(signo, frame):
        raise KeyboardInterrupt(f"signal {signo}")
    for signo in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signo, interrupted)


def main(tests):
    """Runs test functions; prints a closing line; exits non-zero on failure."""
    import sys
    import traceback
    stop_on_signals()
    passed = failed = 0
    for test in tests:
        try:
            test()
            passed += 1
            print(f"[ OK ] {test.__name__}", flush=True)
        except Exception:
            failed += 1
            print(f"[FAIL] {test.__name__}", flush=True)
            traceback.print_exc()
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)
