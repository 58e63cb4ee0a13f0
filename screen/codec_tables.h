#pragma once
// What the FD and FE decoders (and an encoder) share: the neighbourhoods, the operation
// codes, the channel rules and the header layout.
#include <array>
#include <cstdint>

namespace kobu::screen {

inline constexpr std::size_t kHeaderBytes = 16;
// The pixel array carries this many spare entries after the picture: the last run may end
// in them.
inline constexpr std::int64_t kSpareEntries = 16;
// Header byte 2: this depth code means an alpha plane follows the pixel codes.
inline constexpr std::int8_t kAlphaDepthCode = 32;

struct Neighbour {
  std::int32_t dx, dy;  // dy <= 0: rows decoded earlier
};

inline constexpr std::array<Neighbour, 18> kFdNeighbours = {{
    {-1, 0}, {0, -1}, {1, -1}, {-1, -1}, {0, -2}, {-2, 0}, {0, -3}, {-3, 0}, {0, -4},
    {-4, 0}, {0, -5}, {-5, 0}, {0, -6}, {-6, 0}, {0, -7}, {-7, 0}, {0, -8}, {-8, 0},
}};

// The rings of radius 1 to 4 of the half-plane decoded before a pixel.
inline constexpr std::array<Neighbour, 40> kFeNeighbours = {{
    {-1, 0},  {0, -1},  {1, -1},  {-1, -1},                                                     //
    {-2, 0},  {-2, -1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {2, -1},                //
    {-3, 0},  {-3, -1}, {-3, -2}, {-3, -3}, {-2, -3}, {-1, -3}, {0, -3}, {1, -3}, {2, -3},     //
    {3, -3},  {3, -2},  {3, -1},                                                                //
    {-4, 0},  {-4, -1}, {-4, -2}, {-4, -3}, {-4, -4}, {-3, -4}, {-2, -4}, {-1, -4}, {0, -4},   //
    {1, -4},  {2, -4},  {3, -4},  {4, -4},  {4, -3},  {4, -2},  {4, -1},                        //
}};

// Index differences of a neighbourhood for pictures `width` pixels wide. Left of column 0
// is the end of the previous row.
template <std::size_t N>
std::array<std::int64_t, N> neighbour_offsets(const std::array<Neighbour, N>& table, std::int64_t width) {
  std::array<std::int64_t, N> off{};
  for (std::size_t k = 0; k < N; ++k) off[k] = table[k].dy * width + table[k].dx;
  return off;
}

// FD operations by gamma value 2..39.
enum class FdKind : std::uint8_t { Neighbour, Run, Raw, GradientRun };
struct FdOperation {
  FdKind kind;
  std::uint8_t k;
};
inline constexpr std::uint32_t kFdLastCode = 39;
constexpr FdOperation fd_operation(std::uint32_t g) {
  if (g == 2) return {FdKind::Neighbour, 0};
  if (g == 3) return {FdKind::Run, 0};
  if (g == 4) return {FdKind::Raw, 0};
  if (g <= 7) return {FdKind::Neighbour, static_cast<std::uint8_t>(g - 4)};
  if (g <= 11) {
    constexpr std::uint8_t kOrder[] = {0, 2, 1, 3};
    return {FdKind::GradientRun, kOrder[g - 8]};
  }
  if (g <= 17) return {FdKind::Neighbour, static_cast<std::uint8_t>(g - 8)};
  if (g <= 23) return {FdKind::GradientRun, static_cast<std::uint8_t>(g - 14)};
  if (g <= 31) return {FdKind::Neighbour, static_cast<std::uint8_t>(g - 14)};
  return {FdKind::GradientRun, static_cast<std::uint8_t>(g - 22)};
}

// FE operation ids: the places they hold in a fresh ranking list.
inline constexpr std::uint32_t kFeRaw = 0;
inline constexpr std::uint32_t kFeRun = 1;
inline constexpr std::uint32_t kFeCopy1 = 2;
inline constexpr std::uint32_t kFeNeighbour = 3;          // + k, k = 0..39
inline constexpr std::uint32_t kFeGradient = 43;          // + 2k left, + 2k + 1 up
inline constexpr std::uint32_t kFeShortGradientCopy = 123;  // + k
inline constexpr std::uint32_t kFeOperations = 163;

// Moves the operation at place r two places up: r = 1 swaps the first two places.
template <typename List>
void promote(List& ranking, std::uint32_t r) {
  if (r == 0) return;
  if (r == 1) {
    std::swap(ranking[0], ranking[1]);
    return;
  }
  const auto op = ranking[r];
  ranking[r] = ranking[r - 1];
  ranking[r - 1] = ranking[r - 2];
  ranking[r - 2] = op;
}

// The same list with two spare places in front, list[2 + r] holding place r: promote
// without a branch on r, the spares taking the moves that r = 0 and r = 1 leave over.
template <std::size_t N>
struct GuardedRanking {
  std::array<std::uint8_t, N + 2> list{};
  std::uint8_t operator[](std::uint32_t r) const { return list[2 + r]; }
  void promote(std::uint32_t r) {
    const std::uint8_t op = list[2 + r];
    list[2 + r] = list[1 + r];
    list[1 + r] = list[r];
    list[r >= 2 ? r : 2] = op;
  }
};

// 0, −1, 1, −2, 2, ... for gamma values 2, 3, 4, 5, 6, ...
constexpr std::int32_t zigzag(std::uint32_t v) {
  const std::uint32_t u = v - 2;
  return (u & 1) ? -static_cast<std::int32_t>((u + 1) / 2) : static_cast<std::int32_t>(u / 2);
}

// P − Q + S per channel: green exact modulo 256, red and blue in one expression (so a
// negative blue sum lowers red by one), top byte 0. Pictures were made with these masks.
constexpr std::uint32_t channel_gradient(std::uint32_t p, std::uint32_t q, std::uint32_t s) {
  return (((p & 0xFFFF00FFu) - (q & 0x00FF00FFu) + (s & 0xFFFF00FFu)) & 0x00FF00FFu) |
         (((p & 0xFFFFFF00u) - (q & 0x0000FF00u) + (s & 0xFFFFFF00u)) & 0x0000FF00u);
}

}  // namespace kobu::screen
