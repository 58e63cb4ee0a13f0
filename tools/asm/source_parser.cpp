/*
 * Turns assembly source into the items, pool strings, variable names and errors of a Program.
 * parse_file reads a file for parse_text, which passes each line to parse_line; that takes off the
 * labels and gives the rest to parse_statement. An include goes back to parse_file in the middle
 * of this, so the included items land exactly where the directive stands, and the current pool and
 * the line count run on across files. A SyntaxError ends only the line it arises in. Labels,
 * variables and pooled strings stay symbolic here, because their values depend on the finished
 * program.
 */
#include "tools/asm/source_parser.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "tools/asm/command_catalogue.h"
#include "tools/asm/line_scanner.h"
#include "tools/asm/string_literal.h"

namespace kobu::tools::assembly {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxIncludeDepth = 64;
constexpr std::int64_t kSmallest32 = -2147483648LL;
constexpr std::int64_t kLargest32 = 4294967295LL;

// Words a push gives a meaning of its own; they cannot name labels.
constexpr std::string_view kReservedWords[] = {"void", "str", "label", "var", "inf", "nan"};

bool is_reserved(std::string_view w) {
  return std::find(std::begin(kReservedWords), std::end(kReservedWords), w) != std::end(kReservedWords);
}

std::string label_name(std::string_view w) {
  if (!is_identifier(w)) throw SyntaxError("expected a label name, found " + quote(w));
  if (is_reserved(w)) throw SyntaxError(quote(w) + " is a reserved word and cannot name a label");
  return std::string(w);
}

// Accepts the signed and the unsigned 32-bit range and returns the value as written. So -1 and
// 0xFFFFFFFF stay different numbers here, although they encode to the same four bytes.
std::int64_t operand_32(std::int64_t v) {
  if (v < kSmallest32 || v > kLargest32) throw SyntaxError("the number " + std::to_string(v) + " does not fit in 32 bits");
  return v;
}

// "push.8" -> ("push", 1); "push" -> ("push", nullopt).
std::pair<std::string_view, std::optional<int>> split_width(std::string_view mnemonic) {
  // The search starts at the second character so that the dot of a directive is not taken for a
  // width: ".byte" has none, while ".byte.8" splits into ".byte" and 1.
  const std::size_t dot = mnemonic.find('.', 1);
  if (dot == std::string_view::npos) return {mnemonic, std::nullopt};
  const std::string_view suffix = mnemonic.substr(dot + 1);
  const std::string_view base = mnemonic.substr(0, dot);
  if (suffix == "8") return {base, 1};
  if (suffix == "16") return {base, 2};
  if (suffix == "32") return {base, 4};
  throw SyntaxError("unknown width ." + std::string(suffix) + " (the widths are .8, .16 and .32)");
}

// A label name or an absolute number.
Reference label_or_number(LineScanner& s, std::string_view what) {
  const std::size_t start = s.position();
  const std::string_view t = s.token();
  if (t.empty()) throw SyntaxError("expected " + std::string(what));
  if (auto n = parse_number_literal(t)) {
    if (n->real) throw SyntaxError("expected " + std::string(what) + ", found a real");
    return Reference::of_number(operand_32(n->integer));
  }
  // Not a number, so the same text is read again as a word. If the word is shorter than the token,
  // the token holds a character no name can have, and the whole token is quoted in the error.
  s.position() = start;
  const std::string_view w = s.word();
  if (w.size() != t.size()) throw SyntaxError("expected " + std::string(what) + ", found " + quote(t));
  Reference r;
  r.kind = Reference::Kind::Label;
  r.name = label_name(w);
  return r;
}

// Data may be written signed or unsigned, so a byte runs from -128 to 255, and both -1 and 255
// give FF.
std::int64_t data_range_check(std::int64_t v, int bytes) {
  const std::int64_t lo = bytes == 1 ? -128 : bytes == 2 ? -32768 : kSmallest32;
  const std::int64_t hi = bytes == 1 ? 255 : bytes == 2 ? 65535 : kLargest32;
  if (v < lo || v > hi)
    throw SyntaxError("the number " + std::to_string(v) + " does not fit in " + std::to_string(bytes * 8) + " bits");
  return v;
}

}  // namespace

SourceParser::SourceParser(Program& program, std::vector<fs::path> include_dirs)
    : program_(program), include_dirs_(std::move(include_dirs)) {}

void SourceParser::add(Item item) { program_.items.push_back(std::move(item)); }

// emplace succeeds only for a new name, so each name is listed once, in order of first use.
// Automatic ids are later handed out in that order.
void SourceParser::note_variable(const std::string& name, const SourceLocation& where) {
  if (program_.variable_first_use.emplace(name, where).second) program_.variables_in_order.push_back(name);
}

