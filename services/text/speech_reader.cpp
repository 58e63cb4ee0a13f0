#include "services/text/speech_reader.h"

namespace kobu::services::text {
namespace {

// Whether the text holds kana, kanji or full-width forms: every character from U+3000 up
// is three bytes or more in UTF-8, led by 0xE3 or above.
bool has_japanese(const std::string& utf8) {
  for (const char c : utf8)
    if (static_cast<unsigned char>(c) >= 0xE3) return true;
  return false;
}

}  // namespace

// Lines read together are paragraphs of one text, so the voice pauses between them; the
// text is Japanese when any line is.
void SpeechReader::lines_done() {
  if (waiting_.empty()) return;
  Utterance all{"", "en"};
  for (const Utterance& u : waiting_) {
    if (!all.text.empty()) all.text += "\n\n";
    all.text += u.text;
    if (u.language == "ja") all.language = "ja";
  }
  waiting_.clear();
  speech_.say(all.text, all.language);
}

Utterance utterance_of(const TextLine& line, platform::KanaReadings* readings) {
  if (!has_japanese(line.utf8)) return {line.utf8, "en"};
  return {readings ? readings->read(line.utf8) : line.utf8, "ja"};
}

}  // namespace kobu::services::text
