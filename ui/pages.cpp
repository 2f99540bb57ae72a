// Painting of the wizard window: every paint recomposes the whole client area in an
// off-screen buffer, layer by layer, from the window object's state.
#include "ui/pages.h"

#include <cstring>
#include <memory>
#include <string>

#include "resource.h"
#include "ui/catalogue.h"
#include "ui/draw.h"
#include "ui/layout.h"

namespace {

using draw::Align;
using draw::ARGB;
using draw::FontRole;
using draw::TextPainter;

// A text layout rectangle: x, y, width, height.
struct TextBox {
  float x, y, width, height;
};

struct PlacedText {
  TextKey key;
  TextBox box;
};

void DrawPlaced(TextPainter& painter, const WizardView& w, const PlacedText& t, FontRole role, Align align,
                ARGB colour) {
  painter.Draw(GetText(w.nLanguageMode, w.hLangDll, t.key), role, t.box.x, t.box.y, t.box.width,
               t.box.height, align, colour);
}

// The image of a button for its state; an out-of-range state shows the normal image.
int ImageFor(const int (&ids)[3], int state) {
  return (state >= kButtonNormal && state <= kButtonPressed) ? ids[state] : ids[kButtonNormal];
}

bool IsEnglish(const WizardView& w) { return w.nLanguageMode == 2; }

// ---------------------------------------------------------------- title bar

const int kMinimizeImages[3] = {IDB_MIN_NORMAL, IDB_MIN_HOVER, IDB_MIN_PRESSED};
const int kCloseImages[3] = {IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, IDB_CLOSE_PRESSED};
const RECT kLogoRect = {15, 10, 35, 27};
const TextBox kTitleBox = {37, 10, 200, 20};

void PaintTitleBar(HDC dc, int W, int H, const WizardView& w) {
  draw::DrawPngResource(dc, IDB_LOGO, kLogoRect);
  draw::DrawPngResource(dc, ImageFor(kMinimizeImages, w.nMinimizeState), layout::MinimizeRect(W, H));
  draw::DrawPngResource(dc, ImageFor(kCloseImages, w.nCloseState), layout::CloseRect(W, H));
  TextPainter painter(dc, w.nLanguageMode, Align::Near);
  DrawPlaced(painter, w, {TextKey::TextTitle, kTitleBox}, FontRole::Title, Align::Near, draw::kTextWhite);
}

// ---------------------------------------------------------------- page 0, welcome

const PlacedText kWelcomeTexts[] = {
    {TextKey::TextWelcome1, {33, 95, 500, 20}},
    {TextKey::TextWelcome2, {33, 115, 500, 20}},
    {TextKey::TextWelcome3, {33, 162, 500, 20}},
    {TextKey::TextWelcome4, {33, 182, 500, 20}},
};
const PlacedText kWelcomeTextsEnglish[] = {
    {TextKey::TextWelcomeEn1, {32, 95, 500, 20}},
    {TextKey::TextWelcomeEn2, {32, 115, 500, 20}},
    {TextKey::TextWelcomeEn3, {32, 135, 500, 20}},
    {TextKey::TextWelcomeEn4, {32, 182, 500, 20}},
    {TextKey::TextWelcomeEn5, {32, 202, 500, 20}},
};
const RECT kProductRect = {294, 160, 464, 330};

void PaintWelcome(HDC dc, TextPainter& painter, const WizardView& w) {
  if (IsEnglish(w)) {
    for (const PlacedText& t : kWelcomeTextsEnglish)
      DrawPlaced(painter, w, t, FontRole::Body, Align::Near, draw::kTextWhite);
  } else {
    for (const PlacedText& t : kWelcomeTexts)
      DrawPlaced(painter, w, t, FontRole::Body, Align::Near, draw::kTextWhite);
  }
  draw::DrawPngResource(dc, IDB_PRODUCT, kProductRect);
}

// ---------------------------------------------------------------- page 1, model choice

const PlacedText kModelTexts[] = {
    {TextKey::TextModelHeading, {34, 40, 500, 20}},
    {TextKey::TextModelNote1, {34, 280, 500, 20}},
    {TextKey::TextModelNote2, {34, 300, 500, 20}},
};
const PlacedText kModelTextsEnglish[] = {
    {TextKey::TextModelHeading, {34, 40, 500, 20}},
    {TextKey::TextModelNote1, {34, 270, 500, 20}},
    {TextKey::TextModelNote1Line2, {34, 283, 500, 20}},
    {TextKey::TextModelNote2, {34, 295, 452, 40}},
};

// The list's columns: the separator line, the heading and cell boxes (x and width).
constexpr int kColumnSeparatorX = 144;
constexpr int kSeparatorInset = 10;  // the separator spans the middle 20 pixels of a 40-pixel band
const PlacedText kColumnHeadings[] = {
    {TextKey::TextModelColumn, {54, 62, 110, 40}},
    {TextKey::TextInstalledColumn, {154, 62, 110, 40}},
};
constexpr float kNameX = 64, kStatusX = 174, kCellWidth = 110;

void PaintModelList(HDC dc, const WizardView& w) {
  draw::SeparatorPen pen(dc);
  const RECT header = layout::ModelHeaderRect();
  draw::FillSolid(dc, layout::ModelListRect(), draw::kWhite);
  draw::FillSolid(dc, header, draw::kHeaderBand);
  draw::DrawLine(dc, kColumnSeparatorX, header.top + kSeparatorInset, kColumnSeparatorX,
                 header.bottom - kSeparatorInset);

  TextPainter painter(dc, w.nLanguageMode, Align::Near);
  for (const PlacedText& t : kColumnHeadings)
    DrawPlaced(painter, w, t, FontRole::List, Align::Near, draw::kHeadingText);

  for (int i = 0; i < w.nRows && i < layout::kMaxRows; ++i) {
    const WizardRow& entry = w.rows[i];
    const RECT row = layout::ModelRowRect(i);
    const float top = static_cast<float>(row.top), height = static_cast<float>(row.bottom - row.top);
    if (entry.bSelected) draw::FillSolid(dc, row, draw::kSelectedRow);
    painter.Draw(fw::ToWide(entry.szModelName), FontRole::List, kNameX, top, kCellWidth, height, Align::Near,
                 draw::kGreyText);
    draw::DrawLine(dc, kColumnSeparatorX, row.top + kSeparatorInset, kColumnSeparatorX,
                   row.bottom - kSeparatorInset);
    const bool installed = entry.bInstalled;
    painter.Draw(GetText(w.nLanguageMode, w.hLangDll,
                         installed ? TextKey::TextInstalled : TextKey::TextNotInstalled),
                 FontRole::List, kStatusX, top, kCellWidth, height, Align::Near,
                 installed ? draw::kInstalledBlue : draw::kGreyText);
  }
}

void PaintModelPage(HDC dc, TextPainter& painter, const WizardView& w) {
  if (IsEnglish(w)) {
    for (const PlacedText& t : kModelTextsEnglish)
      DrawPlaced(painter, w, t, FontRole::Note, Align::Near, draw::kTextWhite);
  } else {
    for (const PlacedText& t : kModelTexts)
      DrawPlaced(painter, w, t, FontRole::Note, Align::Near, draw::kTextWhite);
  }
  PaintModelList(dc, w);
}

// ---------------------------------------------------------------- pages 2 and 3

constexpr int kLowerTop = 250;  // the white lower part of pages 2 and 3 starts here
const PlacedText kSlogan = {TextKey::TextSlogan, {49, 110, 300, 40}};
const PlacedText kSloganEnglish = {TextKey::TextSlogan, {49, 110, 250, 40}};

RECT ProductLargeRect(int W) {
  RECT r = {W - 244, 30, W - 55, 219};
  return r;
}

void PaintProductAndSlogan(HDC dc, int W, int H, TextPainter& painter, const WizardView& w) {
  draw::DrawPngResource(dc, IDB_PRODUCT_LARGE, ProductLargeRect(W));
  DrawPlaced(painter, w, IsEnglish(w) ? kSloganEnglish : kSlogan, FontRole::Slogan, Align::Near,
             draw::kTextWhite);
  draw::FillSolid(dc, layout::MakeRect(0, kLowerTop, W, H), draw::kWhite);
}

// The progress track: the fill starts at x 50 and grows over 408 pixels; the track's
// lines at y 306 and 319 run between its two end images.
constexpr int kTrackLeft = 50;
constexpr int kTrackTop = 306;
constexpr int kTrackBottom = 319;
constexpr int kTrackLength = 408;
constexpr int kTrackLineLeft = 55;
constexpr int kTrackLineRight = 463;
constexpr int kGradientLeft = 54;
constexpr int kGradientTop = kTrackTop + 1;
const RECT kTrackLeftEmptyRect = {kTrackLeft, kTrackTop, kGradientLeft, kTrackBottom};
const RECT kTrackLeftFilledRect = {kTrackLeft, kTrackTop, kTrackLineLeft, kTrackBottom};
const RECT kTrackRightRect = {kTrackLineRight, kTrackTop, kTrackLineRight + 5, kTrackBottom};
// The rocket's rectangle relative to the fill's end.
constexpr int kRocketLeft = -3, kRocketTop = 300, kRocketWidth = 31, kRocketBottom = 326;
// The percentage spans the client width.
constexpr float kPercentTop = 320, kPercentHeight = 40;

int FilledLength(int progress) {
  if (progress < 0) progress = 0;
  if (progress > 100) progress = 100;
  return progress * kTrackLength / 100;
}

void PaintProgressBar(HDC dc, int progress) {
  const int len = FilledLength(progress);
  draw::SeparatorPen pen(dc);
  draw::DrawPngResource(dc, IDB_TRACK_LEFT_EMPTY, kTrackLeftEmptyRect);
  if (len > 0) draw::DrawPngResource(dc, IDB_TRACK_LEFT_FILLED, kTrackLeftFilledRect);
  draw::DrawPngResource(dc, IDB_TRACK_RIGHT, kTrackRightRect);
  draw::DrawLine(dc, kTrackLineLeft, kTrackTop, kTrackLineRight, kTrackTop);
  draw::DrawLine(dc, kTrackLineLeft, kTrackBottom, kTrackLineRight, kTrackBottom);
  draw::HorizontalGradient(dc, kGradientLeft, kGradientTop, draw::kGradientStart, kTrackLeft + len,
                           kTrackBottom, draw::kGradientEnd);
  const int rocketLeft = kTrackLeft + len + kRocketLeft;
  draw::DrawPngResource(dc, IDB_ROCKET, rocketLeft, kRocketTop, rocketLeft + kRocketWidth, kRocketBottom);
}

void PaintProgressPage(HDC dc, int W, int H, TextPainter& painter, const WizardView& w) {
  PaintProductAndSlogan(dc, W, H, painter, w);
  PaintProgressBar(dc, w.nProgress);
  painter.Draw(FormatPercent(w.nLanguageMode, w.hLangDll, w.nProgress), FontRole::Body, 0, kPercentTop,
               static_cast<float>(W), kPercentHeight, Align::Centre, draw::kPercentGrey);
}

// ---------------------------------------------------------------- buttons

constexpr unsigned PageBit(int page) { return 1u << page; }

struct ButtonSlot {
  unsigned pages;  // PageBit of each page that shows it
  int images[3];   // for ButtonState 0, 1, 2
  int WizardView::*state;
  RECT (*rect)(int W, int H);
  TextKey caption;
  float captionWidth, captionHeight;
  FontRole font;
  ARGB colour;
  bool showsResult;  // caption and colour follow the installation's result
};

RECT NextRect(int W, int H) { return layout::NextRect(W, H); }
RECT RefreshRect(int W, int H) { return layout::RefreshRect(W, H); }
RECT FinishRect(int W, int H) { return layout::FinishRect(W, H); }

// In drawing order: on page 1 Next comes before Refresh. Cancel sits where Next is and
// follows Next's state.
// clang-format off
const ButtonSlot kButtons[] = {
    {PageBit(kPageWelcome) | PageBit(kPageModels),
     {IDB_NEXT_NORMAL, IDB_NEXT_HOVER, IDB_NEXT_PRESSED}, &WizardView::nNextState, NextRect,
     TextKey::TextNext, 90, 24, FontRole::Button, draw::kTextWhite, false},
    {PageBit(kPageModels),
     {IDB_SECONDARY_NORMAL, IDB_SECONDARY_HOVER, IDB_SECONDARY_PRESSED}, &WizardView::nRefreshState, RefreshRect,
     TextKey::TextRefresh, 90, 24, FontRole::Button, draw::kGreyText, false},
    {PageBit(kPageProgress),
     {IDB_SECONDARY_NORMAL, IDB_SECONDARY_HOVER, IDB_SECONDARY_PRESSED}, &WizardView::nNextState, NextRect,
     TextKey::TextCancel, 90, 24, FontRole::Button, draw::kGreyText, false},
    {PageBit(kPageResult),
     {IDB_FINISH_NORMAL, IDB_FINISH_HOVER, IDB_FINISH_PRESSED}, &WizardView::nFinishState, FinishRect,
     TextKey::TextInstallOk, 172, 46, FontRole::Result, draw::kTextWhite, true},
};
// clang-format on

bool Shows(const ButtonSlot& b, int page) {
  return page >= kPageWelcome && page <= kPageResult && (b.pages & PageBit(page)) != 0;
}

void PaintButtons(HDC dc, int W, int H, const WizardView& w) {
  for (const ButtonSlot& b : kButtons)
    if (Shows(b, w.nPage)) draw::DrawPngResource(dc, ImageFor(b.images, w.*b.state), b.rect(W, H));

  TextPainter painter(dc, w.nLanguageMode, Align::Centre);
  for (const ButtonSlot& b : kButtons) {
    if (!Shows(b, w.nPage)) continue;
    TextKey caption = b.caption;
    ARGB colour = b.colour;
    if (b.showsResult && !w.bInstallSucceeded) {
      caption = TextKey::TextInstallFailed;
      colour = draw::kFailureRed;
    }
    const RECT r = b.rect(W, H);
    painter.Draw(GetText(w.nLanguageMode, w.hLangDll, caption), b.font, static_cast<float>(r.left),
                 static_cast<float>(r.top), b.captionWidth, b.captionHeight, Align::Centre, colour);
  }
}

constexpr int kBackgroundBottom = 333;

// The base colour with the background image over it: the same on every page, and
// stretching the image is by far the dearest step of a paint. It is composed once per
// client size and pixel format, as a paint would compose it, and copied into each paint.
class BackgroundLayer {
 public:
  ~BackgroundLayer() { Drop(); }