// A variable given by number inside a text needs no id, so only named ones are noted.
void SourceParser::note_variables(const StringText& text, const SourceLocation& where) {
  for (const TextPiece& p : text.pieces) {
    if (p.kind == TextPiece::Kind::Variable && p.variable.kind == Reference::Kind::Variable)
      note_variable(p.variable.name, where);
  }
}

void SourceParser::parse_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // An empty file is no error: inserting nothing sets the fail state of text, which is not tested,
  // and leaves that of in alone.
  if (!in || in.bad()) {
    // Counting a line for the failure gives it a place of its own in the reading order.
    program_.errors.push_back({{path.string(), 0, ++lines_read_}, "cannot read the file"});
    return;
  }
  std::error_code ec;
  // The canonical path lets include recognise the file under another spelling. The entry stays
  // only while the file is being read, so the same file may be included twice in a row but not
  // inside itself. parse_text catches syntax errors, so a bad line does not skip the pop.
  open_files_.push_back(fs::weakly_canonical(path, ec));
  parse_text(text.str(), path.string());
  open_files_.pop_back();
}

void SourceParser::parse_text(std::string_view text, const std::string& file_name) {
  program_.sources.push_back(file_name);
  const fs::path dir = fs::path(file_name).parent_path();
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark
  int line_number = 0;
  // The test of line_number makes an empty text count as one line. A final newline adds none:
  // "a\n" is a single line.
  while (!text.empty() || line_number == 0) {
    ++line_number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // line_number starts again in each file, while lines_read_ runs on through the whole reading
    // and gives errors their common order.
    const SourceLocation where{file_name, line_number, ++lines_read_};
    try {
      parse_line(line, where, dir);
    } catch (const SyntaxError& e) {
      // The error stops this line only, so one run reports the mistakes of many lines. Labels
      // already taken from the line stay in the program.
      program_.errors.push_back({where, e.what()});
    }
    if (text.empty()) break;
  }
}

void SourceParser::parse_line(std::string_view line, const SourceLocation& where, const fs::path& dir) {
  LineScanner s(line);
  // Labels: names followed directly by a colon, any number of them before the statement.
  for (;;) {
    const std::size_t start = s.position();
    const std::string_view w = s.word();
    // The colon has to touch the name. For "a: b: push 1" this adds two label items ahead of the
    // instruction, and both get its offset.
    if (!w.empty() && s.position() < line.size() && line[s.position()] == ':') {
      ++s.position();
      Item item;
      item.kind = Item::Kind::Label;
      item.where = where;
      item.label = label_name(w);
      add(std::move(item));
      continue;
    }
    // The word read belongs to the statement, so the position goes back for the mnemonic to be
    // read again.
    s.position() = start;
    break;
  }
  // Blank lines, comments and lines with only labels end here.
  if (s.at_end()) return;
  const std::string_view mnemonic = s.word();
  if (mnemonic.empty()) throw SyntaxError("expected an instruction, found " + quote(s.token()));
  parse_statement(mnemonic, s, where, dir);
}

