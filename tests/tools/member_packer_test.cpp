#include "tools/arc/member_packer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/packed_stream.h"

namespace kobu::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes unpacked(const Bytes& packed, std::size_t size) {
  Bytes out(size);
  const data::UnpackResult r = data::unpack_member(packed.data(), packed.size(), out.data(), out.size());
  EXPECT_EQ(r.error, data::UnpackError::None);
  return out;
}

TEST(PackMember, ExactStreams) {
  struct Case {
    const char* what;
    std::string data;
    Bytes packed;
  };
  const Case kCases[] = {
      {"nothing", "", {}},
      {"one byte", "A", {0x41}},
      {"a run of four", "AAAA", {0x41, 0xFF, 0x00}},
      {"a run of seven is a literal and a length-6 copy", "AAAAAAA", {0x41, 0xFF, 0x03}},
      {"eight: the cheaper of 6+1 and 4+3", "AAAAAAAA", {0x41, 0xFF, 0x03, 0x41}},
      {"0xFF is doubled", "\xFF", {0xFF, 0xFF}},
      {"a run of 0xFF", "\xFF\xFF\xFF\xFF", {0xFF, 0xFF, 0xFF, 0x00}},
      {"two 0xFF cost as much as a literal pair", "\xFF\xFF", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"a period of three", "abcabcabc", {'a', 'b', 'c', 0xFF, 0x0B}},
      {"short repeats stay literal", "abab", {'a', 'b', 'a', 'b'}},
      // Taking the first match (zab, 3) would leave cdef for a second reference; a
      // literal z then abcdef in one reference is a byte shorter.
      {"waiting one byte pays",
       "zab#abcdef%zabcdef",
       {'z', 'a', 'b', '#', 'a', 'b', 'c', 'd', 'e', 'f', '%', 'z', 0xFF, 0x1F}},
  };
  for (const Case& c : kCases) {
    const Bytes data = bytes_of(c.data);
    const Bytes packed = pack_member(data);
    EXPECT_EQ(packed, c.packed) << c.what;
    EXPECT_EQ(unpacked(packed, data.size()), data) << c.what;
  }
}

TEST(PackMember, NeverWritesDistance64WithLength6) {
  // 64 different bytes twice: the only matches are at distance 64, where length 6 cannot
  // be written; 64 bytes take 13 references of at most 5.
  Bytes data;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 64; ++i) data.push_back(static_cast<std::uint8_t>(i));
  }
  Bytes expected(data.begin(), data.begin() + 64);
  for (int i = 0; i < 12; ++i) expected.insert(expected.end(), {0xFF, data::reference_control(64, 5)});
  expected.insert(expected.end(), {0xFF, data::reference_control(64, 4)});
  const Bytes packed = pack_member(data);
  EXPECT_EQ(packed, expected);
  EXPECT_EQ(unpacked(packed, data.size()), data);
}

// Generated data of the kinds that stress the packer: 0xFF everywhere, runs, periods at
// and around the largest distance.
std::vector<std::pair<std::string, Bytes>> generated_inputs() {
  std::mt19937 random(77);
  std::vector<std::pair<std::string, Bytes>> inputs;
  Bytes b;
  b.assign(1000, 0xFF);
  inputs.emplace_back("1000 x 0xFF", b);
  b.clear();
  for (int i = 0; i < 5000; ++i) b.push_back(random() % 3 == 0 ? 0xFF : static_cast<std::uint8_t>(random() % 4 + 0xFC));
  inputs.emplace_back("mostly high bytes", b);
  b.clear();
  for (int run = 0; run < 300; ++run)
    b.insert(b.end(), random() % 20, static_cast<std::uint8_t>(random() % 2 ? 0xFF : random()));
  inputs.emplace_back("runs", b);
  for (const int period : {63, 64, 65, 7}) {
    Bytes unit(static_cast<std::size_t>(period));
    for (auto& u : unit) u = static_cast<std::uint8_t>(random());
    b.clear();
    for (int i = 0; i < 40; ++i) b.insert(b.end(), unit.begin(), unit.end());
    inputs.emplace_back("period " + std::to_string(period), b);
  }
  b.resize(20000);
  for (auto& x : b) x = static_cast<std::uint8_t>(random());
  inputs.emplace_back("random", b);
  return inputs;
}

TEST(PackMember, GeneratedDataRoundTrips) {
  for (const auto& [what, data] : generated_inputs()) {
    const Bytes packed = pack_member(data);
    EXPECT_EQ(unpacked(packed, data.size()), data) << what;
    // No stream can be longer than every byte as a literal, 0xFF doubled.
    std::size_t literal_size = 0;
    for (const auto x : data) literal_size += x == 0xFF ? 2 : 1;
    EXPECT_LE(packed.size(), literal_size) << what;
  }
  // A run packs to one literal and a copy per six bytes: 1000 x 0xFF is the doubled
  // literal and 167 copies for the other 999.
  EXPECT_EQ(pack_member(Bytes(1000, 0xFF)).size(), 2u + 167u * 2u);
}

}  // namespace
}  // namespace kobu::tools
