// Rendering of the wizard pages: screenshots of the real window, checked at chosen pixels
// and kept as artifacts; button images and list rows through PaintWizard in memory.
#include <gtest/gtest.h>
#include <windows.h>

// GDI+ needs the COM stream declarations first.
#include <objidl.h>

#include <gdiplus.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/wizard_dlg.h"
#include "detect/usb_detect.h"
#include "payload/package.h"
#include "support/pixels.h"
#include "support/wine_fixture.h"
#include "ui/layout.h"
#include "ui/pages.h"

namespace {

namespace gp = Gdiplus::DllExports;

struct Rgb {
  int r, g, b;
};

// Failure messages use this text form, so a probe that finds kBase prints "RGB(243,243,243)".
std::string Describe(Rgb c) {
  return "RGB(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Every channel must lie within tolerance on its own, and tolerance 0 asks for an exact match. For
// example, {240,246,243} is near kBase with tolerance 3 but not with tolerance 2.
bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// A captured 32-bit top-down picture.
struct Picture {
  // The vector holds width*height entries, row after row, with the top row first.
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB

  // Outside the picture: a colour no probe expects.
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    // The index is y*width+x, computed in size_t. With width 10, the pixel (3,2) is entry 23.
    const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
    // Red comes from bits 16 to 23, green from bits 8 to 15 and blue from bits 0 to 7. The top
    // byte is ignored.
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
  }
  // Pixels in [left, right) x [top, bottom) for which pred holds.
  template <class Pred>
  int Count(const RECT& r, Pred pred) const {
    // An empty or inverted rectangle counts nothing. Pixels of the rectangle that lie outside the
    // picture still reach pred, as {-1,-1,-1}.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (pred(At(x, y))) ++n;
    return n;
  }
};

// Each channel only has to reach 235, so light antialiased edges of white text count as well as
// pure white.
bool IsWhite(Rgb c) { return c.r >= 235 && c.g >= 235 && c.b >= 235; }
// The failure caption colour {220,10,10} passes, while the blue background and greys fail on the
// red channel.
bool IsRed(Rgb c) { return c.r >= 170 && c.g <= 90 && c.b <= 90; }
// The rocket's fins and flame: the only orange on the progress page.
bool IsOrange(Rgb c) { return c.r >= 220 && c.g >= 100 && c.g <= 210 && c.b <= 110; }

// A DIB section selected into a memory DC.
class DibCanvas {
 public:
  // Makes a memory DC, creates a DIB section from TopDown32BitInfo and selects it. bits_ then
  // points at pixel memory that GDI draws into. The object that was selected before is kept so the
  // destructor can put it back.
  DibCanvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO bi = TopDown32BitInfo(width, height);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
  }
  // The earlier object is put back first, because a bitmap still selected into a DC cannot be
  // deleted. The DC itself goes last.
  ~DibCanvas() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // GdiFlush makes batched GDI drawing reach bits_ before the copy. Without it, recent drawing
  // could be missing from the picture.
  Picture Take() const {
    GdiFlush();
    Picture p;
    p.width = width_;
    p.height = height_;
    const auto* src = static_cast<const uint32_t*>(bits_);
    p.pixels.assign(src, src + static_cast<size_t>(width_) * height_);
    // The top byte is cleared so that every pixel follows the 0x00RRGGBB rule of Picture, whatever
    // GDI left there.
    for (uint32_t& v : p.pixels) v &= 0x00FFFFFF;
    return p;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

// The directory is worked out on the first call and kept in the static for later calls. A
// non-empty ARTIFACT_DIR wins; otherwise a scratch directory from MakeScratchDir is used.
std::wstring ArtifactDir() {
  static std::wstring dir;
  if (!dir.empty()) return dir;
  const char* env = std::getenv("ARTIFACT_DIR");
  std::string path;
  if (env != nullptr && *env != '\0') {
    path = env;
    // A Linux path reaches the program through the prefix's Z: drive.
    if (path[0] == '/') path = "Z:" + path;
    for (char& c : path)
      if (c == '/') c = '\\';
    // The trailing backslash lets callers append a file name directly. For example, "/tmp/out"
    // becomes "Z:\tmp\out\".
    if (path.back() != '\\') path += '\\';
  } else {
    path = MakeScratchDir("rendering");
  }
  // The narrow path is widened one char at a time, which keeps ASCII paths unchanged.
  dir = std::wstring(path.begin(), path.end());
  // This creates any missing parent directories. Its result is not checked, so an existing
  // directory is no problem and a failure only shows later, when SavePng fails.
  SHCreateDirectoryExW(nullptr, dir.c_str(), nullptr);
  return dir;
}

// Saves a picture as PNG through the GDI+ encoder, for people to look at.
bool SavePng(const Picture& p, const std::string& name) {
  static const CLSID kPngEncoder = {
      0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
  // Picture pixels have alpha 0. Saved as ARGB without forcing alpha to 0xFF, the PNG would come
  // out fully transparent.
  std::vector<uint32_t> opaque(p.pixels);
  for (uint32_t& v : opaque) v |= 0xFF000000;
  Gdiplus::GpBitmap* bitmap = nullptr;
  // The stride is width*4 bytes. The GDI+ bitmap reads from opaque, which stays alive until after
  // GdipDisposeImage.
  if (gp::GdipCreateBitmapFromScan0(p.width, p.height, p.width * 4, PixelFormat32bppARGB,
                                    reinterpret_cast<BYTE*>(opaque.data()), &bitmap) != Gdiplus::Ok)
    return false;
  // For example, the artifact "page1_mode2" is written as page1_mode2.png in ArtifactDir().
  const std::wstring path = ArtifactDir() + std::wstring(name.begin(), name.end()) + L".png";
  const bool ok = gp::GdipSaveImageToFile(bitmap, path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
  // The bitmap is released whether or not saving worked. The result is false if either creating or
  // saving failed.
  gp::GdipDisposeImage(bitmap);
  return ok;
}

// ---------------------------------------------------------------- the real window

// The state a screenshot is taken in.
struct WizardState {
  // These are the defaults, which each test changes as it needs: mode 2, the welcome page, no
  // progress and a pending result.
  int mode = 2;
  int page = kPageWelcome;
  int progress = 0;
  int result = kInstallPending;
};

using WindowBody = std::function<void(CBrevikPrinterSetupDlg&)>;
// Timer callbacks receive no user data, so they reach the dialog and the body through these
// globals. WithWizardWindow sets them only for the time of DoModal.
CBrevikPrinterSetupDlg* g_shown = nullptr;
const WindowBody* g_body = nullptr;
// This tells a window that ran the body apart from one that GiveUp closed before it ever became
// visible.
bool g_bodyRan = false;

// Runs inside the dialog's modal loop: once the window is up, run the test body on the
// window's own thread, then close the window.
VOID CALLBACK WindowUp(HWND, UINT, UINT_PTR id, DWORD) {
  // The 30 ms timer keeps firing and returns at once until the dialog has a window and that window
  // is visible.
  HWND hwnd = g_shown != nullptr ? g_shown->GetSafeHwnd() : nullptr;
  if (hwnd == nullptr || !IsWindowVisible(hwnd)) return;
  // The timer is stopped before the body runs, so the body runs once only.
  KillTimer(nullptr, id);
  g_bodyRan = true;
  (*g_body)(*g_shown);
  // The close is posted rather than sent. It is handled when the modal loop next reads messages,
  // after the body has returned, and that ends DoModal.
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

// Something went wrong before the body ran: end the dialog rather than hang the test.
VOID CALLBACK GiveUp(HWND, UINT, UINT_PTR id, DWORD) {
  // This fires once. It posts WM_CLOSE only if the dialog has a window at that time.
  KillTimer(nullptr, id);
  if (g_shown != nullptr && g_shown->GetSafeHwnd() != nullptr)
    PostMessageW(g_shown->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

// Shows the wizard modally and runs body while it is on the screen. Closing a window
// costs Wine about two seconds under a bare X server, so a test shows one window and
// changes its state between screenshots.
void WithWizardWindow(const WindowBody& body) {
  // The dialog lives on this stack frame, and the globals point at it only until DoModal returns.
  CBrevikPrinterSetupDlg dlg;
  g_shown = &dlg;
  g_body = &body;
  g_bodyRan = false;
  // Keep the pointer off the window so that no hover state creeps in.
  SetCursorPos(0, 0);
  // Thread timers with no window are dispatched by the message loop running on this thread, which
  // here is the modal loop inside DoModal. One polls every 30 ms for visibility; the other ends
  // the dialog after 20 s.
  const UINT_PTR up = SetTimer(nullptr, 0, 30, WindowUp);
  const UINT_PTR giveUp = SetTimer(nullptr, 0, 20000, GiveUp);
  // DoModal blocks until one of the timers posts WM_CLOSE. A result of -1 means the window could
  // not be created.
  const INT_PTR ended = dlg.DoModal();
  // Both timers are stopped before the globals are cleared, so neither can fire later with null
  // pointers.
  KillTimer(nullptr, up);
  KillTimer(nullptr, giveUp);
  // The language module handle the dialog kept is freed here, before the dialog goes out of scope.
  if (dlg.m_hLangDll != nullptr) FreeLibrary(dlg.m_hLangDll);
  g_shown = nullptr;
  g_body = nullptr;
  // These asserts return from this helper only. They report a window that failed to appear or
  // never showed.
  ASSERT_NE(-1, ended) << "the wizard window could not be shown (no display?)";
  ASSERT_TRUE(g_bodyRan) << "the wizard window never became visible";
}

// Puts the window into the state, repaints it and copies what reached the screen;
// the picture is kept as an artifact.
Picture Screenshot(CBrevikPrinterSetupDlg& dlg, const WizardState& s, const std::string& artifact) {
  // The fields are written directly, and the forced repaint below draws them.
  dlg.m_nLanguageMode = s.mode;
  dlg.m_nPage = s.page;
  dlg.m_nProgress = s.progress;
  dlg.m_nInstallResult = s.result;
  HWND hwnd = dlg.GetSafeHwnd();
  // RDW_UPDATENOW makes the paint happen before RedrawWindow returns.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The window's surface reaches the X server asynchronously, when the thread waits as a
  // message loop does: give it a moment of such waiting. (Sleep leaves a quick paint on
  // the surface until the next wait.)
  GdiFlush();
  // The thread waits 150 ms in total. Each wait is given the time that is left and may end early
  // on input, in which case the loop waits again. For example, a wait that ends at 40 ms is
  // followed by one of 110 ms. Unsigned subtraction keeps this correct across a tick-count wrap.
  const DWORD start = GetTickCount();
  for (DWORD waited = 0; waited < 150; waited = GetTickCount() - start)
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 150 - waited, QS_ALLINPUT);
  // The client rectangle starts at 0,0, so right and bottom are its width and height.
  // ClientToScreen gives the screen position of the client origin.
  RECT client;
  GetClientRect(hwnd, &client);
  POINT origin = {0, 0};
  ClientToScreen(hwnd, &origin);
  DibCanvas canvas(client.right, client.bottom);
  HDC screen = GetDC(nullptr);
  // The copy is taken from the screen DC, so the picture holds what is actually visible there, not
  // what the window meant to draw.
  BitBlt(canvas.dc(), 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
  ReleaseDC(nullptr, screen);
  const Picture shot = canvas.Take();
  // A size mismatch is reported, but the picture is still saved and returned for the probes.
  EXPECT_EQ(kWizardWidth, shot.width) << artifact;
  EXPECT_EQ(kWizardHeight, shot.height) << artifact;
  EXPECT_TRUE(SavePng(shot, artifact)) << artifact << ": artifact not saved";
  return shot;
}

// Clears the global list, then fills it in order. At most size-1 chars of each name are copied, so
// the zeros from memset terminate every name. nSelected 1 marks a selected row, as the probes of
// the selected row show.
void FillDetected(std::initializer_list<std::pair<const char*, int>> rows) {
  std::memset(DetectedPrinterList, 0, sizeof(DetectedPrinterList));
  int i = 0;
  for (const auto& row : rows) {
    std::strncpy(DetectedPrinterList[i].szModelName, row.first,
                 sizeof(DetectedPrinterList[i].szModelName) - 1);
    DetectedPrinterList[i].nSelected = row.second;
    ++i;
  }
}

// ---------------------------------------------------------------- environment

class RenderingEnvironment : public ::testing::Environment {
 public:
  // Runs once before all tests. GDI+ must be started before SavePng and the image decoding test
  // call its flat API.
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    // The window's OnInitDialog loads the language module start-up wrote.
    StartupState startup;
    PrepareStartup(startup, 0x0412);
    ASSERT_NE(nullptr, startup.pPackage);
  }

 private:
  ULONG_PTR token_ = 0;
};

// Registering from a static initializer installs the environment before the tests run. Google Test
// takes ownership of the object.
const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new RenderingEnvironment);

// Probes compare against these colours with Near, and most use tolerance 0, so these must be the
// exact painted values.
constexpr Rgb kBase = {243, 243, 243};
constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kHeaderBand = {236, 244, 252};
constexpr Rgb kSelectedRow = {222, 222, 222};
constexpr Rgb kSeparator = {205, 205, 205};
constexpr Rgb kBackgroundTop = {46, 160, 255};
constexpr Rgb kGradientStart = {125, 173, 249};
constexpr Rgb kGradientEnd = {32, 112, 255};

// One expected pixel. what names it in the failure message.
struct Probe {
  int x, y;
  Rgb colour;
  int tolerance;
  const char* what;
};

void CheckProbes(const Picture& shot, const std::vector<Probe>& probes, const std::string& name) {
  // An empty picture, from a zero-size client area, is skipped; the size expectations in
  // Screenshot already report it.
  if (shot.pixels.empty()) return;
  for (const Probe& p : probes) {
    const Rgb got = shot.At(p.x, p.y);
    EXPECT_TRUE(Near(got, p.colour, p.tolerance))
        << name << ": " << p.what << " at (" << p.x << "," << p.y << ") is " << Describe(got) << ", expected "
        << Describe(p.colour);
  }
}

// Text rectangles as RECTs (x, y, width, height given).
RECT Box(int x, int y, int w, int h) { return layout::MakeRect(x, y, x + w, y + h); }

}  // namespace

// ---------------------------------------------------------------- screenshots of every page

TEST(Rendering, EveryPageInTheRealWindow) {
  FillDetected({{"LP-100", 0}, {"LP-200", 1}});
  // Page 0 is shown in modes 0, 1 and 2, and pages 1 to 3 in modes 0 and 2.
  struct Case {
    int mode, page;
  } const cases[] = {{0, 0}, {2, 0}, {1, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}, {0, 3}, {2, 3}};
  WithWizardWindow([&](CBrevikPrinterSetupDlg& dlg) {
    for (const Case& c : cases) {
      // The name also serves as the artifact file name, for example page2_mode0.
      const std::string name = "page" + std::to_string(c.page) + "_mode" + std::to_string(c.mode);
      SCOPED_TRACE(name);
      WizardState state;
      state.mode = c.mode;
      state.page = c.page;
      // Progress and result are set for every case, so the progress and result pages always show
      // the same content.
      state.progress = 50;
      state.result = kInstallSucceeded;
      const Picture shot = Screenshot(dlg, state, name);

      std::vector<Probe> probes = {{250, 1, kBackgroundTop, 6, "background image, top row"}};
      // Pages up to kPageModels have the base colour below the background image; later pages are
      // white there.
      if (c.page <= kPageModels) {
        // Below the background image nothing but the base colour, left, middle and right of the buttons.
        for (int y : {333, 340, 349}) {
          probes.push_back({3, y, kBase, 0, "window base colour"});
          probes.push_back({515, y, kBase, 0, "window base colour"});
        }
        probes.push_back({260, 345, kBase, 0, "window base colour"});
      } else {
        probes.push_back({5, 255, kWhite, 0, "white lower part"});
        probes.push_back({515, 385, kWhite, 0, "white lower part"});
      }
      if (c.page == kPageModels) {
        probes.push_back({400, 70, kHeaderBand, 0, "heading band"});
        probes.push_back({480, 100, kHeaderBand, 0, "heading band"});
        probes.push_back({144, 80, kSeparator, 0, "heading separator"});
        probes.push_back({400, 110, kWhite, 0, "row 0, not selected"});
        probes.push_back({144, 105, kWhite, 0, "row 0 above its separator"});
        probes.push_back({144, 120, kSeparator, 0, "row 0 separator"});
        probes.push_back({400, 150, kSelectedRow, 0, "row 1, selected"});
        probes.push_back({40, 181, kSelectedRow, 0, "row 1, selected, last line"});
        probes.push_back({400, 200, kWhite, 0, "empty list area"});
        probes.push_back({480, 268, kWhite, 0, "empty list area"});
      }
      CheckProbes(shot, probes, name);

      // Texts are drawn: the title (and the welcome paragraphs) in white on the blue background.
      EXPECT_GT(shot.Count(Box(37, 10, 200, 20), IsWhite), 10) << name << ": title text";
      if (c.page == kPageWelcome) {
        const RECT paragraphs = Box(32, 95, 260, 127);
        EXPECT_GT(shot.Count(paragraphs, IsWhite), 100) << name << ": welcome texts";
      }
    }
  });
}

TEST(Rendering, ProgressFillAndRocketFollowTheProgress) {
  struct Case {
    // len is the expected fill length in pixels. The three cases agree with 408*progress/100 cut
    // to an integer: 0→0, 14→57 (57.12), 100→408.
    int progress, len;
  } const cases[] = {{0, 0}, {14, 57}, {100, 408}};
  WithWizardWindow([&](CBrevikPrinterSetupDlg& dlg) {
    for (const Case& c : cases) {
      const std::string name = "progress_" + std::to_string(c.progress);
      SCOPED_TRACE(name);
      WizardState state;
      state.page = kPageProgress;
      state.progress = c.progress;
      const Picture shot = Screenshot(dlg, state, name);

      // For progress 14, end is 107, so the last fill pixel is at x 106 and x 107 must be white.
      const int end = 50 + c.len;  // right end of the fill (exclusive)
      // For progress 14, rocket is 104. The orange must then start at x 104 to 107 and end at x
      // 116 to 120.
      const int rocket = c.len + 47;
      // The fill from x 54 to its end, white track beyond; probes keep clear of the rocket's fins.
      std::vector<Probe> probes = {{200, 306, kSeparator, 0, "track top line"},
                                   {200, 319, kSeparator, 0, "track bottom line"}};
      // x 200 lies right of the fill only while the fill ends before x 150.
      if (c.len < 100) probes.push_back({200, 312, kWhite, 0, "track right of the fill"});
      // At len 408, the rocket spans x 455 to about 471 and covers x 462, so that probe is
      // dropped.
      if (c.len < 380) probes.push_back({462, 306, kSeparator, 0, "track top line, right end"});
      if (c.len == 0) probes.push_back({100, 312, kWhite, 0, "empty track"});
      // Fill probes need x 55 to lie inside the fill. An empty fill is instead checked by the
      // white probe at x 100.
      if (c.len > 20) {
        probes.push_back({55, 312, kGradientStart, 8, "fill, left end"});
        probes.push_back({end - 1, 308, kGradientEnd, 8, "fill, right end"});
        probes.push_back({end, 308, kWhite, 0, "just right of the fill"});
      }
      CheckProbes(shot, probes, name);

      // The rocket: its orange fins and flame sit at the start of its rectangle.
      int minX = kWizardWidth, maxX = -1, count = 0;
      // The rows 295 to 330 across the full width are searched for orange, which gives the
      // rocket's count and horizontal extent.
      for (int y = 295; y < 331; ++y)
        for (int x = 0; x < kWizardWidth; ++x)
          if (IsOrange(shot.At(x, y))) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            ++count;
          }
      EXPECT_GT(count, 20) << name << ": rocket not found";
      EXPECT_GE(minX, rocket) << name;
      EXPECT_LE(minX, rocket + 3) << name;
      EXPECT_GE(maxX, rocket + 12) << name;
      EXPECT_LE(maxX, rocket + 16) << name;

      // The percentage, grey, centred below the bar.
      const int grey = shot.Count(Box(200, 326, 120, 34), [](Rgb p) {
        return p.r < 200 && std::abs(p.r - p.g) < 30 && std::abs(p.g - p.b) < 30;
      });
      EXPECT_GT(grey, 5) << name << ": percentage";
    }
  });
}

TEST(Rendering, FinishCaptionColourFollowsTheResult) {
  struct Case {
    // result is written into the dialog, and red says which caption colour is expected.
    int result;
    const char* name;
    bool red;
  } const cases[] = {{kInstallFailed, "result_failed", true}, {kInstallSucceeded, "result_ok", false}};
  WithWizardWindow([&](CBrevikPrinterSetupDlg& dlg) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      WizardState state;
      state.page = kPageResult;
      state.result = c.result;
      const Picture shot = Screenshot(dlg, state, c.name);
      // Both counts cover only the finish caption rectangle given by the layout.
      const RECT finish = layout::FinishRect();
      const int red = shot.Count(finish, IsRed);
      const int white = shot.Count(finish, IsWhite);
      if (c.red) {
        // More than 20 red pixels are needed, so a few antialiased pixels alone cannot pass.
        EXPECT_GT(red, 20) << c.name << ": the failure caption in ARGB 0xFFDC0A0A";
        // The strongest red is the caption colour itself.
        bool exact = false;
        // Both loops stop at the first pixel within 12 of {220,10,10} on every channel.
        for (int y = finish.top; y < finish.bottom && !exact; ++y)
          for (int x = finish.left; x < finish.right && !exact; ++x)
            exact = Near(shot.At(x, y), {0xDC, 0x0A, 0x0A}, 12);
        EXPECT_TRUE(exact) << c.name << ": no pixel in the caption colour";
      } else {
        // On success not a single pixel of the rectangle may pass IsRed.
        EXPECT_EQ(0, red) << c.name;
        EXPECT_GT(white, 20) << c.name << ": the success caption in white";
      }
    }
  });
}

// ---------------------------------------------------------------- painting into memory

namespace {

// Draws the whole wizard into memory from dlg.View() without creating a window, so the result
// needs no display and no waiting.
Picture Paint(const CBrevikPrinterSetupDlg& dlg) {
  DibCanvas canvas(kWizardWidth, kWizardHeight);
  PaintWizard(canvas.dc(), kWizardWidth, kWizardHeight, dlg.View());
  return canvas.Take();
}

}  // namespace

// One selected row gives the models page content; each case then sets a single button state on a
// fresh dialog.
TEST(Rendering, ButtonImagesFollowTheirStates) {
  FillDetected({{"LP-100", 1}});
  using Dlg = CBrevikPrinterSetupDlg;
  constexpr Rgb kBlueBackground = kBackgroundTop;
  struct Case {
    const char* name;
    int page;
    // A member pointer picks the state field that the case sets; all other states keep the
    // dialog's defaults.
    int Dlg::*member;
    int state;
    int x, y;  // a pixel of the button away from its caption and corners
    // Probe points: x 416,y 362 for Next and Cancel, x 310,y 362 for Refresh, x 200,y 285 for
    // Finish, x 487,y 3 for Close and x 458,y 3 for Minimize. Where a page lacks the button, the
    // background shows there.
    Rgb colour;
    int tolerance;
  } const cases[] = {
      {"next normal", 0, &Dlg::m_nNextState, 0, 416, 362, {57, 124, 232}, 0},
      {"next hover", 0, &Dlg::m_nNextState, 1, 416, 362, {3, 77, 196}, 0},
      {"next pressed", 1, &Dlg::m_nNextState, 2, 416, 362, {0, 98, 255}, 0},
      {"refresh normal", 1, &Dlg::m_nRefreshState, 0, 310, 362, {225, 225, 225}, 0},
      {"refresh hover", 1, &Dlg::m_nRefreshState, 1, 310, 362, {197, 197, 197}, 0},
      {"refresh pressed", 1, &Dlg::m_nRefreshState, 2, 310, 362, {187, 187, 187}, 0},
      {"no refresh on page 0", 0, &Dlg::m_nRefreshState, 2, 310, 362, kBase, 0},
      {"cancel normal", 2, &Dlg::m_nNextState, 0, 416, 362, {225, 225, 225}, 0},
      {"cancel hover", 2, &Dlg::m_nNextState, 1, 416, 362, {197, 197, 197}, 0},
      {"cancel pressed", 2, &Dlg::m_nNextState, 2, 416, 362, {187, 187, 187}, 0},
      {"no next on page 3", 3, &Dlg::m_nNextState, 1, 416, 362, kWhite, 0},
      {"finish normal", 3, &Dlg::m_nFinishState, 0, 200, 285, {57, 124, 232}, 0},
      {"finish hover", 3, &Dlg::m_nFinishState, 1, 200, 285, {0, 98, 255}, 0},
      {"finish pressed", 3, &Dlg::m_nFinishState, 2, 200, 285, {3, 77, 196}, 0},
      {"close normal", 1, &Dlg::m_nCloseState, 0, 487, 3, kBlueBackground, 6},
      {"close hover", 1, &Dlg::m_nCloseState, 1, 487, 3, {255, 93, 93}, 0},
      {"close pressed", 2, &Dlg::m_nCloseState, 2, 487, 3, {255, 156, 156}, 0},
      {"minimize normal", 3, &Dlg::m_nMinimizeState, 0, 458, 3, kBlueBackground, 6},
      {"minimize hover", 3, &Dlg::m_nMinimizeState, 1, 458, 3, {106, 186, 255}, 0},
      {"minimize pressed", 0, &Dlg::m_nMinimizeState, 2, 458, 3, {196, 226, 252}, 0},
  };
  // A new dialog for each case keeps one case's state from carrying over into the next.
  for (const Case& c : cases) {
    CBrevikPrinterSetupDlg dlg;
    dlg.m_nLanguageMode = 2;
    dlg.m_nPage = c.page;
    // Setting the state through the member pointer, for example m_nCloseState = 1, paints Close in
    // its hover image.
    dlg.*c.member = c.state;
    const Picture p = Paint(dlg);
    const Rgb got = p.At(c.x, c.y);
    EXPECT_TRUE(Near(got, c.colour, c.tolerance))
        << c.name << ": " << Describe(got) << ", expected " << Describe(c.colour);
  }
}

TEST(Rendering, ModelListRows) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> rows;
    std::vector<Probe> probes;
  } const cases[] = {
      {"empty list: band and white area, no rows",
       {},
       {{400, 70, kHeaderBand, 0, "band"},
        {144, 80, kSeparator, 0, "heading separator"},
        {144, 120, kWhite, 0, "no row separator"},
        {400, 110, kWhite, 0, "no row"}}},
      {"first of two selected",
       {{"LP-100", 1}, {"LP-200", 0}},
       {{400, 110, kSelectedRow, 0, "row 0"},
        {400, 150, kWhite, 0, "row 1"},
        {144, 160, kSeparator, 0, "row 1 separator"}}},
      {"fifth row lies below the list, over the notes",
       {{"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 1}},
       {{400, 262, kSelectedRow, 0, "row 4 top"},
        {400, 301, kSelectedRow, 0, "row 4 bottom"},
        {144, 290, kSeparator, 0, "row 4 separator"}}},
  };
  for (const Case& c : cases) {
    // Each case clears the list first, so rows from the previous case do not remain.
    std::memset(DetectedPrinterList, 0, sizeof(DetectedPrinterList));
    for (size_t i = 0; i < c.rows.size(); ++i) {
      std::strcpy(DetectedPrinterList[i].szModelName, c.rows[i].first);
      DetectedPrinterList[i].nSelected = c.rows[i].second;
    }
    CBrevikPrinterSetupDlg dlg;
    // All three cases paint the models page in mode 0, so only the rows differ.
    dlg.m_nLanguageMode = 0;
    dlg.m_nPage = kPageModels;
    CheckProbes(Paint(dlg), c.probes, c.name);
  }
}

TEST(Rendering, TextsMissingFromTheLanguageModuleLeaveTheirPlacesEmpty) {
  // Mode 1 without a language module: no title, no paragraphs; images and fills stay.
  CBrevikPrinterSetupDlg dlg;
  dlg.m_nLanguageMode = 1;
  dlg.m_hLangDll = nullptr;
  const Picture p = Paint(dlg);
  // Zero white pixels in the title and paragraph boxes, the same boxes the screenshot test
  // requires text in.
  EXPECT_EQ(0, p.Count(Box(37, 10, 200, 20), IsWhite));
  EXPECT_EQ(0, p.Count(Box(32, 95, 260, 127), IsWhite));
  // The button image and base colour do not depend on the language module, so they must still be
  // painted exactly.
  EXPECT_TRUE(Near(p.At(416, 362), {57, 124, 232}, 0)) << "Next button image";
  EXPECT_TRUE(Near(p.At(3, 340), kBase, 0)) << "base colour";
}

// ---------------------------------------------------------------- resources

TEST(Rendering, SkinImagesDecodeAtTheirTableSizes) {
  struct Case {
    int id, width, height;
  } const cases[] = {
      {129, 520, 334}, {130, 170, 170}, {131, 20, 20}, {132, 26, 26},  {133, 26, 26},   {137, 26, 26},
      {134, 26, 26},   {135, 26, 26},   {136, 26, 26}, {139, 90, 24},  {140, 90, 24},   {141, 90, 24},
      {149, 90, 24},   {150, 90, 24},   {151, 90, 24}, {152, 176, 46}, {153, 176, 46},  {154, 176, 46},
      {143, 4, 13},    {145, 4, 13},    {144, 5, 13},  {146, 31, 26},  {147, 189, 189},
  };
  // Images are looked up only in the simplified Chinese resource language, so a PNG that exists
  // only in another language fails the lookup.
  const LANGID chinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
  for (const Case& c : cases) {
    // Resources of the custom type "PNG" are found by numeric id and checked against the sizes in
    // the table.
    HRSRC info = FindResourceExW(nullptr, L"PNG", MAKEINTRESOURCEW(c.id), chinese);
    ASSERT_NE(nullptr, info) << "image " << c.id << " in language 2052";
    const void* bytes = LockResource(LoadResource(nullptr, info));
    const DWORD size = SizeofResource(nullptr, info);
    fw::ComPtr<IStream> stream;
    // CreateStreamOnHGlobal needs an HGLOBAL, so the resource bytes are copied into one. A
    // GMEM_FIXED handle is the pointer itself, so memcpy can write to it directly.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    std::memcpy(block, bytes, size);
    // TRUE hands the block to the stream, which frees it when the stream is released.
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(block, TRUE, stream.put()));
    Gdiplus::GpImage* image = nullptr;
    // The first image that fails to decode stops the test.
    ASSERT_EQ(Gdiplus::Ok, gp::GdipLoadImageFromStream(stream.get(), &image)) << "image " << c.id;
    UINT width = 0, height = 0;
    Gdiplus::PixelFormat format = 0;
    gp::GdipGetImageWidth(image, &width);
    gp::GdipGetImageHeight(image, &height);
    // The image is released before the checks because the three values have already been read.
    gp::GdipGetImagePixelFormat(image, &format);
    gp::GdipDisposeImage(image);
    EXPECT_EQ(static_cast<UINT>(c.width), width) << "image " << c.id;
    EXPECT_EQ(static_cast<UINT>(c.height), height) << "image " << c.id;
    EXPECT_EQ(static_cast<Gdiplus::PixelFormat>(PixelFormat32bppARGB), format) << "image " << c.id;
  }
}

