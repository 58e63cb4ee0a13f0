#include "platform/headless/headless_fonts.h"

#include "platform/text/text_encoding.h"

namespace kobu::platform {

HeadlessFonts::HeadlessFonts()
    : faces_{sjis("ＭＳ ゴシック"), sjis("ＭＳ 明朝"), sjis("IPAゴシック"), sjis("IPA明朝")} {}

}  // namespace kobu::platform
