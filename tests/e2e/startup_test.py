"""The program starts, extracts its temporary files and shows the borderless window."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import Session, check, main, WIZARD_SIZE  # noqa: E402


def test_window_and_temporary_files():
    with Session("startup") as s:
        s.temp_dir().mkdir(parents=True, exist_ok=True)
        (s.temp_dir() / "Logo.bmp").write_bytes(b"stale")
        wid = s.start()
        g = s.geometry(wid)
        check((g["w"], g["h"]) == WIZARD_SIZE, f"window size {g}")
        # Centred on the 1024 x 768 screen; no frame, so the client is the window.
        check((g["x"], g["y"]) == ((1024 - 520) // 2, (768 - 390) // 2), f"window position {g}")
        check(not (s.temp_dir() / "Logo.bmp").exists(), "stale Logo.bmp still there")
        check(not (s.temp_dir() / "InstallConfig.txt").exists(), "InstallConfig.txt not deleted")
        for name in ("PrinterName.txt", "Language.dll"):
            check((s.temp_dir() / name).exists(), f"{name} missing from TempDir")
        s.screenshot("welcome")
        s.key("Escape")
        s.wait_exit()


def test_enter_closes():
    with Session("startup-enter") as s:
        s.start()
        s.key("Return")
        s.wait_exit()


if __name__ == "__main__":
    main([test_window_and_temporary_files, test_enter_closes])
