#pragma once
// `--speak`: each new line read aloud, cutting off the one before; lines that finish
// together (captions that appear at once) are read one after another. Text with Japanese in it
// is read in the kana of its words' pronunciations (kanji read through the dictionary);
// text without any (a translated game) is read as English.
#include <string>
#include <vector>

#include "platform/speech.h"
#include "platform/text/kana_readings.h"
#include "services/text/text_stream.h"

namespace kobu::services::text {

// What the voice is given for a line, and in which language.
struct Utterance {
  std::string text;      // UTF-8
  std::string language;  // "ja" or "en"
  bool operator==(const Utterance&) const = default;
};
// `readings` may be null: Japanese text is then read as written.
Utterance utterance_of(const TextLine& line, platform::KanaReadings* readings);

class SpeechReader : public TextLineSink {
 public:
  SpeechReader(platform::Speech& speech, platform::KanaReadings* readings) : speech_(speech), readings_(readings) {}
  void line_read(const TextLine& line) override { waiting_.push_back(utterance_of(line, readings_)); }
  void lines_done() override;

 private:
  std::vector<Utterance> waiting_;
  platform::Speech& speech_;
  platform::KanaReadings* readings_;
};

}  // namespace kobu::services::text
