#include "platform/text/freetype_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

FT_Library library_of(void* library) { return static_cast<FT_Library>(library); }

// A glyph larger than this (in pixels either way, or in bytes) cannot be drawn; the system
// refuses such fonts too, and a hostile size must not take all the memory.
constexpr double kLargestSide = 16384;
constexpr std::size_t kLargestBitmap = 64u << 20;
// What the kept glyphs may take before they are let go.
constexpr std::size_t kKeptBytes = 32u << 20;

// The first code point of UTF-8 text; 0 for none or U+FFFD.
char32_t first_code_point(const std::string& utf8) {
  if (utf8.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  char32_t c = 0;
  if (b(0) < 0x80)
    c = b(0);
  else if ((b(0) & 0xE0) == 0xC0 && utf8.size() >= 2)
    c = (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  else if ((b(0) & 0xF0) == 0xE0 && utf8.size() >= 3)
    c = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  else if ((b(0) & 0xF8) == 0xF0 && utf8.size() >= 4)
    c = (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  return c == 0xFFFD ? 0 : c;
}

FT_Pos to_26_6(double v) { return static_cast<FT_Pos>(std::lround(v * 64.0)); }

}  // namespace

struct FreeTypeGlyphs::Face {
  FT_Face ft = nullptr;
  hb_font_t* shaper = nullptr;  // made the first time the vertical form is asked for
  double units_per_em = 2048;
  double ascent = 0, descent = 0;  // the cell above and below the baseline, in font units
  double average_width = 1024;     // the average character width, in font units
  ~Face() {
    if (shaper) hb_font_destroy(shaper);
    if (ft) FT_Done_Face(ft);
  }

  // The glyph of a character in the vertical form of the face: the face's own vertical
  // alternate where it has one (brackets, the long vowel mark, small kana and punctuation
  // stand differently in a column), the plain glyph otherwise.
  FT_UInt vertical_glyph(char32_t c) {
    if (!shaper) shaper = hb_ft_font_create_referenced(ft);
    hb_buffer_t* buffer = hb_buffer_create();
    const auto codepoint = static_cast<hb_codepoint_t>(c);
    hb_buffer_add_codepoints(buffer, &codepoint, 1, 0, 1);
    // Japanese text: the faces keep their vertical forms under the kana script, and the
    // brackets and punctuation (of no script of their own) must find them there too.
    hb_buffer_set_script(buffer, HB_SCRIPT_KATAKANA);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_feature_t vert;
    hb_feature_from_string("vert", -1, &vert);
    hb_shape(shaper, buffer, &vert, 1);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const FT_UInt glyph = count == 1 ? info[0].codepoint : FT_Get_Char_Index(ft, c);
    hb_buffer_destroy(buffer);
    return glyph;
  }
};

FreeTypeGlyphs::FreeTypeGlyphs(FaceFinder finder, bool keep_glyphs)
    : finder_(std::move(finder)), keep_glyphs_(keep_glyphs) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) library_ = library;
}

FreeTypeGlyphs::~FreeTypeGlyphs() {
  glyphs_.clear();
  faces_.clear();
  if (library_) FT_Done_FreeType(library_of(library_));
}

std::size_t FreeTypeGlyphs::kept_glyphs() const {
  const std::lock_guard lock(mutex_);
  return glyphs_.size();
}

FreeTypeGlyphs::Face* FreeTypeGlyphs::face_for(std::string_view name) {
  if (const auto it = faces_.find(name); it != faces_.end()) return it->second.get();
  std::unique_ptr<Face> face;
  const std::optional<FontFile> file = finder_ ? finder_(name) : std::nullopt;
  FT_Face ft = nullptr;
  if (library_ && file && FT_New_Face(library_of(library_), file->path.c_str(), file->index, &ft) == 0) {
    face = std::make_unique<Face>();
    face->ft = ft;
    face->units_per_em = ft->units_per_EM > 0 ? ft->units_per_EM : 2048;
    // The cell is the Windows ascent and descent of the OS/2 table where there is one.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      face->ascent = os2->usWinAscent;
      face->descent = os2->usWinDescent;
    } else {
      face->ascent = ft->ascender;
      face->descent = -ft->descender;
    }
    if (face->ascent + face->descent <= 0) face->ascent = face->units_per_em;
    face->average_width = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : face->units_per_em / 2;
  }
  Face* kept = face.get();
  faces_.emplace(std::string(name), std::move(face));
  return kept;
}

