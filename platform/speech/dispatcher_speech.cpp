/*
 * Passes each text to Speech Dispatcher over one connection, opened by open and closed when the
 * Connection is destroyed.
 */
#include "platform/speech/dispatcher_speech.h"

#include <speech-dispatcher/libspeechd.h>

#include <cstdlib>

namespace kobu::platform {

struct DispatcherSpeech::Connection {
  SPDConnection* spd = nullptr;
  ~Connection() {
    if (spd) spd_close(spd);
  }
};

DispatcherSpeech::DispatcherSpeech(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

std::unique_ptr<DispatcherSpeech> DispatcherSpeech::open(std::string& error) {
  char* why = nullptr;
  // Not started here when it is not running: starting a service is the desktop's business.
  SPDConnection* c = spd_open2("kobu", "main", nullptr, SPD_MODE_THREADED, nullptr, 0, &why);
  if (!c) {
    error = std::string("no speech service answers") + (why ? std::string(": ") + why : std::string());
    // The message is copied into error before it is freed; free accepts null when there is none.
    std::free(why);
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  connection->spd = c;
  // The constructor is private, so make_unique cannot call it.
  return std::unique_ptr<DispatcherSpeech>(new DispatcherSpeech(std::move(connection)));
}

// Defined here because Connection is complete only in this file.
DispatcherSpeech::~DispatcherSpeech() = default;

void DispatcherSpeech::say(std::string_view utf8, std::string_view language) {
  // Cancelling first keeps the new text from queueing behind the old; the string copies supply the
  // terminating zero that a string_view may lack.
  spd_cancel(connection_->spd);
  spd_set_language(connection_->spd, std::string(language).c_str());
  spd_say(connection_->spd, SPD_TEXT, std::string(utf8).c_str());
}

void DispatcherSpeech::stop() { spd_cancel(connection_->spd); }

}  // namespace kobu::platform
