"""The language mode follows the Windows UI language: the no-printer message shows it."""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from support import Session, check, main, wait_for, page_of, NEXT  # noqa: E402

# Linux locale (Wine's UI language), the message box caption of that language mode.
CASES = [
    ("zh_CN.UTF-8", "打印机驱动安装"),       # 0x0804: built-in simplified Chinese
    ("ko_KR.UTF-8", "打印機驅動安裝"),       # 0x0412: the language module's texts
    ("zh_TW.UTF-8", "Printer Driver Installation"),  # 0x0404: English
]


def test_message_caption_per_ui_language():
    for locale, caption in CASES:
        with Session("language-" + locale.split(".")[0], language=locale) as s:
            s.start()
            page_of(s, "welcome")
            s.click(*NEXT)
            box = wait_for(lambda: s.find_window_named(caption), timeout=15,
                           what=f"the message box captioned {caption!r} under {locale}")
            check(box is not None, locale)
            s.key("Return")
            wait_for(lambda: not s.find_window_named(caption), what="the message box to close")
            s.key("Escape")
            s.wait_exit()


if __name__ == "__main__":
    main([test_message_caption_per_ui_language])