std::shared_ptr<const RasterGlyph> FreeTypeGlyphs::glyph_outline(const FontRequest& font, std::uint16_t code,
                                                                 const GlyphMatrix& matrix) {
  const std::lock_guard lock(mutex_);
  const GlyphKey key{font.face, font.height, font.width, code, matrix.m11, matrix.m12, matrix.m21, matrix.m22};
  if (const auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  const bool vertical = !font.face.empty() && font.face[0] == '@';
  Face* face = face_for(std::string_view(font.face).substr(vertical ? 1 : 0));
  if (!face) return nullptr;
  std::shared_ptr<const RasterGlyph> glyph;
  try {
    glyph = render(*face, vertical, font, code, matrix);
  } catch (const std::bad_alloc&) {
    return nullptr;  // no memory for it: no glyph, as for one too large to draw
  }
  if (!glyph || !keep_glyphs_) return glyph;
  if (kept_bytes_ + glyph->bits.size() > kKeptBytes) {
    glyphs_.clear();
    kept_bytes_ = 0;
  }
  kept_bytes_ += glyph->bits.size() + sizeof(RasterGlyph);
  glyphs_.emplace(key, glyph);
  return glyph;
}

std::shared_ptr<const RasterGlyph> FreeTypeGlyphs::render(Face& face, bool vertical, const FontRequest& font,
                                                          std::uint16_t code, const GlyphMatrix& matrix) {
  // The system's scaling of a font record: a positive height is the cell, a negative one
  // the em; the width is the average character width.
  const double cell = face.ascent + face.descent;
  const double width = std::fabs(static_cast<double>(font.width));
  double scale_y;
  if (font.height > 0)
    scale_y = font.height / cell;
  else if (font.height < 0)
    scale_y = -static_cast<double>(font.height) / face.units_per_em;
  else
    scale_y = (width > 0 ? 2 * width : 16.0) / face.units_per_em;
  const double scale_x = width > 0 ? width / face.average_width : scale_y;

  auto glyph = std::make_shared<RasterGlyph>();
  glyph->ascent = static_cast<std::int32_t>(std::lround(face.ascent * scale_y));

  char bytes[2];
  std::size_t length = 0;
  if (code > 0xFF) bytes[length++] = static_cast<char>(code >> 8);
  bytes[length++] = static_cast<char>(code & 0xFF);
  const char32_t unicode = first_code_point(cp932_to_utf8(std::string_view(bytes, length)));
  const bool sideways = vertical && code > 0xFF;
  const FT_UInt index = unicode == 0 ? 0
                        : sideways   ? face.vertical_glyph(unicode)
                                     : FT_Get_Char_Index(face.ft, unicode);
  if (FT_Load_Glyph(face.ft, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
      face.ft->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return glyph;  // nothing to draw: an empty box
  const FT_Outline& source = face.ft->glyph->outline;

  // A vertical face lays its double-byte glyphs sideways, a quarter turn to the left: the
  // top of the em goes to the pen and the glyph's left side to the cell's bottom, centred
  // in the cell when the cell is taller than the em.
  const double centring = (cell - face.units_per_em) / 2;
  const double m11 = matrix.m11 / 65536.0, m12 = matrix.m12 / 65536.0;
  const double m21 = matrix.m21 / 65536.0, m22 = matrix.m22 / 65536.0;
  const auto place = [&](double u, double v, double& x, double& y) {
    double fx = u, fy = v;
    if (sideways) {
      fx = face.ascent - v;
      fy = u - face.descent + centring;
    }
    const double sx = fx * scale_x, sy = fy * scale_y;
    x = m11 * sx + m21 * sy;
    y = m12 * sx + m22 * sy;
  };

  const double advance = sideways ? face.ft->glyph->metrics.vertAdvance : face.ft->glyph->advance.x;
  double inc_x = 0, inc_y = 0;
  {
    const double sx = advance * scale_x;
    inc_x = m11 * sx;
    inc_y = m12 * sx;
  }
  glyph->metrics.cell_inc_x = static_cast<std::int16_t>(std::clamp<long>(std::lround(inc_x), -32768, 32767));
  glyph->metrics.cell_inc_y = static_cast<std::int16_t>(std::clamp<long>(std::lround(inc_y), -32768, 32767));
  if (source.n_points <= 0) return glyph;

  FT_Outline outline{};
  if (FT_Outline_New(library_of(library_), static_cast<FT_UInt>(source.n_points), source.n_contours, &outline) != 0)
    return nullptr;
  // The outline goes back to FreeType on every way out, an allocation failure's among them.
  struct OutlineRelease {
    FT_Library library;
    FT_Outline* outline;
    ~OutlineRelease() { FT_Outline_Done(library, outline); }
  } release{library_of(library_), &outline};
  FT_Outline_Copy(&source, &outline);
  for (int i = 0; i < outline.n_points; ++i) {
    double x, y;
    place(static_cast<double>(source.points[i].x), static_cast<double>(source.points[i].y), x, y);
    outline.points[i].x = to_26_6(x);
    outline.points[i].y = to_26_6(y);
  }
  FT_BBox box;
  FT_Outline_Get_BBox(&outline, &box);
  const FT_Pos left = box.xMin >> 6, bottom = box.yMin >> 6;  // floors
  const FT_Pos right = (box.xMax + 63) >> 6, top = (box.yMax + 63) >> 6;
  const double w = static_cast<double>(right - left), h = static_cast<double>(top - bottom);
  if (w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide ||
      (w + 31) / 32 * 4 * h > static_cast<double>(kLargestBitmap)) {
    return w <= 0 || h <= 0 ? glyph : nullptr;
  }
  glyph->metrics.black_box_x = static_cast<std::uint32_t>(w);
  glyph->metrics.black_box_y = static_cast<std::uint32_t>(h);
  glyph->metrics.origin_x = static_cast<std::int32_t>(left);
  glyph->metrics.origin_y = static_cast<std::int32_t>(top);
  try {
    glyph->bits.assign(glyph->row_bytes() * glyph->metrics.black_box_y, 0);
  } catch (const std::bad_alloc&) {
    // No memory for the bitmap: no glyph, as for one too large to draw.
    return nullptr;
  }

  FT_Outline_Translate(&outline, -left * 64, -bottom * 64);
  FT_Bitmap bitmap{};
  bitmap.rows = glyph->metrics.black_box_y;
  bitmap.width = glyph->metrics.black_box_x;
  bitmap.pitch = static_cast<int>(glyph->row_bytes());  // positive: the top row first
  bitmap.buffer = glyph->bits.data();
  bitmap.num_grays = 2;
  bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
  FT_Outline_Get_Bitmap(library_of(library_), &outline, &bitmap);
  return glyph;
}

}  // namespace kobu::platform
