#include "data/scrambled_encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kobu::data {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// The stored bytes XORed back with the key: the plain stream.
std::vector<std::uint8_t> plain_stream(const std::vector<std::uint8_t>& stored) {
  std::vector<std::uint8_t> plain = stored;
  for (std::uint8_t& b : plain) b ^= stored[3];
  return plain;
}

TEST(ScrambledEncoding, AabIsItsTwoHundredAndSixtyFourBytes) {
  // Key 3; 03 00 00 00; 65 empty lists for 0 to 64; "A" at 0 and 1: 01 01 00; "B" at 2
  // (distance 3 from the previous "B", none, i.e. -1): 03 00; 189 empty lists; a final 00.
  std::vector<std::uint8_t> plain = {3, 0, 0, 0};
  plain.insert(plain.end(), 65, 0);
  plain.insert(plain.end(), {1, 1, 0, 3, 0});
  plain.insert(plain.end(), 189, 0);
  plain.push_back(0);
  std::vector<std::uint8_t> expected;
  for (const std::uint8_t b : plain) expected.push_back(b ^ 3);
  ASSERT_EQ(expected.size(), 264u);
  EXPECT_EQ(encode_scrambled(bytes_of("AAB")), expected);
  std::vector<std::uint8_t> contents;
  ASSERT_EQ(decode_scrambled(expected, contents), DecodeResult::Decoded);
  EXPECT_EQ(contents, bytes_of("AAB"));
}

TEST(ScrambledEncoding, DistancesFromOneByteToRunsOf255) {
  // The only byte 1 of the contents sits at p after p zeros: its list is the distance
  // p + 1 from -1, right after the list of 0 (p ones and its end).
  struct Case {
    std::int32_t position;
    std::vector<std::uint8_t> list;  // the list of the value 1, end included
  };
  const Case kCases[] = {
      {0, {1, 0}},
      {253, {254, 0}},
      {254, {255, 1, 0}},         // 255 = 254 + 1
      {300, {255, 47, 0}},        // 301 = 254 + 47
      {507, {255, 254, 0}},       // 508 = 254 + 254
      {508, {255, 255, 1, 0}},    // 509 = 2 x 254 + 1
      {1000, {255, 255, 255, 239, 0}},  // 1001 = 3 x 254 + 239
  };
  for (const Case& c : kCases) {
    std::vector<std::uint8_t> contents(static_cast<std::size_t>(c.position), 0);
    contents.push_back(1);
    const std::vector<std::uint8_t> plain = plain_stream(encode_scrambled(contents));
    const std::size_t at = 4 + static_cast<std::size_t>(c.position) + 1;  // past N and the list of 0
    ASSERT_GT(plain.size(), at + c.list.size());
    EXPECT_EQ(std::vector<std::uint8_t>(plain.begin() + static_cast<std::ptrdiff_t>(at),
                                        plain.begin() + static_cast<std::ptrdiff_t>(at + c.list.size())),
              c.list)
        << c.position;
    std::vector<std::uint8_t> back;
    ASSERT_EQ(decode_scrambled(encode_scrambled(contents), back), DecodeResult::Decoded);
    EXPECT_EQ(back, contents) << c.position;
  }
}

TEST(ScrambledEncoding, AOneByteFileReadsBackAsThatByte) {
  const std::vector<std::uint8_t> stored = encode_scrambled(std::vector<std::uint8_t>{0x5A});
  // Key 1: the header 01 00 00 00 is stored as 00 01 01 01; 261 bytes of lists follow.
  ASSERT_EQ(stored.size(), 4u + 256u + 1u + 1u);
  EXPECT_EQ(std::vector<std::uint8_t>(stored.begin(), stored.begin() + 4), (std::vector<std::uint8_t>{0, 1, 1, 1}));
  std::vector<std::uint8_t> contents;
  ASSERT_EQ(decode_scrambled(stored, contents), DecodeResult::Decoded);
  EXPECT_EQ(contents, std::vector<std::uint8_t>{0x5A});
}

TEST(ScrambledEncoding, ContentsOfEveryKindRoundTrip) {
  std::mt19937 random(15);
  std::vector<std::vector<std::uint8_t>> inputs;
  for (const std::size_t n : {2u, 255u, 256u, 257u, 1000u, 4096u, 70000u}) {
    std::vector<std::uint8_t> noise(n);
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
    inputs.push_back(noise);
    inputs.emplace_back(n, 0xFF);  // one long list of distance 1
    std::vector<std::uint8_t> sparse(n, 7);
    sparse.back() = 0xFF;  // 0xFF once, far from the start
    inputs.push_back(sparse);
  }
  for (const auto& contents : inputs) {
    const std::vector<std::uint8_t> stored = encode_scrambled(contents);
    EXPECT_EQ(stored[3], static_cast<std::uint8_t>(contents.size() & 0xFF));  // the key
    std::vector<std::uint8_t> back;
    ASSERT_EQ(decode_scrambled(stored, back), DecodeResult::Decoded) << contents.size();
    EXPECT_EQ(back, contents) << contents.size();
  }
}

