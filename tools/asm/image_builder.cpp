/*
 * Lays out a parsed Program and encodes it as the bytes of an object file. The passes share the
 * tables at the end of Builder, and each needs the ones before it: labels and variable ids first,
 * then the string texts encoded with those ids, then widths and offsets, which depend on each
 * other and are settled together. Encoding comes last and walks the items in the same order as the
 * layout, because the offsets already written into operands hold only if both count the same
 * bytes. Mistakes are appended to the program's errors and the passes carry on.
 */
#include "tools/asm/image_builder.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "tools/asm/line_scanner.h"
#include "tools/asm/string_literal.h"

namespace kobu::tools::assembly {
namespace {

constexpr std::size_t kLargestRecordText = 0xFFFF;  // the record's length field is 16 bits

// Gives nullopt for void, reals and operators, whose encoding has no choice of width. Code that
// dereferences the result must have dealt with those operations first.
std::optional<Family> family_of(Operation op) {
  switch (op) {
    case Operation::PushInteger: return Family::Integer;
    case Operation::PushString: return Family::String;
    case Operation::PushLabel: return Family::Label;
    case Operation::PushVariable: return Family::Variable;
    case Operation::Call: return Family::Command;
    case Operation::Gosub: return Family::Subroutine;
    default: return std::nullopt;
  }
}

// One and two bytes are unsigned, so -1 fits neither. Four bytes take the signed and the unsigned
// range alike, since -1 and 0xFFFFFFFF are the same 32 bits.
bool fits(std::int64_t v, int bytes) {
  switch (bytes) {
    case 1: return v >= 0 && v <= 0xFF;
    case 2: return v >= 0 && v <= 0xFFFF;
    default: return v >= -2147483648LL && v <= 0xFFFFFFFFLL;
  }
}

// Writes the low bytes first without a range check: 0x1234 in two bytes becomes 34 12. Negative
// values wrap to two's complement, so -2 in two bytes becomes FE FF.
void put(std::vector<std::uint8_t>& out, std::int64_t v, int bytes) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i) & 0xFF));
}

class Builder {
 public:
  explicit Builder(Program& p) : p_(p) {}

  // The string texts must come after the variable ids, because an escape in a text holds the id
  // and its bytes count towards the record's size.
  std::vector<std::uint8_t> run() {
    collect_labels();
    allocate_variables();
    resolve_texts();
    // The layout is made even after mistakes (an undefined label counts as offset 0), so
    // that one run also reports every operand too narrow for its value.
    check_references();
    choose_widths();
    return encode();
  }

