#include "platform/text/kana_readings.h"

#include <mecab.h>

#include <vector>

namespace kobu::platform {
namespace {

// The fields of a word's feature text, comma-separated.
std::vector<std::string_view> fields(std::string_view feature) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    const std::size_t comma = feature.find(',', start);
    out.push_back(feature.substr(start, comma - start));
    if (comma == std::string_view::npos) return out;
    start = comma + 1;
  }
}

}  // namespace

struct KanaReadings::Tagger {
  mecab_t* mecab = nullptr;
  ~Tagger() {
    if (mecab) mecab_destroy(mecab);
  }
};

std::unique_ptr<KanaReadings> KanaReadings::open(std::string& error) {
  auto tagger = std::make_unique<Tagger>();
  tagger->mecab = mecab_new2("");
  if (!tagger->mecab) {
    const char* why = mecab_strerror(nullptr);
    error = std::string("MeCab cannot start (is mecab-ipadic-utf8 installed?)") + (why && *why ? std::string(": ") + why : "");
    return nullptr;
  }
  return std::unique_ptr<KanaReadings>(new KanaReadings(std::move(tagger)));
}

KanaReadings::KanaReadings(std::unique_ptr<Tagger> tagger) : tagger_(std::move(tagger)) {}
KanaReadings::~KanaReadings() = default;

std::string KanaReadings::read(std::string_view utf8) {
  std::string out;
  for (const mecab_node_t* node = mecab_sparse_tonode2(tagger_->mecab, utf8.data(), utf8.size()); node;
       node = node->next) {
    if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
    const std::string_view surface(node->surface, node->length);
    // The blanks before the word, which the tagger skips.
    out.append(node->surface - (node->rlength - node->length), node->rlength - node->length);
    // The IPA dictionary's ninth field is the pronunciation; unknown words have none, and
    // a symbol's is itself.
    const std::vector<std::string_view> f = fields(node->feature ? node->feature : "");
    out += f.size() > 8 && f[8] != "*" ? f[8] : surface;
  }
  return out;
}

}  // namespace kobu::platform
