#pragma once
// How Japanese text is read aloud: each word's pronunciation in katakana, from MeCab with
// its IPA dictionary (今夜は → コンヤワ), for voices that read kana only. Words the
// dictionary does not know, Latin letters and punctuation stay as written.
#include <memory>
#include <string>
#include <string_view>

namespace kobu::platform {

class KanaReadings {
 public:
  // Null with `error` set when MeCab or its dictionary is missing.
  static std::unique_ptr<KanaReadings> open(std::string& error);
  ~KanaReadings();
  KanaReadings(const KanaReadings&) = delete;
  KanaReadings& operator=(const KanaReadings&) = delete;

  // UTF-8 in, UTF-8 out.
  std::string read(std::string_view utf8);

 private:
  struct Tagger;
  explicit KanaReadings(std::unique_ptr<Tagger> tagger);
  std::unique_ptr<Tagger> tagger_;
};

}  // namespace kobu::platform
