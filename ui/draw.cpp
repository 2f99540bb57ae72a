/*
 * Implements the drawing helpers: font choice per mode, skin PNGs loaded from the program's
 * resources and cached for the life of the process, plain GDI fills, lines and gradients, scoped
 * selection of the separator pen and of an off-screen bitmap, and GDI+ text. Image and text
 * drawing first ask MayShow whether their rectangle meets the DC's visible area, and do no work
 * when it does not. TextPainter makes its Graphics, family and string format only for the first
 * text that can show. It then reuses them, and its fonts per role, for its lifetime.
 */
#include "ui/draw.h"

#include <cstring>

namespace draw {

namespace gp = Gdiplus::DllExports;

// ---------------------------------------------------------------- fonts

namespace {

constexpr int kFontStyleBold = 1;  // FontStyleBold
constexpr Gdiplus::Unit kUnitPoint = Gdiplus::UnitPoint;
constexpr Gdiplus::TextRenderingHint kTextHint = Gdiplus::TextRenderingHintClearTypeGridFit;
constexpr LANGID kNeutralLanguage = LANG_NEUTRAL;

struct FontSizes {
  FontRole role;
  float chinese;  // LanguageMode 0
  float other;    // LanguageModes 1 and 2
};

// Looked up by role rather than by position. All seven roles are listed; for example, Slogan is 14
// pt in mode 0 and 12 pt otherwise.
const FontSizes kFontSizes[kFontRoleCount] = {
    {FontRole::Title, 9, 9}, {FontRole::Body, 10, 9},  {FontRole::Note, 9, 8},     {FontRole::Slogan, 14, 12},
    {FontRole::List, 9, 9},  {FontRole::Button, 9, 9}, {FontRole::Result, 11, 11},
};

}  // namespace

// Mode 0 has its own family; modes 1 and 2 share Microsoft Sans Serif.
const wchar_t* FontFamilyName(int languageMode) {
  return languageMode == 0 ? L"\u5FAE\u8F6F\u96C5\u9ED1" : L"Microsoft Sans Serif";
}

// The 9-point fallback is reached only for a role value that is not in the table.
float FontSize(int languageMode, FontRole role) {
  for (const FontSizes& s : kFontSizes)
    if (s.role == role) return languageMode == 0 ? s.chinese : s.other;
  return 9;
}

// ---------------------------------------------------------------- skin images

namespace {

// A decoded image and the stream it was decoded from (GDI+ may read it again).
struct SkinImage {
  fw::ComPtr<IStream> stream;
  ScopedImage image;
};

// Copies the resource bytes into memory from GlobalAlloc, because CreateStreamOnHGlobal needs such
// a block and resource memory is not one. Any failure returns false, and whatever out already
// holds is freed when the caller deletes it. An image with width 0 counts as undecodable.
bool LoadPng(int id, SkinImage& out) {
  HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"PNG");
  if (info == nullptr) return false;
  HGLOBAL loaded = LoadResource(nullptr, info);
  if (loaded == nullptr) return false;
  const void* bytes = LockResource(loaded);
  const DWORD size = SizeofResource(nullptr, info);
  if (bytes == nullptr || size == 0) return false;

  // Until the release below, the scoped block frees the copy on each early return.
  fw::ScopedGlobal block(GlobalAlloc(GMEM_FIXED, size));
  if (!block) return false;
  void* copy = GlobalLock(block.get());
  if (copy == nullptr) return false;
  std::memcpy(copy, bytes, size);
  GlobalUnlock(block.get());

  // The stream owns the block from here on: releasing it frees the copy.
  if (FAILED(CreateStreamOnHGlobal(block.get(), TRUE, out.stream.put()))) return false;
  // Released only after the stream has been made, so the block always has exactly one owner.
  block.release();