// The item is built on the side and added only once the line is known to end properly, so a
// malformed line adds no instruction. Pool strings and variable names are recorded as soon as they
// are read.
void SourceParser::parse_statement(std::string_view mnemonic, LineScanner& s, const SourceLocation& where,
                                   const fs::path& dir) {
  const auto [base, forced] = split_width(mnemonic);
  Item item;
  item.where = where;
  item.kind = Item::Kind::Instruction;
  Instruction& in = item.instruction;
  in.forced_bytes = forced;
  // For statements with one fixed encoding: a written width is refused instead of being ignored.
  const auto no_width = [&, forced = forced, base = base] {
    if (forced) throw SyntaxError(quote(base) + " takes no width");
  };

  if (base == "push") {
    const char c = s.peek();
    if (c == '"') {
      PoolString ps;
      ps.text = parse_string_literal(s, where);
      // The string belongs to the pool that is open at this point. The operand keeps only the
      // index in program_.pool, as the offset is unknown until the layout.
      ps.segment = current_segment_;
      ps.where = where;
      note_variables(ps.text, where);
      in.operation = Operation::PushString;
      in.operand.kind = Reference::Kind::PoolString;
      in.operand.pool = program_.pool.size();
      program_.pool.push_back(std::move(ps));
    } else if (s.consume('$')) {
      const std::string_view name = s.word();
      if (!is_identifier(name)) throw SyntaxError("expected a variable name after $");
      in.operation = Operation::PushVariable;
      in.operand.kind = Reference::Kind::Variable;
      in.operand.name = std::string(name);
      note_variable(in.operand.name, where);
    } else {
      const std::size_t start = s.position();
      const std::string_view t = s.token();
      if (t.empty()) throw SyntaxError("expected a value to push");
      // The keywords are tested before numbers and labels, which is why a label may not bear their
      // names.
      if (t == "void") {
        no_width();
        in.operation = Operation::PushVoid;
      } else if (t == "str") {
        in.operation = Operation::PushString;
        in.operand = label_or_number(s, "a label or an offset after 'str'");
      } else if (t == "label") {
        in.operation = Operation::PushLabel;
        in.operand = label_or_number(s, "a label or an offset after 'label'");
      } else if (t == "var") {
        in.operation = Operation::PushVariable;
        if (s.consume('$')) {
          const std::string_view name = s.word();
          if (!is_identifier(name)) throw SyntaxError("expected a variable name after $");
          in.operand.kind = Reference::Kind::Variable;
          in.operand.name = std::string(name);
          note_variable(in.operand.name, where);
        } else {
          in.operand = Reference::of_number(operand_32(s.integer("a variable id or $name after 'var'")));
        }
      } else if (auto n = parse_number_literal(t)) {
        if (n->real) {
          no_width();
          in.operation = Operation::PushReal;
          // The operand holds the float's bit pattern, not its value: 1.0 is stored as 0x3F800000.
          in.operand = Reference::of_number(n->bits);
        } else {
          in.operation = Operation::PushInteger;
          // The upper limit is the signed one here, so 0x80000000 is refused, unlike in
          // operand_32.
          if (n->integer < kSmallest32 || n->integer > 2147483647LL)
            throw SyntaxError("the integer " + std::to_string(n->integer) + " does not fit in 32 bits");
          in.operand = Reference::of_number(n->integer);
        }
      } else {
        // A bare name pushes that label. Going back to the start lets label_or_number read the
        // token that was already consumed.
        s.position() = start;
        in.operation = Operation::PushLabel;
        in.operand = label_or_number(s, "a value to push");
      }
    }
  } else if (base == "call" || base == "cmd") {
    in.operation = Operation::Call;
    const std::string_view t = s.token();
    if (t.empty()) throw SyntaxError("expected a command name or number");
    // A real does not count as a command number; it falls through to the name lookup.
    if (auto n = parse_number_literal(t); n && !n->real) {
      if (n->integer < kSmallest32 || n->integer > 2147483647LL)
        throw SyntaxError("a command number must fit in 32 bits");
      in.operand = Reference::of_number(n->integer);
    } else if (auto number = command_number(t)) {
      in.operand = Reference::of_number(*number);
    } else {
      throw SyntaxError("unknown command " + quote(t));
    }
  } else if (base == "goto" || base == "ifgoto" || base == "global" || base == "return") {
    in.operation = Operation::Call;
    // These mnemonics are command names themselves, so the catalogue must know all four for the
    // dereference to hold. A width suffix is allowed, as with call.
    in.operand = Reference::of_number(*command_number(base));
  } else if (base == "gosub") {
    in.operation = Operation::Gosub;
    in.operand = label_or_number(s, "a label or an offset after 'gosub'");
  } else if (base == "op") {
    no_width();
    in.operation = Operation::Operator;
    const std::string_view t = s.token();
    if (t.empty()) throw SyntaxError("expected an operator");
    if (auto n = parse_number_literal(t); n && !n->real) {
      // The number is the opcode byte itself, so anything outside the operator range would encode
      // some other instruction.
      if (n->integer < kFirstOperator || n->integer > kLastOperator)
        throw SyntaxError("operator opcodes are 0x80 to 0xBF");
      in.operand = Reference::of_number(n->integer);
    } else if (auto opcode = operator_opcode(t)) {
      in.operand = Reference::of_number(*opcode);
    } else {
      throw SyntaxError("unknown operator " + quote(t));
    }
  } else if (base == ".byte" || base == ".int16" || base == ".int32" || base == ".float") {
    no_width();
    item.kind = Item::Kind::Data;
    const int bytes = base == ".byte" ? 1 : base == ".int16" ? 2 : 4;
    do {
      DataField f;
      f.bytes = bytes;
      if (base == ".float") {
        const NumberLiteral n = s.number("a real");
        if (n.real) {
          f.value = Reference::of_number(n.bits);
        } else {
          const auto v = static_cast<float>(n.integer);
          // Converting there and back shows whether the float is exact. 16777217 rounds to
          // 16777216 and is refused, while 16777216 comes back unchanged.
          if (static_cast<std::int64_t>(v) != n.integer)
            throw SyntaxError("the integer " + std::to_string(n.integer) + " has no exact 32-bit float");
          f.value = Reference::of_number(std::bit_cast<std::uint32_t>(v));
        }
      } else {
        f.value = label_or_number(s, "a number or a label");
        // A label's offset is not known yet, so whether it fits the field is checked when the
        // image is encoded.
        if (f.value.kind == Reference::Kind::Number) data_range_check(f.value.number, bytes);
      }
      item.data.push_back(std::move(f));
    } while (s.consume(','));
  } else if (base == ".string") {
    no_width();
    // In the form with a name, the label item goes in ahead of the record and so takes the
    // record's offset.
    if (s.peek() != '"') {
      Item label;
      label.kind = Item::Kind::Label;
      label.where = where;
      label.label = label_name(s.word());
      add(std::move(label));
    }
    item.kind = Item::Kind::StringRecord;
    item.text = parse_string_literal(s, where);
    note_variables(item.text, where);
  } else if (base == ".strings") {
    no_width();
    // The line is checked whole before the new pool opens: a rejected line leaves the
    // strings after it in the pool they were going to.
    s.expect_end();
    item.kind = Item::Kind::PoolHere;
    // The item, the current segment and the segment count move together. Strings pushed before
    // this line go into the pool placed here, later ones into the next; if the three disagreed,
    // the layout would use the wrong segment.
    ++current_segment_;
    ++program_.pool_segments;
    add(std::move(item));
    return;
  } else if (base == ".var") {
    no_width();
    const std::string name(s.word());
    if (!is_identifier(name)) throw SyntaxError("expected a variable name after .var");
    std::optional<std::int64_t> id;
    if (!s.at_end()) {
      id = s.integer("a variable id");
      if (*id < 0 || *id >= kVariableCount) throw SyntaxError("variable ids are 0 to 2047");
    }
    s.expect_end();
    if (id) {
      // Repeating a declaration with the same id is accepted; only a different id is an error.
      const auto [it, fresh] = program_.declared_variables.emplace(name, *id);
      if (!fresh && it->second != *id)
        throw SyntaxError("the variable " + quote(name) + " is already declared as " + std::to_string(it->second));
    }
    // Done even without an id, so a bare .var gives the name its turn in the automatic numbering
    // before its first real use.
    note_variable(name, where);
    return;
  } else if (base == ".varbase") {
    no_width();
    const std::int64_t v = s.integer("the first automatic variable id");
    if (v < 0 || v >= kVariableCount) throw SyntaxError("variable ids are 0 to 2047");
    s.expect_end();
    // The base holds for the whole program, wherever it is set, so a second value is refused and
    // the same one again is harmless.
    if (program_.variable_base && *program_.variable_base != v) throw SyntaxError(".varbase is already set");
    program_.variable_base = v;
    return;
  } else if (base == ".include") {
    no_width();
    include(s, dir);
    return;
  } else {
    throw SyntaxError("unknown instruction " + quote(mnemonic));
  }
  // The instructions and data that come this far are added only if nothing but blanks and a
  // comment follows.
  s.expect_end();
  add(std::move(item));
}

