#include "platform/text/face_substitution.h"

#include "platform/text/cp932_search.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

// Kind words, compared with ASCII letters folded to lower case.
constexpr std::string_view kGothicWords[] = {"gothic", "ゴシック", "sans"};
constexpr std::string_view kMinchoWords[] = {"mincho", "明朝", "serif"};

// The first kind word of the list in the folded name: its byte offset, or npos.
std::size_t find_word(std::string_view folded, const std::string_view (&words)[3]) {
  std::size_t first = std::string_view::npos;
  for (std::string_view word : words) {
    const std::size_t at = cp932_find(folded, sjis(word));
    if (at < first) first = at;
  }
  return first;
}

// The character (one or two bytes) that ends at byte `at`, or nothing at the start.
std::string_view character_before(std::string_view text, std::size_t at) {
  std::size_t start = 0, last = std::string_view::npos;
  while (start < at) {
    last = start;
    start += is_cp932_lead_byte(static_cast<unsigned char>(text[start])) && start + 1 < at ? 2 : 1;
  }
  return last == std::string_view::npos ? std::string_view{} : text.substr(last, at - last);
}

}  // namespace

bool names_gothic(std::string_view name_cp932) {
  return find_word(cp932_fold_case(name_cp932), kGothicWords) != std::string_view::npos;
}

bool names_mincho(std::string_view name_cp932) {
  return find_word(cp932_fold_case(name_cp932), kMinchoWords) != std::string_view::npos;
}

FaceTraits face_traits(std::string_view name_cp932) {
  const std::string folded = cp932_fold_case(name_cp932);
  FaceTraits traits;
  // "Sans" comes before "Serif": "Noto Sans Serif" is no name, but "sans-serif" is.
  std::size_t at = find_word(folded, kGothicWords);
  if (at != std::string_view::npos) {
    traits.serif = false;
  } else {
    at = find_word(folded, kMinchoWords);
  }
  if (at != std::string_view::npos) {
    const std::string_view before = character_before(folded, at);
    traits.proportional = before == "p" || before == sjis("Ｐ") || before == sjis("ｐ");
  }
  return traits;
}

std::vector<std::string> ipa_faces_for(const FaceTraits& traits) {
  const std::vector<std::string> gothic = {"IPAGothic", sjis("IPAゴシック")};
  const std::vector<std::string> mincho = {"IPAMincho", sjis("IPA明朝")};
  const std::vector<std::string> p_gothic = {"IPAPGothic", sjis("IPA Pゴシック")};
  const std::vector<std::string> p_mincho = {"IPAPMincho", sjis("IPA P明朝")};
  const std::vector<std::string>& fixed = traits.serif ? mincho : gothic;
  const std::vector<std::string>& proportional = traits.serif ? p_mincho : p_gothic;
  std::vector<std::string> out = traits.proportional ? proportional : fixed;
  const std::vector<std::string>& other = traits.proportional ? fixed : proportional;
  out.insert(out.end(), other.begin(), other.end());
  return out;
}

}  // namespace kobu::platform
