/*
 * Turns the bytes of an object file into assembly text that assembles back to them. Code is
 * followed from offset 0 and from the offsets its operands name, and each decoded instruction or
 * string record claims its bytes in owner_. Once that is done, the targets get labels, and text()
 * walks the image from start to end, writing claimed pieces as statements and the rest as data.
 * disassemble() assembles the text again and compares the bytes, trying explicit offset widths and
 * then plain bytes when they differ.
 */
#include "tools/asm/disassembler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/asm/assembler.h"
#include "tools/asm/command_catalogue.h"
#include "tools/asm/opcodes.h"
#include "tools/asm/string_literal.h"

namespace kobu::tools::assembly {
namespace {

constexpr int kCommentColumn = 40;
constexpr std::size_t kBytesPerLine = 16;

// Commands after which the next instruction is not reached by falling through.
constexpr std::int64_t kNoFallThrough[] = {1 /* goto */, 17 /* return */, 18 /* end */, 19 /* exec */};

// One claimed run of bytes. For a record, size includes the two length bytes; family is set when
// the opcode was decoded through decode_family_opcode().
struct Decoded {
  std::size_t start = 0;
  std::size_t size = 0;
  bool record = false;  // a string constant record rather than an instruction
  std::uint8_t opcode = 0;
  std::optional<FamilyOpcode> family;
  std::int64_t operand = 0;  // signed for Integer, Variable, Command; unsigned offsets otherwise
};

// Pads to four digits and grows beyond that: 26 gives `001A`, 0x12345 gives `12345`.
std::string hex_offset(std::size_t v) {
  char s[24];
  std::snprintf(s, sizeof s, "%04zX", v);
  return s;
}

// Writes a float so that its exact bits can be recovered: nine significant digits are enough to
// tell any two finite floats apart.
std::string format_real(std::uint32_t bits) {
  const float f = std::bit_cast<float>(bits);
  if (std::isnan(f)) {
    // Other NaN bit patterns are spelled out in hexadecimal, since plain `nan` would lose them.
    if (bits == 0x7FC00000) return "nan";
    char s[24];
    std::snprintf(s, sizeof s, "nan(0x%08X)", bits);
    return s;
  }
  if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
  char s[32];
  std::snprintf(s, sizeof s, "%.9g", static_cast<double>(f));
  std::string out = s;
  // 1.0 prints as `1`, which would read like an integer push, so it becomes `1.0`. A form such as
  // `1e+10` already differs and stays as it is.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

const char* width_suffix(int bytes) { return bytes == 1 ? ".8" : bytes == 2 ? ".16" : ".32"; }

// The constructor does the whole analysis; afterwards text() only reads the result and can be
// called again with another width setting. The image is not copied, so its bytes must outlive the
// object.
class Disassembler {
 public:
  explicit Disassembler(std::span<const std::uint8_t> image) : image_(image), owner_(image.size(), -1) {
    // Labels depend on which bytes were claimed and as what, so exploring has to be finished
    // before targets are named.
    explore_all();
    name_targets();
  }

  // Pieces are claimed whole and do not overlap, so pos stands either at the start of a piece or
  // on an unclaimed byte.
  std::string text(bool force_offset_widths) const {
    std::string out = "# " + std::to_string(image_.size()) + " bytes\n";
    std::size_t pos = 0;
    while (pos < image_.size()) {
      if (auto it = labels_.find(pos); it != labels_.end()) out += it->second + ":\n";
      const int owner = owner_[pos];
      if (owner >= 0) {
        const Decoded& d = pieces_[static_cast<std::size_t>(owner)];
        line(out, d.record ? ".string " + format_string_literal(record_text(d)) : instruction(d, force_offset_widths), pos);
        pos += d.size;
        continue;
      }
      std::size_t end = pos;
      // A data line stops at a claimed byte, after 16 bytes or before a labelled byte, since a
      // label can be written only between lines. The first byte is exempt from the label test: its
      // label was just written, and stopping there would leave pos unchanged forever.
      while (end < image_.size() && owner_[end] < 0 && end - pos < kBytesPerLine &&
             (end == pos || !labels_.contains(end)))
        ++end;
      std::string data = ".byte ";
      for (std::size_t i = pos; i < end; ++i) {
        char b[8];
        std::snprintf(b, sizeof b, "0x%02x", image_[i]);
        data += (i == pos ? "" : ", ") + std::string(b);
      }
      line(out, data, pos);
      pos = end;
    }
    return out;
  }

 private:
  static void line(std::string& out, const std::string& statement, std::size_t offset) {
    std::string l = "    " + statement;
    // A short statement is padded to column 40, so `push 5` with its indent of four gets 30
    // blanks; a longer one gets two.
    l += l.size() < static_cast<std::size_t>(kCommentColumn) ? std::string(kCommentColumn - l.size(), ' ') : "  ";
    out += l + "# " + hex_offset(offset) + "\n";
  }

  // Little-endian: the bytes 34 12 give 0x1234, and a width of 0 gives 0. The caller must have
  // checked that the bytes lie inside the image.
  std::uint32_t read(std::size_t at, int bytes) const {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(image_[at + i]) << (8 * i);
    return v;
  }

  // The instruction at p; nullopt for an invalid opcode or an operand cut off by the end.
  std::optional<Decoded> decode(std::size_t p) const {
    Decoded d;
    d.start = p;
    d.opcode = image_[p];
    int operand_bytes = 0;
    const std::uint8_t b = d.opcode;
    if (b == kPushReal) {
      operand_bytes = 4;
    } else if (b == kPushVoid || (b >= kFirstOperator && b <= kLastOperator) ||
               (b >= kSmallIntegerBase && b <= kSmallIntegerBase + kLargestSmallInteger) ||
               (b >= kFirstShortcut && b < kFirstShortcut + 4)) {
      operand_bytes = 0;
    } else if ((d.family = decode_family_opcode(b))) {
      operand_bytes = d.family->operand_bytes;
    } else {
      return std::nullopt;
    }
    // This has to come before read(), which does no range check of its own.
    if (p + 1 + static_cast<std::size_t>(operand_bytes) > image_.size()) return std::nullopt;
    d.size = 1 + static_cast<std::size_t>(operand_bytes);
    const std::uint32_t raw = read(p + 1, operand_bytes);
    d.operand = raw;
    // The four-byte value FF FF FF FF is -1 for these families but 4294967295 as an offset. One-
    // and two-byte operands stay unsigned.
    if (d.family && operand_bytes == 4) {
      const Family f = d.family->family;
      if (f == Family::Integer || f == Family::Variable || f == Family::Command)
        d.operand = static_cast<std::int32_t>(raw);
    }
    return d;
  }

  // Looks at the full range, since an instruction can start on an unclaimed byte and still run
  // into a claimed piece. The range must lie inside the image.
  bool free(std::size_t start, std::size_t size) const {
    for (std::size_t i = start; i < start + size; ++i) {
      if (owner_[i] >= 0) return false;
    }
    return true;
  }

  // The caller must have found the range free; claiming over another piece would break the walk in
  // text().
  void claim(const Decoded& d) {
    const int index = static_cast<int>(pieces_.size());
    pieces_.push_back(d);
    for (std::size_t i = d.start; i < d.start + d.size; ++i) owner_[i] = index;
  }

  bool starts_piece(std::size_t at, bool record) const {
    if (at >= image_.size() || owner_[at] < 0) return false;
    const Decoded& d = pieces_[static_cast<std::size_t>(owner_[at])];
    return d.start == at && d.record == record;
  }

  // A record is a two-byte length and then the text, so `03 00 61 62 63` takes five bytes. If the
  // offset lies outside the image, the record is cut off or it overlaps another piece, nothing is
  // claimed. A record already claimed through another operand is kept.
  void claim_record(std::int64_t at) {
    const auto o = static_cast<std::size_t>(at);
    if (at < 0 || o + 2 > image_.size() || starts_piece(o, true)) return;
    const std::size_t size = 2 + read(o, 2);
    if (o + size > image_.size() || !free(o, size)) return;
    Decoded d;
    d.start = o;
    d.size = size;
    d.record = true;
    claim(d);
  }

  // Claims instructions in a straight line from entry until it meets a claimed byte, something it
  // cannot decode, an overlap or a command that does not fall through. Whoever claims a byte first
  // keeps it.
  void explore(std::size_t entry) {
    for (std::size_t p = entry; p < image_.size();) {
      if (owner_[p] >= 0) return;
      const auto d = decode(p);
      if (!d || !free(p, d->size)) return;
      claim(*d);
      std::int64_t command = -1;
      // A shortcut opcode stands for a command, so it is mapped to the command number and meets
      // the same fall-through test as a full call.
      if (d->opcode >= kFirstShortcut && d->opcode < kFirstShortcut + 4) command = kShortcutCommands[d->opcode - kFirstShortcut];
      if (d->family) {
        switch (d->family->family) {
          case Family::Label:
          case Family::Subroutine:
            // Targets are queued rather than followed at once, so nesting depth does not grow with
            // the code. Targets beyond the image are dropped.
            if (static_cast<std::size_t>(d->operand) < image_.size()) entries_.push_back(static_cast<std::size_t>(d->operand));
            break;
          // The record is claimed before the code goes on, so later decoding cannot run through
          // its bytes.
          case Family::String: claim_record(d->operand); break;
          case Family::Command: command = d->operand; break;
          default: break;
        }
      }
      for (std::int64_t c : kNoFallThrough) {
        if (command == c) return;
      }
      p += d->size;
    }
  }

  // This ends because an instruction queues at most one entry and its bytes are claimed once; an
  // entry on a claimed byte returns at once.
  void explore_all() {
    if (image_.empty()) return;
    entries_.push_back(0);
    while (!entries_.empty()) {
      const std::size_t e = entries_.front();
      entries_.pop_front();
      explore(e);
    }
  }

  static bool offset_operand(const Decoded& d) {
    return d.family && (d.family->family == Family::Label || d.family->family == Family::Subroutine ||
                        d.family->family == Family::String);
  }

  // A label can stand where a piece starts or inside raw data.
  void name_targets() {
    for (const Decoded& d : pieces_) {
      if (!offset_operand(d)) continue;
      const auto target = static_cast<std::size_t>(d.operand);
      if (target >= image_.size()) continue;
      const int owner = owner_[target];
      // A target in the middle of a piece has no line to stand on, so its operand stays a number.
      if (owner >= 0 && pieces_[static_cast<std::size_t>(owner)].start != target) continue;
      const bool record = owner >= 0 && pieces_[static_cast<std::size_t>(owner)].record;
      // The name depends on the target alone, so several operands with the same target agree on it
      // and emplace() keeps one entry.
      labels_.emplace(target, (record ? "S_" : "L_") + hex_offset(target));
    }
  }

  // A view into the image past the length bytes, without a copy; it is empty for a record of
  // length 0.
  std::string_view record_text(const Decoded& d) const {
    return {reinterpret_cast<const char*>(image_.data() + d.start + 2), d.size - 2};
  }

  // Expects an instruction, not a record. The forms without a family are handled first because the
  // code further down reads d.family unconditionally.
  std::string instruction(const Decoded& d, bool force_offset_widths) const {
    const std::uint8_t b = d.opcode;
    if (b >= kSmallIntegerBase && b <= kSmallIntegerBase + kLargestSmallInteger) return "push " + std::to_string(b - kSmallIntegerBase);
    if (b == kPushReal) return "push " + format_real(static_cast<std::uint32_t>(d.operand));
    if (b == kPushVoid) return "push void";
    // Relies on each shortcut command having a catalogue entry, as the result is dereferenced
    // without a test.
    if (b >= kFirstShortcut && b < kFirstShortcut + 4) return std::string(*command_spelling(kShortcutCommands[b - kFirstShortcut]));
    if (b >= kFirstOperator && b <= kLastOperator) {
      if (auto symbol = operator_symbol(b)) return "op " + std::string(*symbol);
      char s[16];
      std::snprintf(s, sizeof s, "op 0x%02x", b);
      return s;
    }
    const Family f = d.family->family;
    const int bytes = d.family->operand_bytes;
    std::string target;  // a label for an offset operand, when one stands there
    if (offset_operand(d)) {
      if (auto it = labels_.find(static_cast<std::size_t>(d.operand)); it != labels_.end()) target = it->second;
    }
    // A width is written when the encoding differs from the one the assembler would pick, so an
    // integer 5 held in four bytes becomes `push.32 5`. When forced, operands shown as labels get
    // a width too, because their offsets depend on the layout.
    const bool forced = (force_offset_widths && !target.empty()) || bytes != shortest_operand_bytes(f, d.operand);
    const std::string sfx = forced ? width_suffix(bytes) : "";
    const std::string number = std::to_string(d.operand);
    switch (f) {
      case Family::Integer: return "push" + sfx + " " + number;
      case Family::Variable: return "push" + sfx + " var " + number;
      case Family::String: return "push" + sfx + " str " + (target.empty() ? number : target);
      // Without a label the word `label` is needed, as a bare `push 20` would be an integer.
      case Family::Label: return "push" + sfx + " " + (target.empty() ? "label " + number : target);
      case Family::Subroutine: return "gosub" + sfx + " " + (target.empty() ? number : target);
      case Family::Command: {
        const auto name = command_spelling(static_cast<std::int32_t>(d.operand));
        return "call" + sfx + " " + (name ? std::string(*name) : number);
      }
    }
    return {};
  }

  std::span<const std::uint8_t> image_;
  std::vector<int> owner_;  // index into pieces_ of the piece holding each byte, or -1
  // Kept in order of discovery, not of offset; owner_ holds indexes into it, so entries must not
  // be moved or removed.
  std::vector<Decoded> pieces_;
  std::deque<std::size_t> entries_;
  std::map<std::size_t, std::string> labels_;
};

bool assembles_to(const std::string& text, std::span<const std::uint8_t> image) {
  const AssemblyResult r = assemble_source(text, "<disassembly>");
  // The four-iterator form of std::equal also compares the lengths, so a shorter or longer result
  // fails.
  return r.ok() && std::equal(r.image.begin(), r.image.end(), image.begin(), image.end());
}

// Uses no decoding at all, so it holds for any bytes: 40 bytes give lines of 16, 16 and 8.
std::string raw_bytes(std::span<const std::uint8_t> image) {
  std::string out = "# " + std::to_string(image.size()) + " bytes\n";
  for (std::size_t i = 0; i < image.size(); i += kBytesPerLine) {
    std::string l = "    .byte ";
    for (std::size_t k = i; k < std::min(image.size(), i + kBytesPerLine); ++k) {
      char b[8];
      std::snprintf(b, sizeof b, "0x%02x", image[k]);
      l += (k == i ? "" : ", ") + std::string(b);
    }
    out += l + "\n";
  }
  return out;
}

}  // namespace

std::string disassemble_decoded(std::span<const std::uint8_t> image, OffsetWidths widths) {
  return Disassembler(image).text(widths == OffsetWidths::Always);
}

std::string disassemble(std::span<const std::uint8_t> image) {
  // Decoding is done once, and both attempts below print from this object.
  const Disassembler d(image);
  // Widths left to the assembler are chosen again from the layout; in rare layouts a
  // smaller choice also holds every label, so the text is checked, and every offset width
  // is written out when the check fails.
  for (bool always : {false, true}) {
    std::string text = d.text(always);
    if (assembles_to(text, image)) return text;
  }
  // Not reached while the decoder is right; the bytes are still given back exactly.
  return raw_bytes(image);
}

}  // namespace kobu::tools::assembly
