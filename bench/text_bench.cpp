// Text into a 640 × 480 frame: characters a second for each renderer at 16, 24 and 32
// pixels, with the rasteriser keeping its glyphs (a game's text repeats its characters) and
// drawing every glyph afresh. Glyphs are IPA Gothic, as on the headless platform.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/frame_bench_support.h"
#include "platform/headless/headless_fonts.h"
#include "platform/text/freetype_glyphs.h"
#include "platform/text/text_encoding.h"
#include "screen/text_drawing.h"

namespace kobu::bench {
namespace {

// A line of dialogue: kana, kanji and punctuation, 20 double-byte characters.
std::string dialogue() { return platform::sjis("今日は良い天気ですね。少し散歩に行きませんか？"); }

void draw_lines(benchmark::State& state, std::int32_t renderer, bool keep) {
  const auto size = static_cast<std::int32_t>(state.range(0));
  platform::FreeTypeGlyphs glyphs(
      [](std::string_view) {
        return std::optional<platform::FontFile>(platform::FontFile{platform::kHeadlessFaceFile, 0});
      },
      keep);
  Frames target(0, 0);
  const std::string face = platform::sjis("ＭＳ ゴシック");
  screen::GlyphBlockCache blocks;
  const screen::TextContext context{glyphs, face, target.ctx, keep ? &blocks : nullptr};
  const screen::TextStyle style{size, size, 0xFFFFFFFF, 0xFF000000, -1, renderer};
  const std::string line = dialogue();
  const std::int64_t characters = 20;
  std::int32_t y = 0;
  for (auto _ : state) {
    screen::draw_text(context, *target.dest, 0, y, style, line);
    y = (y + size) % (kHeight - size);
    benchmark::ClobberMemory();
  }
  state.counters["chars/s"] =
      benchmark::Counter(static_cast<double>(characters), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TextOneBit(benchmark::State& s) { draw_lines(s, screen::kRendererOneBit, true); }
void BM_TextAntiAliased(benchmark::State& s) { draw_lines(s, screen::kRendererAntiAliased, true); }
void BM_TextOutlined(benchmark::State& s) {
  draw_lines(s, static_cast<std::int32_t>(screen::kStandardOutlineShape), true);
}
void BM_TextOneBitAfresh(benchmark::State& s) { draw_lines(s, screen::kRendererOneBit, false); }
void BM_TextAntiAliasedAfresh(benchmark::State& s) { draw_lines(s, screen::kRendererAntiAliased, false); }
void BM_TextOutlinedAfresh(benchmark::State& s) {
  draw_lines(s, static_cast<std::int32_t>(screen::kStandardOutlineShape), false);
}

BENCHMARK(BM_TextOneBit)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_TextAntiAliased)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_TextOutlined)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_TextOneBitAfresh)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_TextAntiAliasedAfresh)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_TextOutlinedAfresh)->Arg(16)->Arg(24)->Arg(32);

}  // namespace
}  // namespace kobu::bench
