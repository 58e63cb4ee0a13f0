#include "services/text/text_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text_encoding.h"
#include "services/text/text_log.h"

namespace kobu::services::text {
namespace {

using platform::sjis;

struct Collected : TextLineSink {
  std::vector<std::string> lines;  // "<ms> <frame> <utf8>"
  void line_read(const TextLine& line) override {
    lines.push_back(std::to_string(line.time_ms) + " " + std::to_string(line.frame) + " " + line.utf8);
  }
};

// A text as print draws it: 16-pixel double-byte cells, the pen moving right by 16 for
// each double-byte character and 8 for each single-byte one.
engine::TextEvent drawn(std::int32_t frame, std::int32_t x, std::int32_t y, std::int32_t ms, const std::string& cp932) {
  std::int64_t end = x;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    const bool wide = platform::is_cp932_lead_byte(static_cast<unsigned char>(cp932[i]));
    end += wide ? 16 : 8;
    if (wide) ++i;
  }
  return {frame, x, y, 16, 16, end, y, ms, cp932};
}

class TextStreamTest : public ::testing::Test {
 protected:
  TextStreamTest() {
    stream.set_origin(1000);
    stream.add_sink(out);
  }
  void draw(std::int32_t frame, std::int32_t x, std::int32_t y, std::int32_t ms, const char* utf8) {
    text_[0] = sjis(utf8);
    stream.text_drawn(drawn(frame, x, y, ms, text_[0]));
  }
  // One character per call, `gap` ms apart, each where the last one ended.
  void type(std::int32_t frame, std::int32_t x, std::int32_t y, std::int32_t ms, std::int32_t gap, const char* utf8) {
    const std::string all = sjis(utf8);
    std::int64_t pen = x;
    // The time may wrap, as the game's clock does.
    for (std::size_t i = 0; i < all.size(); ms = static_cast<std::int32_t>(static_cast<std::uint32_t>(ms) + gap)) {
      const std::size_t n = platform::is_cp932_lead_byte(static_cast<unsigned char>(all[i])) ? 2 : 1;
      text_[0] = all.substr(i, n);
      const engine::TextEvent e = drawn(frame, static_cast<std::int32_t>(pen), y, ms, text_[0]);
      stream.text_drawn(e);
      pen = e.end_x;
      i += n;
    }
  }
  TextStream stream;
  Collected out;

