// The wizard's drawing vocabulary: colours, fonts, the separator pen, the off-screen
// buffer, skin images and the few operations the pages are composed of.
// GDI draws fills, lines and the gradient; the GDI+ flat API draws images and text.
#pragma once

#include <windows.h>

// GDI+ needs the COM stream declarations first.
#include <objidl.h>

#include <gdiplus.h>

#include <string>

#include "fw/fw.h"

namespace draw {

using Gdiplus::ARGB;

// ---------------------------------------------------------------- colours

// GDI colours (COLORREF).
constexpr COLORREF kWindowBase = RGB(243, 243, 243);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kHeaderBand = RGB(236, 244, 252);
constexpr COLORREF kSelectedRow = RGB(222, 222, 222);
constexpr COLORREF kSeparator = RGB(205, 205, 205);
constexpr COLORREF kGradientStart = RGB(125, 173, 249);
constexpr COLORREF kGradientEnd = RGB(32, 112, 255);

// GDI+ text colours (ARGB, always opaque).
constexpr ARGB kTextWhite = 0xFFFFFFFF;
constexpr ARGB kHeadingText = 0xFF323232;
constexpr ARGB kGreyText = 0xFF646464;
constexpr ARGB kInstalledBlue = 0xFF397CE8;
constexpr ARGB kPercentGrey = 0xFF969696;
constexpr ARGB kFailureRed = 0xFFDC0A0A;

// ---------------------------------------------------------------- fonts

enum class FontRole { Title, Body, Note, Slogan, List, Button, Result };
constexpr int kFontRoleCount = 7;

// The one family of a LanguageMode; there is no fallback.
const wchar_t* FontFamilyName(int languageMode);
// Size in points of a role in a LanguageMode.
float FontSize(int languageMode, FontRole role);

// Horizontal alignment of a text in its layout rectangle (GDI+ StringAlignment values).
enum class Align { Near = 0, Centre = 1 };

// ---------------------------------------------------------------- GDI+ owners

struct GraphicsTraits {
  static Gdiplus::GpGraphics* Invalid() { return nullptr; }
  static void Close(Gdiplus::GpGraphics* g) { Gdiplus::DllExports::GdipDeleteGraphics(g); }
};
struct FontFamilyTraits {
  static Gdiplus::GpFontFamily* Invalid() { return nullptr; }
  static void Close(Gdiplus::GpFontFamily* f) { Gdiplus::DllExports::GdipDeleteFontFamily(f); }
};
struct FontTraits {
  static Gdiplus::GpFont* Invalid() { return nullptr; }
  static void Close(Gdiplus::GpFont* f) { Gdiplus::DllExports::GdipDeleteFont(f); }
};
struct StringFormatTraits {
  static Gdiplus::GpStringFormat* Invalid() { return nullptr; }
  static void Close(Gdiplus::GpStringFormat* f) { Gdiplus::DllExports::GdipDeleteStringFormat(f); }
};
struct BrushTraits {
  static Gdiplus::GpBrush* Invalid() { return nullptr; }
  static void Close(Gdiplus::GpBrush* b) { Gdiplus::DllExports::GdipDeleteBrush(b); }
};
struct ImageTraits {
  static Gdiplus::GpImage* Invalid() { return nullptr; }
  static void Close(Gdiplus::GpImage* i) { Gdiplus::DllExports::GdipDisposeImage(i); }
};

using ScopedGraphics = fw::Scoped<Gdiplus::GpGraphics*, GraphicsTraits>;
using ScopedFontFamily = fw::Scoped<Gdiplus::GpFontFamily*, FontFamilyTraits>;
using ScopedFont = fw::Scoped<Gdiplus::GpFont*, FontTraits>;
using ScopedStringFormat = fw::Scoped<Gdiplus::GpStringFormat*, StringFormatTraits>;
using ScopedBrush = fw::Scoped<Gdiplus::GpBrush*, BrushTraits>;
using ScopedImage = fw::Scoped<Gdiplus::GpImage*, ImageTraits>;

// ---------------------------------------------------------------- operations

// Whether anything drawn into r can show in dc: r, widened by a margin for what
// smoothing may spill, meets the DC's clip region and its bitmap. What cannot show
// is not drawn at all.
bool MayShow(HDC dc, const RECT& r);

// Draws skin image id (type "PNG" of this program) scaled into the rectangle; false
// when the image is missing or undecodable, and nothing is drawn. Decoded images are
// kept for later paints.
bool DrawPngResource(HDC dc, int id, int left, int top, int right, int bottom);
inline bool DrawPngResource(HDC dc, int id, const RECT& r) {
  return DrawPngResource(dc, id, r.left, r.top, r.right, r.bottom);
}

// A solid fill through the DC's background colour (which stays changed).
void FillSolid(HDC dc, const RECT& r, COLORREF colour);

// A line with the pen selected in dc; the end point is not drawn.
void DrawLine(HDC dc, int x1, int y1, int x2, int y2);

// GradientFill from (x0, y0) in c0 to (x1, y1) in c1, left to right. The vertices are
// passed as given, also when the second is not right of the first.
void HorizontalGradient(HDC dc, int x0, int y0, COLORREF c0, int x1, int y1, COLORREF c1);

// Creates the separator pen and selects it for the scope; puts the previous pen back
// and deletes the separator pen at the end.
class SeparatorPen {
 public:
  explicit SeparatorPen(HDC dc);
  ~SeparatorPen();
  SeparatorPen(const SeparatorPen&) = delete;
  SeparatorPen& operator=(const SeparatorPen&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ previous_ = nullptr;
};

// A memory DC with a width x height bitmap compatible with the target DC.
class OffscreenBuffer {
 public:
  OffscreenBuffer(HDC target, int width, int height);
  ~OffscreenBuffer();
  OffscreenBuffer(const OffscreenBuffer&) = delete;
  OffscreenBuffer& operator=(const OffscreenBuffer&) = delete;

  // Null when the buffer could not be made.
  HDC dc() const { return dc_; }
  // Copies the whole buffer to (0, 0) of target.
  void CopyTo(HDC target) const;

 private:
  int width_, height_;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// One GDI+ Graphics on a DC with the family of a LanguageMode, the fonts of the roles
// it draws and one string format (line alignment centre, ClearType grid-fit), all made
// when the first text that can show is drawn. Texts in a family or font that could not
// be made are left out.
class TextPainter {
 public:
  TextPainter(HDC dc, int languageMode, Align align) : dc_(dc), languageMode_(languageMode), align_(align) {}
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // Draws text in the layout rectangle (x, y, width, height), wrapping at words and
  // clipped to the rectangle.
  void Draw(const std::wstring& text, FontRole role, float x, float y, float width, float height, Align align,
            ARGB colour);

 private:
  // Makes the Graphics, family and format once; false when there is no Graphics.
  bool Ready();
  Gdiplus::GpFont* Font(FontRole role);

  HDC dc_;
  bool tried_ = false;
  int languageMode_;
  Align align_;
  ScopedGraphics graphics_;
  ScopedFontFamily family_;
  ScopedFont fonts_[kFontRoleCount];
  ScopedStringFormat format_;
};

}  // namespace draw