  // Where each instruction of the laid-out image came from; valid after run.
  LineMap line_map() const {
    LineMap map;
    std::map<std::string, std::size_t> index;
    // Keyed by the file name as the items carry it, so each name is made absolute once and keeps
    // the index of its first appearance.
    auto source_of = [&](const std::string& file) {
      auto [it, fresh] = index.emplace(file, map.sources.size());
      if (fresh) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
        // When no absolute path can be made, the name is kept as given rather than losing the
        // source.
        map.sources.push_back(ec ? file : absolute.lexically_normal().string());
      }
      return it->second;
    };
    // Offsets never fall from one item to the next, so places and labels come out in the ascending
    // order the map requires without sorting.
    for (std::size_t i = 0; i < p_.items.size(); ++i) {
      const Item& item = p_.items[i];
      if (item.kind == Item::Kind::Instruction)
        map.places.push_back({offsets_[i], source_of(item.where.file), item.where.line});
      else if (item.kind == Item::Kind::Label)
        map.labels.push_back({offsets_[i], item.label});
    }
    for (const auto& [name, id] : ids_) map.variables.push_back({id, name});
    // ids_ is ordered by name, so the records have to be sorted to come out by id.
    std::sort(map.variables.begin(), map.variables.end(),
              [](const LineMap::Name& a, const LineMap::Name& b) { return a.value < b.value; });
    return map;
  }

 private:
  void error(const SourceLocation& where, std::string message) { p_.errors.push_back({where, std::move(message)}); }

  // The first definition of a name stays in the table, so references to a duplicated label resolve
  // to that one while each later definition is reported.
  void collect_labels() {
    for (std::size_t i = 0; i < p_.items.size(); ++i) {
      const Item& item = p_.items[i];
      if (item.kind != Item::Kind::Label) continue;
      const auto [it, fresh] = labels_.emplace(item.label, i);
      if (!fresh) {
        const SourceLocation& first = p_.items[it->second].where;
        error(item.where, "the label " + quote(item.label) + " is already defined at " + first.file + ":" +
                              std::to_string(first.line));
      }
    }
  }

  // Declared ids are all reserved before any is handed out, so a declaration protects its id even
  // when it stands after the first use. With a base of 10 and a declared as 11, the names x, a, y
  // get 10, 11 and 12.
  void allocate_variables() {
    std::set<std::int64_t> taken;
    for (const auto& [name, id] : p_.declared_variables) {
      ids_[name] = id;
      taken.insert(id);
    }
    std::int64_t next = p_.variable_base.value_or(kDefaultVariableBase);
    for (const std::string& name : p_.variables_in_order) {
      if (ids_.contains(name)) continue;
      while (taken.contains(next)) ++next;
      if (next >= kVariableCount) {
        error(p_.variable_first_use[name], "no variable id is left for $" + name + " (ids end at 2047)");
        // The name still needs an entry, because value_of looks it up with at(), which throws for
        // a missing key.
        ids_[name] = 0;
        continue;
      }
      ids_[name] = next;
      taken.insert(next++);
    }
  }

  // Encodes a text piece by piece, with variables already turned into ids. An id too large for an
  // escape is reported, and the encoding goes on so that the later pieces are checked too.
  std::string text_bytes(const StringText& text, const SourceLocation& where) {
    std::string out;
    for (const TextPiece& piece : text.pieces) {
      std::int64_t id = 0;
      if (piece.kind == TextPiece::Kind::Variable) {
        id = piece.variable.kind == Reference::Kind::Variable ? ids_[piece.variable.name] : piece.variable.number;
        if (id > kLargestEscapeId) {
          error(piece.where, "$" + piece.variable.name + " has the id " + std::to_string(id) +
                                 ", which a string escape cannot hold (four digits)");
        }
      }
      out += encode_text_piece(piece, id);
    }
    if (out.size() > kLargestRecordText) error(where, "a string constant holds at most 65535 bytes");
    return out;
  }

  // Fixes the bytes of every string before the layout, which needs their sizes.
  void resolve_texts() {
    // Pooled strings: one record per distinct text in each segment.
    segments_.resize(p_.pool_segments);
    std::vector<std::map<std::string, std::size_t>> seen(p_.pool_segments);
    pool_record_.resize(p_.pool.size());
    for (std::size_t i = 0; i < p_.pool.size(); ++i) {
      const PoolString& ps = p_.pool[i];
      std::string bytes = text_bytes(ps.text, ps.where);
      // Texts are compared after encoding, so literals spelled differently share a record when
      // their bytes are equal. The record index is the segment's size before the insertion.
      auto [it, fresh] = seen[ps.segment].emplace(bytes, segments_[ps.segment].size());
      if (fresh) segments_[ps.segment].push_back(std::move(bytes));
      pool_record_[i] = it->second;
    }
    record_bytes_.resize(p_.items.size());
    for (std::size_t i = 0; i < p_.items.size(); ++i) {
      // Inline records are never merged: each stands where it was written, even when its text
      // equals another.
      if (p_.items[i].kind == Item::Kind::StringRecord) record_bytes_[i] = text_bytes(p_.items[i].text, p_.items[i].where);
    }
  }

  // value_of quietly gives 0 for an unknown label, so this is where the mistake gets reported,
  // once for each use.
  void check_reference(const Reference& r, const SourceLocation& where) {
    if (r.kind == Reference::Kind::Label && !labels_.contains(r.name))
      error(where, "undefined label " + quote(r.name));
  }

  void check_references() {
    for (const Item& item : p_.items) {
      if (item.kind == Item::Kind::Instruction) check_reference(item.instruction.operand, item.where);
      if (item.kind == Item::Kind::Data) {
        for (const DataField& f : item.data) check_reference(f.value, item.where);
      }
    }
  }

  // Labels and pool strings have a value only after lay_out, and it changes while widths still
  // grow. A pool string adds its record's offset to its segment's start: with a segment at 10
  // whose first text has 2 bytes, the second record is at 10 + 4 = 14.
  std::int64_t value_of(const Reference& r) const {
    switch (r.kind) {
      case Reference::Kind::Number: return r.number;
      case Reference::Kind::Variable: return ids_.at(r.name);
      case Reference::Kind::Label: {
        const auto it = labels_.find(r.name);
        return it == labels_.end() ? 0 : offsets_[it->second];
      }
      case Reference::Kind::PoolString: {
        const PoolString& ps = p_.pool[r.pool];
        return segment_offsets_[ps.segment] + record_offsets_[ps.segment][pool_record_[r.pool]];
      }
    }
    return 0;
  }

  // Whether the operand's value waits for the layout.
  static bool moves(const Reference& r) {
    return r.kind == Reference::Kind::Label || r.kind == Reference::Kind::PoolString;
  }

  // The size under the widths chosen so far. A pool counts 0 here because lay_out adds its size
  // through lay_out_segment.
  std::size_t item_size(std::size_t i) const {
    const Item& item = p_.items[i];
    switch (item.kind) {
      case Item::Kind::Label: return 0;
      case Item::Kind::Instruction: return 1 + static_cast<std::size_t>(operand_bytes_[i]);
      case Item::Kind::Data: {
        std::size_t n = 0;
        for (const DataField& f : item.data) n += static_cast<std::size_t>(f.bytes);
        return n;
      }
      case Item::Kind::StringRecord: return 2 + record_bytes_[i].size();
      case Item::Kind::PoolHere: return 0;
    }
    return 0;
  }

  // Each record takes two length bytes and its text. Texts of 3 and 5 bytes get the relative
  // offsets 0 and 5, and pos moves on by 12.
  void lay_out_segment(std::size_t segment, std::int64_t& pos) {
    segment_offsets_[segment] = pos;
    record_offsets_[segment].clear();
    std::int64_t at = 0;
    for (const std::string& r : segments_[segment]) {
      record_offsets_[segment].push_back(at);
      at += 2 + static_cast<std::int64_t>(r.size());
    }
    pos += at;
  }

  // Recomputes every offset from the current widths. Each PoolHere places the next segment, so
  // pool_segments has to be one more than the number of those items.
  void lay_out() {
    segment_offsets_.assign(p_.pool_segments, 0);
    record_offsets_.assign(p_.pool_segments, {});
    offsets_.assign(p_.items.size(), 0);
    std::int64_t pos = 0;
    std::size_t segment = 0;
    for (std::size_t i = 0; i < p_.items.size(); ++i) {
      offsets_[i] = pos;
      if (p_.items[i].kind == Item::Kind::PoolHere) {
        lay_out_segment(segment++, pos);
      } else {
        pos += static_cast<std::int64_t>(item_size(i));
      }
    }
    // The last segment has no item of its own and follows all the code.
    lay_out_segment(segment, pos);
  }

  // Operands start as small as their values allow; operands whose values are offsets grow
  // until every one holds its value. Offsets only grow as operands grow, so this ends, and
  // every operand ends at the smallest width that holds its final value.
  void choose_widths() {
    operand_bytes_.assign(p_.items.size(), 0);
    for (std::size_t i = 0; i < p_.items.size(); ++i) {
      const Item& item = p_.items[i];
      if (item.kind != Item::Kind::Instruction) continue;
      const Instruction& in = item.instruction;
      if (in.operation == Operation::PushReal) {
        operand_bytes_[i] = 4;
      } else if (const auto family = family_of(in.operation)) {
        // A written width is kept even if the value will not fit, which check_fit reports during
        // encoding. Offsets start at one byte because their values are not known yet.
        operand_bytes_[i] = in.forced_bytes ? *in.forced_bytes
                            : moves(in.operand) ? 1
                                                : shortest_operand_bytes(*family, value_of(in.operand));
      }
    }
    // Take a gosub to a label behind 254 bytes of data. With a one-byte operand the label is at 2
    // + 254 = 256, which needs two bytes; the next round puts it at 257, which still fits, and the
    // loop ends.
    for (bool grew = true; grew;) {
      lay_out();
      grew = false;
      for (std::size_t i = 0; i < p_.items.size(); ++i) {
        const Item& item = p_.items[i];
        if (item.kind != Item::Kind::Instruction || item.instruction.forced_bytes || !moves(item.instruction.operand))
          continue;
        const int need = shortest_operand_bytes(*family_of(item.instruction.operation), value_of(item.instruction.operand));
        if (need > operand_bytes_[i]) {
          operand_bytes_[i] = need;
          grew = true;
        }
      }
    }
  }

  // Only reports: the caller still writes the low bytes, so the image is of no use after an error
  // here.
  void check_fit(const Reference& r, std::int64_t v, int bytes, const SourceLocation& where) {
    if (fits(v, bytes)) return;
    const std::string operand = (bytes == 1 ? "an " : "a ") + std::to_string(bytes * 8) + "-bit operand";
    if (r.kind == Reference::Kind::Label) {
      error(where, "the label " + quote(r.name) + " is at offset " + std::to_string(v) + ", which does not fit in " + operand);
    } else if (r.kind == Reference::Kind::PoolString) {
      error(where, "the string is at offset " + std::to_string(v) + ", which does not fit in " + operand);
    } else if (r.kind == Reference::Kind::Variable) {
      error(where, "$" + r.name + " has the id " + std::to_string(v) + ", which does not fit in " + operand);
    } else {
      error(where, std::to_string(v) + " does not fit in " + operand + (bytes < 4 ? " (unsigned)" : ""));
    }
  }

  // Must write exactly the sizes that lay_out_segment counted, or every offset behind the pool is
  // wrong.
  void emit_segment(std::vector<std::uint8_t>& out, std::size_t segment) {
    for (const std::string& r : segments_[segment]) {
      put(out, static_cast<std::int64_t>(r.size()), 2);
      out.insert(out.end(), r.begin(), r.end());
    }
  }

  std::vector<std::uint8_t> encode() {
    std::vector<std::uint8_t> out;
    std::size_t segment = 0;
    for (std::size_t i = 0; i < p_.items.size(); ++i) {
      const Item& item = p_.items[i];
      switch (item.kind) {
        case Item::Kind::Label: break;
        case Item::Kind::PoolHere: emit_segment(out, segment++); break;
        case Item::Kind::StringRecord:
          put(out, static_cast<std::int64_t>(record_bytes_[i].size()), 2);
          out.insert(out.end(), record_bytes_[i].begin(), record_bytes_[i].end());
          break;
        case Item::Kind::Data:
          for (const DataField& f : item.data) {
            const std::int64_t v = value_of(f.value);
            // Plain numbers were range-checked by the parser, which lets a byte be -128 to 255.
            // The unsigned test here would refuse the negative ones, so only labels go through it.
            if (f.value.kind == Reference::Kind::Label) check_fit(f.value, v, f.bytes, item.where);
            put(out, v, f.bytes);
          }
          break;
        case Item::Kind::Instruction: encode_instruction(out, item, operand_bytes_[i]); break;
      }
    }
    emit_segment(out, segment);
    return out;
  }

  void encode_instruction(std::vector<std::uint8_t>& out, const Item& item, int bytes) {
    const Instruction& in = item.instruction;
    const std::int64_t v = value_of(in.operand);
    switch (in.operation) {
      case Operation::PushVoid: out.push_back(kPushVoid); return;
      // For an operator the operand's value is the opcode itself.
      case Operation::Operator: out.push_back(static_cast<std::uint8_t>(v)); return;
      case Operation::PushReal:
        out.push_back(kPushReal);
        put(out, v, 4);
        return;
      default: break;
    }
    const Family family = *family_of(in.operation);
    // The value is folded into the opcode: integer 3 becomes 0xD3, and command 2, at index 1 of
    // the shortcuts, becomes 0xC1.
    if (bytes == kNoOperand) {
      out.push_back(family == Family::Integer ? static_cast<std::uint8_t>(kSmallIntegerBase + v)
                                              : static_cast<std::uint8_t>(kFirstShortcut + shortcut_index(v)));
      return;
    }
    check_fit(in.operand, v, bytes, item.where);
    out.push_back(family_opcode(family, bytes));
    put(out, v, bytes);
  }

  Program& p_;
  std::map<std::string, std::size_t> labels_;  // name -> item index
  std::map<std::string, std::int64_t> ids_;     // variable name -> id
  // Distinct encoded texts of each pool segment, in order of first use.
  std::vector<std::vector<std::string>> segments_;
  std::vector<std::size_t> pool_record_;  // pool string -> record index in its segment
  std::vector<std::string> record_bytes_;  // inline records by item index
  // By item index; 0 means that the opcode stands alone.
  std::vector<int> operand_bytes_;
  std::vector<std::int64_t> offsets_;
  std::vector<std::int64_t> segment_offsets_;
  // Relative to the start of the segment, so value_of has to add segment_offsets_.
  std::vector<std::vector<std::int64_t>> record_offsets_;
};

}  // namespace

std::vector<std::uint8_t> build_image(Program& program, LineMap* map) {
  Builder builder(program);
  std::vector<std::uint8_t> image = builder.run();
  // The map reads the offsets and ids that run leaves in the builder, so it cannot be taken
  // earlier.
  if (map) *map = builder.line_map();
  return image;
}

}  // namespace kobu::tools::assembly
