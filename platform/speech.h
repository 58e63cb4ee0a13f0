#pragma once
// Reading text aloud: each new text stops the one being read. Never waits for the voice.
#include <string_view>

namespace kobu::platform {

class Speech {
 public:
  virtual ~Speech() = default;
  // Starts reading `utf8` aloud in `language` ("ja" for kana, "en"), stopping what was being
  // read.
  virtual void say(std::string_view utf8, std::string_view language) = 0;
  virtual void stop() = 0;
};

}  // namespace kobu::platform
