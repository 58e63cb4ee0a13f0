#pragma once
// The file text in a face is drawn from, for both platforms: the face's own, or the face that
// stands in for one nothing installed answers to, told once per name in the trace.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts.h"
#include "platform/text/face_catalogue.h"
#include "platform/trace.h"

namespace kobu::platform {

class TextFaces {
 public:
  // The font library's nearest installed faces for a name (CP932 family names, nearest
  // first); empty when it has no opinion.
  using Nearest = std::function<std::vector<std::string>(std::string_view face_cp932)>;

  explicit TextFaces(Trace& trace, Nearest nearest = {}) : trace_(trace), nearest_(std::move(nearest)) {}

  // "@" before the name (vertical writing) asks for the same face.
  std::optional<FontFile> file_for(const FaceCatalogue& catalogue, std::string_view face_cp932);

 private:
  Trace& trace_;
  Nearest nearest_;
  std::set<std::string> told_;  // the names (case folded) the trace has heard of
};

}  // namespace kobu::platform