  void Paint(HDC dc, int W, int H) {
    const int bits = BitsPerPixel(dc);
    if (!dc_ || W != width_ || H != height_ || bits != bits_) Compose(dc, W, H, bits);
    if (!dc_) {
      // No layer to copy from: drawn as it is composed.
      ComposeInto(dc, W, H);
      return;
    }
    RECT box;
    if (GetClipBox(dc, &box) == ERROR) box = layout::MakeRect(0, 0, W, H);
    BitBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, dc_, box.left, box.top, SRCCOPY);
  }

 private:
  static int BitsPerPixel(HDC dc) {
    BITMAP bm{};
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    return bitmap != nullptr && GetObjectW(bitmap, sizeof(bm), &bm) == sizeof(bm) ? bm.bmBitsPixel : 0;
  }

  // True when the image was there to draw.
  static bool ComposeInto(HDC dc, int W, int H) {
    draw::FillSolid(dc, layout::MakeRect(0, 0, W, H), draw::kWindowBase);
    return draw::DrawPngResource(dc, IDB_BACKGROUND, 0, 0, W, kBackgroundBottom);
  }

  void Compose(HDC like, int W, int H, int bits) {
    Drop();
    bitmap_ = CreateCompatibleBitmap(like, W, H);
    dc_ = bitmap_ ? CreateCompatibleDC(like) : nullptr;
    if (dc_) previous_ = SelectObject(dc_, bitmap_);
    // Kept only when complete: an image that could not be had is tried again next time.
    if (!dc_ || !ComposeInto(dc_, W, H)) {
      Drop();
      return;
    }
    width_ = W;
    height_ = H;
    bits_ = bits;
  }

