"""The whole installation, clicked through in a real window, checked from outside."""
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import Session, check, main, wait_for, wait_page, page_of, PRINTER, NEXT, FINISH  # noqa: E402

STATUS_CELL = (174, 102, 284, 142)  # first row's installed column
FINISH_RECT = (172, 282, 348, 328)
SELECTED_ROW = (222, 222, 222)
INSTALLED_BLUE = (0x39, 0x7C, 0xE8)
FAILURE_RED = (0xDC, 0x0A, 0x0A)
MESSAGE_CAPTION = "Printer Driver Installation"
INSTALL_DIR = ("Program Files", "MerrowPrinterDriver", PRINTER["model"])
KEPT = {"uninstaller.exe", "uninstall.ini", "uninstall.txt", "orlaprinterservice.exe"}


def installed_completely(s, label):
    """Queue, driver, default printer, uninstall information and shortcut, checked
    through setupinfo, and the installation folder cleaned up."""
    info = s.installed(PRINTER["model"])
    (s.artifacts / f"{label}.txt").write_text(info)
    for expected in (f"queue: {PRINTER['model']} | port {PRINTER['port']} | driver {PRINTER['model']} Driver",
                     f"driver: {PRINTER['model']} Driver | Windows x64 | ",
                     f"default printer: {PRINTER['model']}",
                     "  PortName = USB001",
                     "  data UserForm = \"1000 1500 0 0\"",
                     "Uninstaller.exe"):
        check(expected in info, f"not installed: {expected!r}\n{info}")
    install_dir = s.c_drive().joinpath(*INSTALL_DIR)
    left = {p.name.lower() for p in install_dir.iterdir() if p.is_file()}
    check(left == {"uninstaller.exe", "uninstall.ini", "uninstall.txt"},
          f"installation folder after closing: {sorted(left)}")


def test_no_printer_message_and_escape():
    with Session("e2e-no-printer") as s:
        s.start()
        s.click(*NEXT)
        box = wait_for(lambda: s.find_window_named(MESSAGE_CAPTION), what="the no-printer message box")
        s.key("Return")
        wait_for(lambda: not s.find_window_named(MESSAGE_CAPTION), what="the message box to close")
        check(box is not None, "message box")
        page, _ = page_of(s, "no-printer-after-message")
        check(page == 0, f"page {page} after the message, expected the welcome page")
        s.key("Escape")
        s.wait_exit()


def test_install_then_second_run_shows_installed():
    with Session("e2e-install") as s:
        s.plug()
        s.start()
        wait_page(s, 0, "page0-welcome")
        s.click(*NEXT)
        shot = wait_page(s, 1, "page1-models")
        check(s.pixels(shot, 40, 110)[0] == SELECTED_ROW, "the only printer is not shown selected")
        check(s.count_colour(shot, STATUS_CELL, INSTALLED_BLUE, 30) == 0, "shown installed before installing")
        s.click(*NEXT)
        wait_page(s, 2, "page2-progress", timeout=10)
        shot = wait_page(s, 3, "page3-result")
        check(s.count_colour(shot, FINISH_RECT, FAILURE_RED, 30) == 0, "the result shows a failure")

        info = s.installed(PRINTER["model"])
        (s.artifacts / "installed.txt").write_text(info)
        for expected in (f"queue: {PRINTER['model']} | port {PRINTER['port']} | driver {PRINTER['model']} Driver"
                         " | processor WinPrint | datatype RAW",
                         f"driver: {PRINTER['model']} Driver | Windows x64 | ",
                         f"default printer: {PRINTER['model']}",
                         "  PortName = USB001",
                         "  data UserForm = \"1000 1500 0 0\"",
                         "Uninstaller.exe",
                         "AddPrinter hPrinter = "):
            check(expected in info, f"not installed: {expected!r}\n{info}")

        s.click(*FINISH)
        s.wait_exit()
        install_dir = s.c_drive().joinpath(*INSTALL_DIR)
        left = {p.name.lower() for p in install_dir.iterdir() if p.is_file()}
        check(left <= KEPT and "uninstaller.exe" in left, f"installation folder after closing: {sorted(left)}")

        # A second run lists the model as installed.
        s.start()
        s.click(*NEXT)
        shot = wait_page(s, 1, "second-run-page1")
        check(s.count_colour(shot, STATUS_CELL, INSTALLED_BLUE, 30) > 0, "not shown as installed")
        s.key("Escape")
        s.wait_exit()


def test_cancelled_port_dialog_fails_at_once():
    with Session("e2e-port-cancel") as s:
        # The device key is not where the model table says, so no USB port is found.
        s.plug(hwid="Other_Printer_Key")
        s.start()
        s.click(*NEXT)
        wait_page(s, 1, "port-cancel-page1")
        s.click(*NEXT)
        wait_for(lambda: s.find_window_named("Select Printer Port"), what="the port dialog")
        s.key("Escape")
        shot = wait_page(s, 3, "port-cancel-result", timeout=10)
        check(s.count_colour(shot, FINISH_RECT, FAILURE_RED, 30) > 20, "no red failure caption")
        s.key("Escape")
        s.wait_exit()


def test_escape_during_progress_ends_with_a_complete_installation():
    with Session("e2e-escape-progress") as s:
        s.plug()
        s.start()
        s.click(*NEXT)
        wait_page(s, 1, "escape-page1")
        # Esc right after Next: the window goes at once, the installation still ends.
        s.click(*NEXT)
        s.key("Escape")
        s.wait_exit(timeout=60)
        installed_completely(s, "escape-installed")


if __name__ == "__main__":
    main([test_no_printer_message_and_escape, test_install_then_second_run_shows_installed,
          test_cancelled_port_dialog_fails_at_once, test_escape_during_progress_ends_with_a_complete_installation])
