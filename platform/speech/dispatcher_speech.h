#pragma once
// Speech through the desktop's speech service (Speech Dispatcher), with the voice and
// settings the reader chose there. Each text cancels the one being read.
#include <memory>
#include <string>

#include "platform/speech.h"

namespace kobu::platform {

class DispatcherSpeech final : public Speech {
 public:
  // Null with `error` set when no speech service answers.
  static std::unique_ptr<DispatcherSpeech> open(std::string& error);
  ~DispatcherSpeech() override;

  void say(std::string_view utf8, std::string_view language) override;
  void stop() override;

 private:
  struct Connection;
  explicit DispatcherSpeech(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
};

}  // namespace kobu::platform