  void Drop() {
    if (dc_) {
      SelectObject(dc_, previous_);
      DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    previous_ = nullptr;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  int width_ = 0, height_ = 0, bits_ = 0;
};

// Painting happens on the window's thread only.
BackgroundLayer g_background;

// The off-screen buffer, kept from one paint to the next for the same size and target
// format: making a buffer of the whole client cost a progress tick a fifth of its time.
struct KeptBuffer {
  std::unique_ptr<draw::OffscreenBuffer> buffer;
  int width = 0, height = 0, bits = 0;

  HDC For(HDC target, int W, int H) {
    const int targetBits = GetDeviceCaps(target, BITSPIXEL) * GetDeviceCaps(target, PLANES);
    if (!buffer || !buffer->dc() || W != width || H != height || targetBits != bits) {
      buffer.reset(new draw::OffscreenBuffer(target, W, H));
      width = W;
      height = H;
      bits = targetBits;
    }
    return buffer->dc();
  }
};
KeptBuffer g_buffer;

}  // namespace

void PaintWizardArea(HDC target, int W, int H, const WizardView& view, HRGN area) {
  const HDC dc = g_buffer.For(target, W, H);
  if (dc == nullptr) return;
  SelectClipRgn(dc, area);  // null: the whole client
  PaintWizard(dc, W, H, view);
  // Only the area reaches the target.
  const int saved = SaveDC(target);
  if (area != nullptr) ExtSelectClipRgn(target, area, RGN_AND);
  g_buffer.buffer->CopyTo(target);
  RestoreDC(target, saved);
}

void PaintWizard(HDC dc, int W, int H, const WizardView& w) {
  g_background.Paint(dc, W, H);
  PaintTitleBar(dc, W, H, w);

  // The page layer's texts share one Graphics, family, fonts and format.
  TextPainter page(dc, w.nLanguageMode, Align::Near);
  switch (w.nPage) {
    case kPageWelcome:
      PaintWelcome(dc, page, w);
      break;
    case kPageModels:
      PaintModelPage(dc, page, w);
      break;
    case kPageProgress:
      PaintProgressPage(dc, W, H, page, w);
      break;
    case kPageResult:
      PaintProductAndSlogan(dc, W, H, page, w);
      break;
    default:
      break;
  }
  PaintButtons(dc, W, H, w);
}

void PrepareWizardPainting(int W, int H, int languageMode) {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return;
  {
    draw::OffscreenBuffer target(screen, W, H);
    if (target.dc() != nullptr) {
      WizardView view;
      view.nLanguageMode = languageMode;
      PaintWizardArea(target.dc(), W, H, view, nullptr);
    }
  }
  ReleaseDC(nullptr, screen);
}