void SourceParser::include(LineScanner& s, const fs::path& dir) {
  if (s.peek() != '"') throw SyntaxError("expected a file name in double quotes after .include");
  std::size_t& pos = s.position();
  const std::string_view line = s.line();
  // Relies on peek having moved the position to the opening quote. The name is taken as it stands,
  // up to the next quote, with no escapes.
  const std::size_t close = line.find('"', pos + 1);
  if (close == std::string_view::npos) throw SyntaxError("missing '\"' at the end of the file name");
  const std::string name(line.substr(pos + 1, close - pos - 1));
  pos = close + 1;
  // Checked before the file is looked for, so a line with something left over includes nothing.
  s.expect_end();
  if (name.empty()) throw SyntaxError("empty include file name");

  // The name's bytes are the path's: a POSIX path is its bytes (UTF-8 as written).
  std::vector<fs::path> candidates{(dir / fs::path(name)).lexically_normal()};
  // The directory of the including file is tried first, then the include directories in the order
  // given; the first regular file wins.
  for (const fs::path& d : include_dirs_) candidates.push_back((d / fs::path(name)).lexically_normal());
  std::error_code ec;
  const auto found = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const fs::path& p) { return fs::is_regular_file(p, ec); });
  if (found == candidates.end()) throw SyntaxError("cannot find the include file " + quote(name));

  // Catches longer circles too: if a includes b and b includes a, then a is still on the list of
  // open files.
  if (std::find(open_files_.begin(), open_files_.end(), fs::weakly_canonical(*found, ec)) != open_files_.end())
    throw SyntaxError("including " + quote(name) + " here would include it in itself");
  // The list includes the outermost file read through parse_file, so that one counts towards the
  // limit as well.
  if (open_files_.size() >= kMaxIncludeDepth) throw SyntaxError("includes nest too deeply");
  parse_file(*found);
}

}  // namespace kobu::tools::assembly
