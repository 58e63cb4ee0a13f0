/*
 * Checks the Base64 encoder and decoder against known pairs and each other, then gives the decoder
 * malformed text that it must refuse outright.
 */
#include "platform/net/base64.h"

#include <gtest/gtest.h>

namespace kobu::platform {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The test vectors of RFC 4648, both ways.
TEST(Base64, TheStandardsVectorsBothWays) {
  const std::pair<const char*, const char*> kCases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                        {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, coded] : kCases) {
    EXPECT_EQ(base64_encode(bytes(plain)), coded) << plain;
    EXPECT_EQ(base64_decode(coded), bytes(plain)) << coded;
  }
  // All 256 byte values bring in what the vectors lack, such as zero and bytes above 0x7F.
  const std::vector<std::uint8_t> all = [] {
    std::vector<std::uint8_t> v;
    for (int i = 0; i < 256; ++i) v.push_back(static_cast<std::uint8_t>(i));
    return v;
  }();
  EXPECT_EQ(base64_decode(base64_encode(all)), all);
}

TEST(Base64, TextThatIsNotBase64IsRefused) {
  // In turn: a length of 3, a character outside the alphabet, six bits where a byte needs eight,
  // padding first, data after padding, and a space.
  for (const char* bad : {"Zg=", "Zm9v!A==", "Z===", "=Zm9", "Zg==Zm8=", "Zm 9v"}) EXPECT_FALSE(base64_decode(bad)) << bad;
}

}  // namespace
}  // namespace kobu::platform
