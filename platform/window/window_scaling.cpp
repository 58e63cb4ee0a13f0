/*
 * Settles the window's scaling from stored settings and the command line, and limits a requested
 * factor to what the work area holds. Stored values are applied first and the command line's over
 * them.
 */
#include "platform/window/window_scaling.h"

#include <string>

#include "platform/text/text_encoding.h"
#include "platform/window/picture_fit.h"

namespace kobu::platform {
namespace {

std::optional<int> small_number(const std::string& text, int low, int high) {
  // Two characters at most keep the sum far from overflow: "08" reads as 8, while "100" and "+4"
  // are refused.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

WindowScaling window_scaling(const std::optional<std::vector<SettingValue>>& stored,
                             const WindowScaling& command_line) {
  WindowScaling scaling;
  if (stored) {
    // When a name occurs twice the later valid value wins; an invalid one leaves the earlier
    // result.
    for (const SettingValue& v : *stored) {
      const std::string name = cp932_fold_case(v.name);
      if (name == "scale") {
        if (const auto n = small_number(v.data, 1, kMaxWindowScale)) scaling.factor = *n;
      } else if (name == "smooth") {
        if (const auto n = small_number(v.data, 0, 1)) scaling.smooth = *n == 1;
      }
    }
  }
  if (command_line.factor > 0) scaling.factor = command_line.factor;
  // The command line can turn smoothing on but not off.
  if (command_line.smooth) scaling.smooth = true;
  return scaling;
}

WindowFactor window_factor(int requested, Size area, Size client) {
  if (area.width <= 0 || area.height <= 0) return {requested > 0 ? requested : 1, false};
  // At least 1 even when the client exceeds the area, so a request for 1 is never reported as
  // reduced.
  const int fits = whole_factor_fit(area, client).factor;
  if (requested <= 0) return {fits, false};
  if (requested <= fits) return {requested, false};
  return {fits, true};
}

}  // namespace kobu::platform
