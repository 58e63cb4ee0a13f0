#pragma once
// The machine's host services (vm/host_services.h) for the running program: the typed
// characters of the window procedure's input state, the input method and the title of
// the main window through the platform, and the font choice of screen/font_choice.h.
#include <cstdint>
#include <string_view>

#include "vm/host_services.h"

namespace kobu::engine {

class Runtime;

class VmHostServices final : public vm::HostServices {
 public:
  // Only keeps the reference: the runtime may still be under construction.
  explicit VmHostServices(Runtime& runtime) : runtime_(runtime) {}

  std::int32_t take_char() override;
  void clear_chars() override;
  void set_ime_position(std::int32_t x, std::int32_t y) override;
  void ime_off() override;
  void ime_on() override;
  void font_dialog() override;
  bool font_auto_select(std::string_view text) override;
  std::string_view font_face() override;
  void show_window_title(std::string_view title) override;

 private:
  Runtime& runtime_;
};

}  // namespace kobu::engine