 private:
  std::string text_[1];
};

TEST_F(TextStreamTest, ALineTypedACharacterAtATimeIsOneLineFinishedAfterThePause) {
  type(4, 10, 20, 2000, 40, "「今夜は星がよく見えるね。」");
  stream.tick(2000 + 13 * 40 + kTypingPauseMs);  // just the pause since the last character
  EXPECT_TRUE(out.lines.empty());
  stream.tick(2000 + 13 * 40 + kTypingPauseMs + 1);
  EXPECT_EQ(out.lines, std::vector<std::string>{"1000 4 「今夜は星がよく見えるね。」"});
}

// A state taken in the middle of a line: the restored stream goes on joining the texts
// into the same line, at the same time, as the stream that never stopped.
TEST_F(TextStreamTest, ALineCutByASaveStateGoesOnAsOneLineOnceRestored) {
  type(4, 10, 20, 2000, 40, "「今夜は");
  base::StateWriter saved;
  stream.save_state(saved);

  TextStream restored;
  Collected heard;
  restored.add_sink(heard);
  restored.set_origin(0);  // the state's origin wins
  base::StateReader in(saved.bytes());
  ASSERT_TRUE(restored.load_state(in));
  EXPECT_TRUE(in.at_end());
  std::int64_t pen = 10 + 4 * 16;
  std::int32_t ms = 2000 + 4 * 40;
  for (const char* c : {"星", "が", "よ", "く", "見", "え", "る", "ね", "。", "」"}) {
    const std::string cp932 = sjis(c);
    const engine::TextEvent e = drawn(4, static_cast<std::int32_t>(pen), 20, ms, cp932);
    restored.text_drawn(e);
    pen = e.end_x;
    ms += 40;
  }
  restored.tick(2000 + 13 * 40 + kTypingPauseMs + 1);
  EXPECT_EQ(heard.lines, std::vector<std::string>{"1000 4 「今夜は星がよく見えるね。」"});
}

TEST_F(TextStreamTest, AStreamStateThatCannotBeReadChangesNothing) {
  type(4, 10, 20, 2000, 40, "「今夜は");
  base::StateWriter saved;
  stream.save_state(saved);
  std::vector<std::uint8_t> cut = saved.bytes();
  cut.pop_back();
  base::StateWriter hostile;
  hostile.i32(0);
  hostile.u32(0xFFFFFFFFu);  // more open lines than a stream keeps
  for (const std::vector<std::uint8_t>& bytes : {cut, hostile.bytes()}) {
    base::StateReader in(bytes);
    EXPECT_FALSE(stream.load_state(in));
  }
  // The line being written is still there and ends as it would have.
  stream.finish();
  EXPECT_EQ(out.lines, std::vector<std::string>{"1000 4 「今夜は"});
}

TEST_F(TextStreamTest, WhatEndsALine) {
  draw(4, 10, 20, 2000, "はじめの行");
  draw(4, 10, 40, 2010, "つぎの行");        // the pen jumped to the next row
  draw(5, 90, 40, 2020, "べつの枠");        // where the last text ended, but another frame
  draw(4, 74, 40, 2030 + kTypingPauseMs + 1, "おくれて");  // where a line ended, after the pause
  stream.finish();
  EXPECT_EQ(out.lines, (std::vector<std::string>{"1000 4 はじめの行", "1010 4 つぎの行", "1020 5 べつの枠",
                                                 "1531 4 おくれて"}));
}

TEST_F(TextStreamTest, ATextThatGoesOnWhereTheLineStoppedJoinsItWithinThePause) {
  draw(4, 10, 20, 2000, "前半、");
  draw(4, 58, 20, 2000 + kTypingPauseMs, "後半。");  // 10 + 3 × 16, at the pause exactly
  draw(4, 10, 40, 2600, "ABC");
  draw(4, 34, 40, 2610, "def");
  stream.finish();
  EXPECT_EQ(out.lines, (std::vector<std::string>{"1000 4 前半、後半。", "1600 4 ABCdef"}));
}

TEST_F(TextStreamTest, ALineRedrawnLongerFromItsStartIsOneLine) {
  draw(2, 0, 0, 2000, "こ");
  draw(2, 0, 0, 2040, "こん");
  draw(2, 0, 0, 2080, "こんに");
  draw(2, 0, 0, 2120, "こんに");  // the same again
  draw(2, 0, 0, 2160, "こんにちは");
  stream.finish();
  EXPECT_EQ(out.lines, std::vector<std::string>{"1000 2 こんにちは"});
}

TEST_F(TextStreamTest, AShadowTypedBesideTheTextIsLeftOutAndNeitherIsCut) {
  const std::string line = sjis("星");
  for (int i = 0; i < 3; ++i) {
    const std::int32_t ms = 2000 + 40 * i;
    stream.text_drawn(drawn(3, 11 + 16 * i, 21, ms, line));  // the shadow, one pixel off
    stream.text_drawn(drawn(3, 10 + 16 * i, 20, ms, line));
  }
  stream.tick(3000);
  EXPECT_EQ(out.lines, std::vector<std::string>{"1000 3 星星星"});
}

TEST_F(TextStreamTest, BlankLinesAndEmptyTextsAreLeftOut) {
  draw(1, 0, 0, 2000, "　　");
  draw(1, 0, 20, 2000, "   ");
  draw(1, 0, 40, 2000, "");
  stream.finish();
  EXPECT_TRUE(out.lines.empty());
}

TEST_F(TextStreamTest, TooManyLinesAtOnceFinishTheOldestFirst) {
  for (std::int32_t i = 0; i <= static_cast<std::int32_t>(kMaxOpenLines); ++i)
    draw(1, 0, 20 * i, 2000 + i, std::to_string(i).c_str());
  ASSERT_EQ(out.lines, std::vector<std::string>{"1000 1 0"});
  stream.finish();
  EXPECT_EQ(out.lines.size(), kMaxOpenLines + 1);
  EXPECT_EQ(out.lines.back(), "1008 1 8");
}

TEST_F(TextStreamTest, TimesCountAcrossTheClockWrapping) {
  stream.set_origin(0x7FFFFF00);
  type(1, 0, 0, 0x7FFFFFF0, 16, "ABC");  // the last character after the clock wrapped
  stream.tick(static_cast<std::int32_t>(0x80000020u + kTypingPauseMs));
  EXPECT_EQ(out.lines, std::vector<std::string>{"240 1 ABC"});
}

TEST(TextLog, OneLinePerTextLineWithItsTimeAndControlsAsSpaces) {
  EXPECT_EQ(text_log_line({1234, 4, "", "「星が\nきれい」\t"}), "1234\t「星が きれい」 ");
}

}  // namespace
}  // namespace kobu::services::text
