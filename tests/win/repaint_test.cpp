// Repaints of a part of the window: what a progress tick, a mouse move or a click
// invalidates is composed alone, and must show there exactly what a whole paint shows.
#include <gtest/gtest.h>
#include <windows.h>

// GDI+ needs the COM stream declarations first.
#include <objidl.h>

#include <gdiplus.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/wizard_dlg.h"
#include "support/pixels.h"
#include "ui/draw.h"
#include "ui/layout.h"
#include "ui/pages.h"

namespace {

// W and H are the wizard's full client size; both surfaces, the pixel loops and the full-area
// rectangles below all use them.
constexpr int W = kWizardWidth, H = kWizardHeight;
// Fill laid under the partial paint. RGB(255, 0, 255) is 0x00FF00FF, and because red and blue are
// equal a masked DIB pixel reads the same 0xFF00FF that the comparison uses. A pixel outside the
// area that still holds it was not drawn.
constexpr COLORREF kUntouched = RGB(255, 0, 255);

class GdiplusEnvironment : public ::testing::Environment {
 public:
  // GDI+ is started once for the whole test program; the token it hands back is the one shutdown
  // needs after the last test.
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token_); }

 private:
  ULONG_PTR token_ = 0;
};
// Registering at static initialisation brings GDI+ up before any test runs; gtest owns and deletes
// the environment object.
const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

// A buffer in the screen's format, as the window paints into, and its pixels.
class Surface {
 public:
  // screen_ is declared before buffer_, so it is already fetched when the buffer is made from it,
  // and the buffer takes the screen's pixel format.
  Surface() : screen_(GetDC(nullptr)), buffer_(screen_, W, H) {}
  ~Surface() { ReleaseDC(nullptr, screen_); }
  HDC dc() const { return buffer_.dc(); }
  std::vector<uint32_t> Pixels() const {
    // Flushes queued GDI drawing so the bitmap holds everything painted before its bits are read.
    GdiFlush();
    BITMAPINFO bi = TopDown32BitInfo(W, H);
    std::vector<uint32_t> pixels(static_cast<size_t>(W) * H);
    GetDIBits(dc(), static_cast<HBITMAP>(GetCurrentObject(dc(), OBJ_BITMAP)), 0, H, pixels.data(), &bi,
              DIB_RGB_COLORS);
    // Only the colour bytes are compared; clearing the top byte of each 32-bit pixel keeps it from
    // making two equal colours differ.
    for (uint32_t& p : pixels) p &= 0x00FFFFFF;
    return pixels;
  }

 private:
  HDC screen_;
  draw::OffscreenBuffer buffer_;
};

struct Region {
  HRGN h;
  // Starts from an empty region and ORs each rectangle in, freeing each piece at once; an empty
  // list leaves an empty region.
  explicit Region(const std::vector<RECT>& rects) : h(CreateRectRgn(0, 0, 0, 0)) {
    for (const RECT& r : rects) {
      HRGN part = CreateRectRgnIndirect(&r);
      CombineRgn(h, h, part, RGN_OR);
      DeleteObject(part);
    }
  }
  ~Region() { DeleteObject(h); }
};

// Fixed view for a page: the install succeeded, the Next button is in hover, row 1 is selected and
// even rows are installed. Rows are named from TL400 up, so rows = 3 gives TL400, TL401 and TL402.
WizardView ViewOf(int page, int mode, int rows, int progress) {
  WizardView v;
  v.nPage = page;
  v.nLanguageMode = mode;
  v.nProgress = progress;
  v.bInstallSucceeded = true;
  v.nNextState = kButtonHover;
  v.nRows = rows;
  for (int i = 0; i < rows; ++i) {
    std::snprintf(v.rows[i].szModelName, sizeof(v.rows[i].szModelName), "TL%03d", 400 + i);
    v.rows[i].bSelected = i == 1;
    v.rows[i].bInstalled = i % 2 == 0;
  }
  return v;
}

// Small squares all over the client: each element is cut somewhere by the area's edge.
std::vector<RECT> Squares() {
  std::vector<RECT> squares;
  // Rows every 12 pixels, with every other row shifted by 6: y = 0 starts at x = 0, y = 12 at x =
  // 6 and y = 24 at x = 0 again. Each square runs from x to x + 5.
  for (int y = 0; y < H; y += 12)
    for (int x = (y / 12) % 2 * 6; x < W; x += 12) squares.push_back(layout::MakeRect(x, y, x + 5, y + 5));
  return squares;
}