  Gdiplus::GpImage* image = nullptr;
  if (gp::GdipLoadImageFromStream(out.stream.get(), &image) != Gdiplus::Ok) return false;
  out.image.reset(image);
  UINT width = 0;
  gp::GdipGetImageWidth(image, &width);
  return width != 0;
}

// Skin image ids are small; the cache covers them by index. Painting happens on the
// window's thread only. The images live until the process ends.
constexpr int kCachedIds = 256;
// Zero-initialised as a global, so each slot starts empty.
SkinImage* g_skinImages[kCachedIds];

Gdiplus::GpImage* CachedPng(int id) {
  // Ids outside 0..255 are never loaded, and DrawPngResource reports them as missing.
  if (id < 0 || id >= kCachedIds) return nullptr;
  if (g_skinImages[id] == nullptr) {
    auto* loaded = new SkinImage;
    if (!LoadPng(id, *loaded)) {
      delete loaded;  // tried again at the next paint
      return nullptr;
    }
    g_skinImages[id] = loaded;
  }
  return g_skinImages[id]->image.get();
}

}  // namespace

bool MayShow(HDC dc, const RECT& r) {
  // Scaled images and smoothed glyphs may touch a pixel or two beyond their rectangle.
  constexpr int kMargin = 3;
  RECT wide = r;
  InflateRect(&wide, kMargin, kMargin);
  return RectVisible(dc, &wide) != FALSE;
}

bool DrawPngResource(HDC dc, int id, int left, int top, int right, int bottom) {
  Gdiplus::GpImage* image = CachedPng(id);
  if (image == nullptr) return false;
  // The image is loaded before the visibility test, so a missing image is reported even when the
  // rectangle is off screen. A rectangle that cannot show, or a Graphics that cannot be made,
  // still counts as success.
  if (!MayShow(dc, {left, top, right, bottom})) return true;
  Gdiplus::GpGraphics* g = nullptr;
  if (gp::GdipCreateFromHDC(dc, &g) != Gdiplus::Ok) return true;
  ScopedGraphics graphics(g);
  // Scales the whole image to the rectangle's width and height.
  gp::GdipDrawImageRect(g, image, static_cast<Gdiplus::REAL>(left), static_cast<Gdiplus::REAL>(top),
                        static_cast<Gdiplus::REAL>(right - left), static_cast<Gdiplus::REAL>(bottom - top));
  return true;
}

// ---------------------------------------------------------------- GDI operations

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  SetBkColor(dc, colour);
  // ExtTextOutW with ETO_OPAQUE and no characters fills r with the background colour, without
  // making a brush.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  // LineTo leaves the DC's current position at (x2, y2).
  LineTo(dc, x2, y2);
}

namespace {

TRIVERTEX Vertex(int x, int y, COLORREF c) {
  TRIVERTEX v;
  v.x = x;
  v.y = y;
  // TRIVERTEX channels are 16-bit, so each 8-bit value moves to the high byte: 125 becomes 0x7D00.
  v.Red = static_cast<COLOR16>(GetRValue(c) << 8);
  v.Green = static_cast<COLOR16>(GetGValue(c) << 8);
  v.Blue = static_cast<COLOR16>(GetBValue(c) << 8);
  v.Alpha = 0;
  return v;
}

}  // namespace

void HorizontalGradient(HDC dc, int x0, int y0, COLORREF c0, int x1, int y1, COLORREF c1) {
  TRIVERTEX vertices[2] = {Vertex(x0, y0, c0), Vertex(x1, y1, c1)};
  // Vertex 0 is the upper-left corner and vertex 1 the lower-right corner of the single rectangle
  // that is filled.
  GRADIENT_RECT rect = {0, 1};
  GradientFill(dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_H);
}

SeparatorPen::SeparatorPen(HDC dc) : dc_(dc), pen_(CreatePen(PS_SOLID, 1, kSeparator)) {
  // When CreatePen fails, nothing is selected and the destructor leaves the DC as it was.
  if (pen_ != nullptr) previous_ = SelectObject(dc_, pen_);
}

SeparatorPen::~SeparatorPen() {
  // The previous pen goes back first, so the separator pen is no longer selected when it is
  // deleted.
  if (previous_ != nullptr) SelectObject(dc_, previous_);
  if (pen_ != nullptr) DeleteObject(pen_);
}

