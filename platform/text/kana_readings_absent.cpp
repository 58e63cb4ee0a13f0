// Kana readings in a build without MeCab (the web build, until it has the library and its
// dictionary): they never open, as on a machine without the dictionary.
#include "platform/text/kana_readings.h"

namespace kobu::platform {

struct KanaReadings::Tagger {};

std::unique_ptr<KanaReadings> KanaReadings::open(std::string& error) {
  error = "this build of the runtime has no kana readings (no MeCab)";
  return nullptr;
}

// No reader is ever made; these complete the class.
KanaReadings::KanaReadings(std::unique_ptr<Tagger> tagger) : tagger_(std::move(tagger)) {}
KanaReadings::~KanaReadings() = default;
std::string KanaReadings::read(std::string_view utf8) { return std::string(utf8); }

}  // namespace kobu::platform
