/*
 * Runs the unpacker on handmade and random streams and checks the bytes, the error and the count
 * at which it stopped. In these streams a byte other than 0xFF stands for itself, 0xFF 0xFF is one
 * 0xFF, and 0xFF with any other control byte copies 3 to 6 bytes from up to 64 bytes back. Whole
 * streams go through unpack, which puts guard bytes behind the output, and the random ones are
 * compared with reference_unpack, a plain reading of the same rules.
 */
#include "data/packed_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace kobu::data {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Guard bytes after the output show a write past its end even without a sanitizer.
constexpr std::uint8_t kGuard = 0xA5;
// A stray write further out than these 16 bytes, or one that happens to write the guard value, is
// not noticed by the check.
constexpr std::size_t kGuardSize = 16;

struct Unpacked {
  UnpackResult result;
  Bytes bytes;
  bool guard_intact = true;
};

Unpacked unpack(const Bytes& packed, std::size_t size) {
  // The unpacker is told of size bytes only, so the 16 behind them must come back unchanged. They
  // are checked before the resize cuts them off.
  Bytes buffer(size + kGuardSize, kGuard);
  Unpacked u;
  u.result = unpack_member(packed.data(), packed.size(), buffer.data(), size);
  u.guard_intact = std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(size), buffer.end(),
                               [](std::uint8_t b) { return b == kGuard; });
  buffer.resize(size);
  u.bytes = buffer;
  return u;
}

// repeated({0x78}, 20, {0xFF, 0x03}) gives 41 bytes: one literal and twenty references of length
// 6, which unpack to 1 + 20 × 6 = 121 bytes.
Bytes repeated(std::initializer_list<std::uint8_t> head, std::size_t times, std::initializer_list<std::uint8_t> unit) {
  Bytes b(head);
  for (std::size_t i = 0; i < times; ++i) b.insert(b.end(), unit);
  return b;
}

Bytes zero_to_63() {
  Bytes b(64);
  for (std::size_t i = 0; i < 64; ++i) b[i] = static_cast<std::uint8_t>(i);
  return b;
}