TEST(Repaint, AnInvalidatedAreaShowsWhatAWholePaintShowsThere) {
  const RECT row1 = layout::ModelRowRect(1);
  const std::vector<RECT> squares = Squares();
  const std::vector<RECT> hover = {layout::FinishRect(), layout::MinimizeRect(W, H), layout::CloseRect(W, H),
                                   layout::NextRect(W, H), layout::RefreshRect(W, H)};
  struct Case {
    const char* name;
    int page, rows, progress;
    std::vector<RECT> area;
  } const cases[] = {
      {"progress tick at 0", kPageProgress, 1, 0, {layout::ProgressInvalidRect()}},
      {"progress tick at 50", kPageProgress, 1, 50, {layout::ProgressInvalidRect()}},
      {"progress tick at 100", kPageProgress, 1, 100, {layout::ProgressInvalidRect()}},
      {"mouse move on the welcome page", kPageWelcome, 0, 0, hover},
      {"mouse move on the model page", kPageModels, 31, 0, hover},
      {"mouse move on the result page", kPageResult, 0, 100, hover},
      {"click on a row", kPageModels, 31, 0, {row1}},
      {"refresh of the model list", kPageModels, 5, 0, {layout::ModelListRect()}},
      {"squares over the welcome page", kPageWelcome, 0, 0, squares},
      {"squares over the model page", kPageModels, 6, 0, squares},
      {"squares over the progress page", kPageProgress, 1, 64, squares},
      {"squares over the result page", kPageResult, 0, 100, squares},
  };
  for (int mode : {0, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
      // Both surfaces paint the same view, but only the part surface is pre-filled, so anything
      // PaintWizardArea leaves alone stays magenta.
      const WizardView view = ViewOf(c.page, mode, c.rows, c.progress);
      Surface whole, part;
      PaintWizard(whole.dc(), W, H, view);
      draw::FillSolid(part.dc(), layout::MakeRect(0, 0, W, H), kUntouched);
      Region area(c.area);
      PaintWizardArea(part.dc(), W, H, view, area.h);

      const std::vector<uint32_t> expected = whole.Pixels(), actual = part.Pixels();
      const uint32_t untouched = 0xFF00FF;
      // A pixel inside the area must match the whole paint, and one outside must still be the
      // fill. first records the first wrong pixel of either kind in row order, so both messages
      // report the same point.
      int wrongInside = 0, touchedOutside = 0;
      POINT first{-1, -1};
      for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
          const size_t i = static_cast<size_t>(y) * W + x;
          const bool inside = PtInRegion(area.h, x, y) != FALSE;
          const bool wrong = inside ? actual[i] != expected[i] : actual[i] != untouched;
          if (!wrong) continue;
          (inside ? wrongInside : touchedOutside) += 1;
          if (first.x < 0) first = {x, y};
        }
      }
      EXPECT_EQ(0, wrongInside) << "first differing pixel at " << first.x << "," << first.y;
      EXPECT_EQ(0, touchedOutside) << "first pixel changed outside the area at " << first.x << "," << first.y;
    }
  }
}

// A region covering the whole client must give exactly the whole paint. A second paint with a null
// area over the same buffer must then leave it unchanged.
TEST(Repaint, AWholeRepaintIsTheSameWithAndWithoutAnArea) {
  for (int page : {kPageWelcome, kPageModels, kPageProgress, kPageResult}) {
    SCOPED_TRACE("page " + std::to_string(page));
    const WizardView view = ViewOf(page, 2, 6, 42);
    Surface whole, viaArea;
    PaintWizard(whole.dc(), W, H, view);
    Region all({layout::MakeRect(0, 0, W, H)});
    PaintWizardArea(viaArea.dc(), W, H, view, all.h);
    EXPECT_TRUE(whole.Pixels() == viaArea.Pixels());
    // Twice in a row: what is kept from one paint to the next changes nothing.
    PaintWizardArea(viaArea.dc(), W, H, view, nullptr);
    EXPECT_TRUE(whole.Pixels() == viaArea.Pixels());
  }
}

}  // namespace
