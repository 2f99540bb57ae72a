#!/usr/bin/env python3
"""Runs the installer in a fresh Wine prefix with a simulated label printer plugged in.

With DISPLAY set, the wizard opens on that display for you to click through; otherwise
it runs under a private Xvfb and is driven through all four pages automatically.
Either way a screenshot of each page lands in the folder printed at the start, and
what the installation left behind is printed at the end."""
import os
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
from support import Session, PRINTER, NEXT, FINISH, stop_on_signals, wait_page  # noqa: E402

# The pages shown here are English, drawn in "Microsoft Sans Serif". The template prefix
# maps that family to a font with CJK glyphs too (for the tests), whose Latin letters are
# so much wider that the welcome lines run into each other. This prefix maps it to a font
# with Arial's widths, which are close to the Windows font's, as a Windows user sees it.
LATIN_FONTS = {"Microsoft Sans Serif": "Liberation Sans"}


def main():
    stop_on_signals()
    shots = Path(os.environ["ARTIFACT_DIR"])
    print(f"Screenshots: {shots / 'run'}", flush=True)
    user_display = os.environ.get("DISPLAY")
    with Session("run", display=user_display or None) as s:
        for family, installed in LATIN_FONTS.items():
            s.wine("reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v", family, "/d", installed, "/f")
        s.plug()
        print(f"Simulated printer plugged in: model {PRINTER['model']}, "
              f"vid_{PRINTER['vid']}&pid_{PRINTER['pid']}, port {PRINTER['port']}", flush=True)
        s.start()
        s.screenshot("1-welcome")
        if user_display:
            print("The installer is open on your display; close it when you are done.", flush=True)
            shot = 2
            while s.running():
                time.sleep(2)
                if s.running() and s.find_wizard():
                    s.screenshot(f"{shot}-window")
                    shot = shot % 50 + 2
        else:
            s.click(*NEXT)
            wait_page(s, 1, "2-models")
            s.click(*NEXT)
            wait_page(s, 2, "3-progress", timeout=10)
            wait_page(s, 3, "4-result")
            s.click(*FINISH)
            s.wait_exit(timeout=30)
        print("\nWhat the installation left behind:", flush=True)
        print(s.installed(PRINTER["model"]), flush=True)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:  # Ctrl-C: the Session has stopped what it started
        sys.exit(130)