TEST(UnpackMember, TokensGiveTheirBytes) {
  // After 64 bytes, distance 64 reaches back to the very first one, so the copy gives 0 to 4. The
  // control byte is (64 - 1) × 4 + (5 - 3) = 254, or 0xFE.
  Bytes far = zero_to_63();
  far.insert(far.end(), {0xFF, 0xFE});  // distance 64, length 5
  Bytes far_expected = zero_to_63();
  far_expected.insert(far_expected.end(), {0, 1, 2, 3, 4});

  struct Case {
    const char* what;
    Bytes packed;
    Bytes expected;
  };
  // The upper six bits of a control byte hold the distance less 1, the lower two the length less
  // 3: 0x0B is 2 × 4 + 3, so distance 3 and length 6. Where the length exceeds the distance, the
  // copy rereads bytes it has just written, so a block copy from the old output would give wrong
  // bytes.
  const Case kCases[] = {
      {"nothing", {}, {}},
      {"distance 1 repeats the last byte", {0x41, 0xFF, 0x00}, {0x41, 0x41, 0x41, 0x41}},
      {"doubled escape is a literal 0xFF", {0xFF, 0xFF}, {0xFF}},
      {"literal 0xFF then a run of it", {0xFF, 0xFF, 0xFF, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"distance 2 length 3", {0x41, 0x42, 0xFF, 0x04}, {0x41, 0x42, 0x41, 0x42, 0x41}},
      {"length 6 from distance 1", {0x41, 0xFF, 0x03}, Bytes(7, 0x41)},
      {"length 6 from distance 3", {1, 2, 3, 0xFF, 0x0B}, {1, 2, 3, 1, 2, 3, 1, 2, 3}},
      {"distance 64 length 5", far, far_expected},
      {"long enough to leave the unchecked loop", repeated({0x78}, 20, {0xFF, 0x03}), Bytes(121, 0x78)},
  };
  for (const Case& c : kCases) {
    const Unpacked u = unpack(c.packed, c.expected.size());
    EXPECT_EQ(u.result.error, UnpackError::None) << c.what;
    EXPECT_EQ(u.result.produced, c.expected.size()) << c.what;
    EXPECT_EQ(u.bytes, c.expected) << c.what;
    EXPECT_TRUE(u.guard_intact) << c.what;
  }
}

TEST(UnpackMember, MalformedStreamsStopInsideTheBuffers) {
  Bytes deep_before_start(10, 0x61);
  deep_before_start.insert(deep_before_start.end(), {0xFF, 0x2C});  // distance 12 after 10 bytes
  // Distance 4 after two bytes, with enough behind it to be met by the unchecked loop.
  Bytes early_before_start = {0x61, 0x62, 0xFF, 0x0C};
  early_before_start.insert(early_before_start.end(), 20, 0x63);
  struct Case {
    const char* what;
    Bytes packed;
    std::size_t size;
    UnpackError error;
    std::size_t produced;
  };
  // A reference that does not fit adds nothing to produced. In the long case sixteen references
  // bring the output to 1 + 16 × 6 = 97 of 100 bytes; the next would need 103, so it stops at 97.
  const Case kCases[] = {
      {"lone 0xFF at the end", {0x41, 0xFF}, 4, UnpackError::TruncatedEscape, 1},
      {"only a lone 0xFF", {0xFF}, 1, UnpackError::TruncatedEscape, 0},
      {"reference with no output yet", {0xFF, 0x00}, 3, UnpackError::ReferenceBeforeStart, 0},
      {"distance 2 after one byte", {0x41, 0xFF, 0x04}, 4, UnpackError::ReferenceBeforeStart, 1},
      {"distance 12 after ten bytes", deep_before_start, 100, UnpackError::ReferenceBeforeStart, 10},
      {"distance 4 after two bytes, long stream", early_before_start, 100, UnpackError::ReferenceBeforeStart, 2},
      {"literal past the end", {0x41, 0x42}, 1, UnpackError::OutputOverrun, 1},
      {"literal into no room", {0xFF, 0xFF}, 0, UnpackError::OutputOverrun, 0},
      {"reference past the end", {0x41, 0xFF, 0x00}, 3, UnpackError::OutputOverrun, 1},
      {"long reference past the end", repeated({0x78}, 20, {0xFF, 0x03}), 100, UnpackError::OutputOverrun, 97},
      {"stream ends early", {0x41, 0xFF, 0x00}, 5, UnpackError::OutputShort, 4},
      {"long stream ends early", repeated({0x78}, 20, {0xFF, 0x03}), 122, UnpackError::OutputShort, 121},
  };
  for (const Case& c : kCases) {
    const Unpacked u = unpack(c.packed, c.size);
    EXPECT_EQ(u.result.error, c.error) << c.what;
    EXPECT_EQ(u.result.produced, c.produced) << c.what;
    EXPECT_TRUE(u.guard_intact) << c.what;
  }
}

// The token rules one step at a time, for comparing against the fast loop.
Bytes reference_unpack(const Bytes& packed) {
  // For well-formed streams only: it checks neither for a second byte after 0xFF nor that the
  // distance lies within the output.
  Bytes out;
  for (std::size_t i = 0; i < packed.size(); ++i) {
    if (packed[i] != 0xFF) {
      out.push_back(packed[i]);
    } else if (packed[++i] == 0xFF) {
      out.push_back(0xFF);
    } else {
      const std::size_t distance = (packed[i] >> 2) + 1u, length = (packed[i] & 3u) + 3u;
      // out.size() grows with each push, so the source moves along with the end and overlapping
      // copies repeat as they should.
      for (std::size_t k = 0; k < length; ++k) out.push_back(out[out.size() - distance]);
    }
  }
  return out;
}

TEST(UnpackMember, AgreesWithTheTokenRulesOnRandomStreamsAtEveryBoundary) {
  // The fixed seed draws the same streams on each run, so the round number in a failure message
  // leads back to the same stream.
  std::mt19937 random(20240601);
  for (int round = 0; round < 400; ++round) {
    Bytes packed;
    std::size_t produced = 0;
    const int tokens = static_cast<int>(random() % 60);
    for (int t = 0; t < tokens; ++t) {
      const unsigned kind = random() % 4;
      // A reference needs earlier output, so a kind of 0 with nothing produced yet falls through
      // to a literal.
      if (kind == 0 && produced > 0) {
        const std::size_t distance = 1 + random() % std::min<std::size_t>(produced, 64);
        std::size_t length = 3 + random() % 4;
        // This pair would give the control byte 63 × 4 + 3 = 0xFF, which reads as an escaped
        // literal.
        if (distance == 64 && length == 6) length = 5;
        packed.push_back(0xFF);
        packed.push_back(reference_control(distance, length));
        produced += length;
      } else if (kind == 1) {
        packed.insert(packed.end(), {0xFF, 0xFF});
        ++produced;
      } else {
        // The remainder is 0 to 254, so a literal never starts an escape by chance.
        packed.push_back(static_cast<std::uint8_t>(random() % 0xFF));
        ++produced;
      }
    }
    const Bytes expected = reference_unpack(packed);
    ASSERT_EQ(expected.size(), produced);
    const Unpacked exact = unpack(packed, produced);
    ASSERT_EQ(exact.result.error, UnpackError::None) << "round " << round;
    ASSERT_EQ(exact.bytes, expected) << "round " << round;
    // The size must match exactly: one byte of room too many is reported as short, one too few as
    // an overrun.
    EXPECT_EQ(unpack(packed, produced + 1).result.error, UnpackError::OutputShort) << "round " << round;
    if (produced > 0) {
      const Unpacked small = unpack(packed, produced - 1);
      EXPECT_EQ(small.result.error, UnpackError::OutputOverrun) << "round " << round;
      EXPECT_TRUE(small.guard_intact) << "round " << round;
    }
  }
}

TEST(UnpackPrefix, TheFirstBytesWithoutTheRest) {
  struct Case {
    const char* what;
    Bytes packed;
    std::size_t room;
    Bytes expected;
  };
  // Running out of room or input, or meeting a broken token, simply ends the output here. With
  // room for 4, the stream 0x41 0xFF 0x03 gives the literal and three of the six copied bytes.
  const Case kCases[] = {
      {"literals cut at the room", {1, 2, 3, 4, 5}, 3, {1, 2, 3}},
      {"a reference cut in the middle", {0x41, 0xFF, 0x03}, 4, {0x41, 0x41, 0x41, 0x41}},
      {"an escaped 0xFF", {0xFF, 0xFF, 7}, 2, {0xFF, 7}},
      {"a stream shorter than the room", {9, 8}, 6, {9, 8}},
      {"stops before a reference to before the start", {1, 0xFF, 0x04, 5}, 6, {1}},
      {"stops at a lone 0xFF at the end", {1, 2, 0xFF}, 6, {1, 2}},
      {"no room", {1}, 0, {}},
  };
  for (const Case& c : kCases) {
    Bytes out(c.room + kGuardSize, kGuard);
    const std::size_t n = unpack_prefix(c.packed.data(), c.packed.size(), out.data(), c.room);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), c.expected) << c.what;
    // The guard begins at room, not at n, so bytes between the two are not checked when the stream
    // ends early.
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(c.room), out.end(),
                            [](std::uint8_t b) { return b == kGuard; }))
        << c.what;
  }
}

TEST(ReferenceControl, DistanceAndLengthRoundTripAndTheLargestIsOneBelowTheEscape) {
  EXPECT_EQ(reference_control(1, 3), 0x00);
  EXPECT_EQ(reference_control(2, 3), 0x04);
  EXPECT_EQ(reference_control(64, 5), 0xFE);
  // Distance 64 with length 6 would be the escape byte itself.
  EXPECT_EQ(reference_control(64, 6), kEscapeByte);
  // 0xFF is left out because it is no reference. For the other 255 values, splitting and joining
  // must give the same byte back: 0x0B gives distance 3 and length 6, and 2 × 4 + 3 is 0x0B again.
  for (unsigned c = 0; c < 0xFF; ++c) {
    const auto control = static_cast<std::uint8_t>(c);
    EXPECT_EQ(reference_control(reference_distance(control), reference_length(control)), control);
  }
}

}  // namespace
}  // namespace kobu::data
