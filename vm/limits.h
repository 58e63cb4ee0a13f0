#pragma once
// The fixed sizes of the machine's tables. Scripts were written against these limits, so
// they are kept exactly; anything a script asks for beyond them is refused with a report.
#include <cstdint>

namespace kobu::vm {

inline constexpr std::int32_t kMaxTasks = 256;
inline constexpr std::int32_t kMaxVariables = 2048;   // variables per table, and ids 0-2047
inline constexpr std::int32_t kStackSize = 2048;      // parameter-stack entries per task
inline constexpr std::int32_t kMaxReturnDepth = 256;  // subroutine levels per task
inline constexpr std::int32_t kMaxFrames = 256;       // frame bases per task
inline constexpr std::int32_t kCacheEntries = 128;    // shared object files
inline constexpr std::int32_t kDefaultPoolSize = 32768;
// The largest pool we create: -v accepts any number, and a pool this size already takes
// about 740 MB.
inline constexpr std::int32_t kMaxPoolSize = 1 << 24;
// The longest expanded string constant, without its NUL (the text buffer is 2048 bytes).
inline constexpr std::int32_t kStringConstantLimit = 2047;
// The most element slots one array may have: far past anything a game uses, and small
// enough that no size computation can overflow.
inline constexpr std::int64_t kMaxArrayElements = std::int64_t{1} << 24;

}  // namespace kobu::vm
