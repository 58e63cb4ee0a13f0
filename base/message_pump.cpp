/*
 * Drains the window message queue one message at a time, translating each before its dispatch.
 */
#include "base/message_pump.h"

namespace kobu::base {

void pump_messages(platform::WindowSystem& windows) {
  platform::Message message;
  while (windows.peek_message(message)) {
    windows.translate_message(message);
    windows.dispatch_message(message);
  }
}

}  // namespace kobu::base