OffscreenBuffer::OffscreenBuffer(HDC target, int width, int height) : width_(width), height_(height) {
  // Made compatible with target rather than with the new memory DC, whose default bitmap is
  // monochrome. If this fails, dc_ stays null and dc() reports the failure.
  bitmap_ = CreateCompatibleBitmap(target, width, height);
  if (bitmap_ == nullptr) return;
  dc_ = CreateCompatibleDC(target);
  if (dc_ != nullptr) previous_ = SelectObject(dc_, bitmap_);
}

OffscreenBuffer::~OffscreenBuffer() {
  if (dc_ != nullptr) {
    // The bitmap is deselected before the DC is deleted and is deleted itself only afterwards,
    // because a GDI object should not be deleted while it is selected.
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

void OffscreenBuffer::CopyTo(HDC target) const {
  // Does nothing when the buffer could not be made, leaving target as it was.
  if (dc_ != nullptr) BitBlt(target, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------- text

bool TextPainter::Ready() {
  // Only the first call tries; later calls answer from what it made. A missing family or format
  // still gives true, and Font and Draw check for those themselves.
  if (tried_) return static_cast<bool>(graphics_);
  tried_ = true;
  Gdiplus::GpGraphics* g = nullptr;
  if (gp::GdipCreateFromHDC(dc_, &g) != Gdiplus::Ok) return false;
  graphics_.reset(g);
  Gdiplus::GpFontFamily* family = nullptr;
  if (gp::GdipCreateFontFamilyFromName(FontFamilyName(languageMode_), nullptr, &family) == Gdiplus::Ok)
    family_.reset(family);
  Gdiplus::GpStringFormat* format = nullptr;
  if (gp::GdipCreateStringFormat(0, kNeutralLanguage, &format) == Gdiplus::Ok) {
    format_.reset(format);
    gp::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentCenter);
    // The format starts with the painter's alignment; Draw then keeps it in step with align_.
    gp::GdipSetStringFormatAlign(format, static_cast<Gdiplus::StringAlignment>(align_));
  }
  gp::GdipSetTextRenderingHint(g, kTextHint);
  return true;
}

Gdiplus::GpFont* TextPainter::Font(FontRole role) {
  const int index = static_cast<int>(role);
  // Without a family, no role gets a font.
  if (index < 0 || index >= kFontRoleCount || !family_) return nullptr;
  // A failed creation leaves the slot empty, so the next call tries again.
  if (!fonts_[index]) {
    Gdiplus::GpFont* font = nullptr;
    // Every role is bold and sized in points.
    if (gp::GdipCreateFont(family_.get(), FontSize(languageMode_, role), kFontStyleBold, kUnitPoint, &font) ==
        Gdiplus::Ok)
      fonts_[index].reset(font);
  }
  return fonts_[index].get();
}

void TextPainter::Draw(const std::wstring& text, FontRole role, float x, float y, float width, float height,
                       Align align, ARGB colour) {
  if (text.empty()) return;
  // Truncates toward zero; the +1 on the far edges keeps a fractional right or bottom edge inside
  // the tested rectangle.
  const auto edge = [](float v) { return static_cast<LONG>(v); };
  // Tested before Ready, so nothing from GDI+ is made for a painter whose texts all fall outside
  // the visible area.
  if (!MayShow(dc_, {edge(x), edge(y), edge(x + width) + 1, edge(y + height) + 1})) return;
  if (!Ready() || !format_) return;
  Gdiplus::GpFont* font = Font(role);
  if (font == nullptr) return;
  // All texts share one format, so its alignment is changed only when it differs from the last one
  // set.
  if (align != align_) {
    gp::GdipSetStringFormatAlign(format_.get(), static_cast<Gdiplus::StringAlignment>(align));
    align_ = align;
  }
  Gdiplus::GpSolidFill* fill = nullptr;
  if (gp::GdipCreateSolidFill(colour, &fill) != Gdiplus::Ok) return;
  ScopedBrush brush(fill);
  const Gdiplus::RectF layout(x, y, width, height);
  // A length of -1 makes GDI+ read the text up to its terminating null.
  gp::GdipDrawString(graphics_.get(), text.c_str(), -1, font, &layout, format_.get(), fill);
}

}  // namespace draw
