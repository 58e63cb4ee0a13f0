#pragma once
// The glyph rasteriser on FreeType: the outline of the face the finder names, scaled as the
// system scales a font record, laid sideways for "@" faces, turned by the matrix and drawn
// one bit a pixel by FreeType's monochrome rasteriser. Glyphs are kept, so drawing the same
// character again costs a look-up; what comes out is the same either way.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/fonts.h"
#include "platform/glyphs.h"

namespace kobu::platform {

class FreeTypeGlyphs final : public GlyphRasteriser {
 public:
  // The file a face name (CP932, without the "@") is drawn from; nothing when none answers.
  using FaceFinder = std::function<std::optional<FontFile>(std::string_view face_cp932)>;

  // `keep_glyphs` false draws every glyph afresh (for measuring what keeping them saves).
  explicit FreeTypeGlyphs(FaceFinder finder, bool keep_glyphs = true);
  ~FreeTypeGlyphs() override;
  FreeTypeGlyphs(const FreeTypeGlyphs&) = delete;
  FreeTypeGlyphs& operator=(const FreeTypeGlyphs&) = delete;

  std::shared_ptr<const RasterGlyph> glyph_outline(const FontRequest& font, std::uint16_t code,
                                                  const GlyphMatrix& matrix) override;

  // Glyphs kept so far (for the benchmarks and tests).
  std::size_t kept_glyphs() const;

 private:
  struct Face;
  using GlyphKey = std::tuple<std::string, std::int32_t, std::int32_t, std::uint16_t, std::int32_t, std::int32_t,
                              std::int32_t, std::int32_t>;

  Face* face_for(std::string_view name);
  std::shared_ptr<const RasterGlyph> render(Face& face, bool vertical, const FontRequest& font, std::uint16_t code,
                                            const GlyphMatrix& matrix);

  FaceFinder finder_;
  bool keep_glyphs_;
  mutable std::mutex mutex_;
  void* library_ = nullptr;  // FT_Library, kept opaque so FreeType's headers stay in the .cpp
  std::map<std::string, std::unique_ptr<Face>, std::less<>> faces_;  // by face name; null: none
  std::map<GlyphKey, std::shared_ptr<const RasterGlyph>> glyphs_;
  std::size_t kept_bytes_ = 0;
};

}  // namespace kobu::platform