TEST(Rendering, IconGroupHoldsThreeSizesInThreeDepths) {
  // Group icon 128 is read as raw bytes to check which sizes and depths it holds.
  HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  ASSERT_NE(nullptr, info);
  const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, info)));
  const DWORD size = SizeofResource(nullptr, info);
  // Six bytes form the header; the entry count is the little-endian word at bytes 4 and 5.
  ASSERT_GE(size, 6u);
  const int count = dir[4] | (dir[5] << 8);
  // Each entry is 14 bytes, so nine entries give 6+14*9 = 132 bytes. Any other size fails before
  // the entries are read.
  ASSERT_EQ(size, static_cast<DWORD>(6 + 14 * count));
  std::vector<std::pair<int, int>> found;  // (size, bits per pixel)
  for (int i = 0; i < count; ++i) {
    const BYTE* e = dir + 6 + 14 * i;
    found.push_back({e[0], e[6] | (e[7] << 8)});
  }
  // All nine pairs of 48, 32 or 16 pixels with 4, 8 or 32 bits must be present; extra entries are
  // allowed.
  for (int px : {48, 32, 16})
    for (int bpp : {4, 8, 32})
      EXPECT_NE(found.end(), std::find(found.begin(), found.end(), std::make_pair(px, bpp)))
          << px << "x" << px << " at " << bpp << " bits";
  // The system picks a size from the group.
  HICON icon =
      static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, 0));
  // LoadImageW is asked for a 16x16 icon, so the system has to choose an entry from the group.
  EXPECT_NE(nullptr, icon);
  if (icon != nullptr) DestroyIcon(icon);
}
