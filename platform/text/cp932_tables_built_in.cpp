#include "platform/text/cp932_tables.h"

#include <algorithm>

namespace kobu::platform::cp932 {
namespace {

// kSingle, kPair, kEncode and kEncodeAstral (ended by a kNoChar entry), which the build
// writes from glibc's converter.
#include "cp932_table_data.inc"

}  // namespace

Tables built_in_tables() {
  Tables t;
  std::copy(std::begin(kSingle), std::end(kSingle), t.single.begin());
  t.pair.assign(std::begin(kPair), std::end(kPair));
  t.encode.assign(std::begin(kEncode), std::end(kEncode));
  for (const auto* e = kEncodeAstral; e->first != kNoChar; ++e) t.encode_astral.push_back(*e);
  return t;
}

}  // namespace kobu::platform::cp932