TEST(ScrambledEncoding, TheStreamGoesOutInPiecesOfAtLeastNFromTwoTimesNBytes) {
  std::vector<std::uint8_t> contents(600);
  for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<std::uint8_t>(i * 7 % 251);
  contents[599] = 0xEE;  // a lone value with a long distance
  std::vector<std::size_t> pieces;
  std::vector<std::uint8_t> joined;
  ASSERT_TRUE(write_scrambled(contents, [&](std::span<const std::uint8_t> piece) {
    pieces.push_back(piece.size());
    joined.insert(joined.end(), piece.begin(), piece.end());
    return true;
  }));
  ASSERT_GT(pieces.size(), 1u);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_LE(pieces[i], 2 * contents.size()) << i;
    if (i + 1 < pieces.size()) { EXPECT_GE(pieces[i], contents.size()) << i; }
  }
  EXPECT_EQ(joined, encode_scrambled(contents));
}

TEST(ScrambledEncoding, ARefusedPieceEndsTheWrite) {
  int calls = 0;
  EXPECT_FALSE(write_scrambled(std::vector<std::uint8_t>(10, 1), [&](std::span<const std::uint8_t>) {
    ++calls;
    return false;
  }));
  EXPECT_EQ(calls, 1);
}

TEST(ScrambledEncoding, ContentsOfTwoToTheTwentyFourBytesAreNotWritten) {
  int calls = 0;
  const std::vector<std::uint8_t> contents(static_cast<std::size_t>(kScrambledLimit), 0);
  EXPECT_FALSE(write_scrambled(contents, [&](std::span<const std::uint8_t>) { return ++calls, true; }));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(encode_scrambled(contents).empty());
}

TEST(ScrambledEncoding, EmptyContentsAreTheHeaderAloneWhichIsRefused) {
  const std::vector<std::uint8_t> stored = encode_scrambled(std::vector<std::uint8_t>{});
  EXPECT_EQ(stored, std::vector<std::uint8_t>(4, 0));
  std::vector<std::uint8_t> contents{1};
  EXPECT_EQ(decode_scrambled(stored, contents), DecodeResult::Empty);
  EXPECT_TRUE(contents.empty());
  // Whatever follows a header of 0 bytes.
  EXPECT_EQ(decode_scrambled(encode_scrambled(std::vector<std::uint8_t>{}), contents), DecodeResult::Empty);
}

TEST(ScrambledDecoding, EveryShortenedFileIsGarbledAndKeepsNothing) {
  const std::vector<std::uint8_t> stored = encode_scrambled(bytes_of("garbled?"));
  for (std::size_t n = 0; n < stored.size() - 1; ++n) {
    std::vector<std::uint8_t> contents{9};
    EXPECT_EQ(decode_scrambled({stored.data(), n}, contents), DecodeResult::Garbled) << n;
    EXPECT_TRUE(contents.empty()) << n;
  }
  // The final 0 after the last list is not read, and neither is anything after it.
  std::vector<std::uint8_t> contents;
  EXPECT_EQ(decode_scrambled({stored.data(), stored.size() - 1}, contents), DecodeResult::Decoded);
  std::vector<std::uint8_t> longer = stored;
  longer.insert(longer.end(), {1, 2, 3});
  EXPECT_EQ(decode_scrambled(longer, contents), DecodeResult::Decoded);
  EXPECT_EQ(contents, bytes_of("garbled?"));
}

TEST(ScrambledDecoding, OnlyAPositionAtOrPastNIsGarbled) {
  struct Case {
    std::vector<std::uint8_t> list_of_0;  // plain bytes, end included, after a header of N = 3
    DecodeResult result;
  };
  const Case kCases[] = {
      {{3, 0}, DecodeResult::Decoded},       // position 2
      {{4, 0}, DecodeResult::Garbled},       // position 3
      {{1, 1, 1, 1, 0}, DecodeResult::Garbled},
      {{255, 0}, DecodeResult::Decoded},     // a run of 255 alone names no position
      {{255, 4, 0}, DecodeResult::Garbled},  // position 257
  };
  for (const Case& c : kCases) {
    std::vector<std::uint8_t> plain = {3, 0, 0, 0};
    plain.insert(plain.end(), c.list_of_0.begin(), c.list_of_0.end());
    plain.insert(plain.end(), 255, 0);
    std::vector<std::uint8_t> stored;
    for (const std::uint8_t b : plain) stored.push_back(b ^ 3);
    std::vector<std::uint8_t> contents;
    EXPECT_EQ(decode_scrambled(stored, contents), c.result) << c.list_of_0.size();
    if (c.result == DecodeResult::Garbled) { EXPECT_TRUE(contents.empty()); }
  }
}

}  // namespace
}  // namespace kobu::data
