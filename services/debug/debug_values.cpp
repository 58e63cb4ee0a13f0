// The debug core's reading and writing of single elements: evaluation of names, setting
// values, and the watches of data breakpoints.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "services/debug/debug_core.h"
#include "vm/machine.h"
#include "vm/script_context.h"

namespace kobu::services::debug {
namespace {

// Strips spaces only; tabs stay. The result is a view into the caller's text and lasts no longer
// than that text does.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Reads decimal or 0x hex with an optional minus, and only if the whole text is used up: "-0x10"
// gives -16, while "12a", "0x" and an empty text give nothing.
std::optional<std::int64_t> whole_number(std::string_view s) {
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  int base = 10;
  // from_chars does not take a 0x prefix, so it is cut off here, after the minus that may stand
  // before it.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return negative ? -v : v;
}

// A literal as kobu-asm writes it, as the value it pushes (strings without their quotes).
struct Literal {
  vm::ValueType type = vm::ValueType::Void;
  // The bits of an integer or a real; 0 for void and for strings, whose characters are in text.
  std::uint32_t payload = 0;
  std::string text;
};

// The spelling decides the type: 5 is an integer, 5.0 and 5e0 are reals.
std::optional<Literal> parse_literal(std::string_view s) {
  s = trimmed(s);
  if (s == "void") return Literal{};
  // Two characters at least, so that a lone quote does not count as both ends. What stands between
  // is taken as it is, without escapes.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return Literal{vm::ValueType::String, 0, std::string(s.substr(1, s.size() - 2))};
  if (const auto n = whole_number(s)) {
    // Refused here instead of being tried as a real: 0xFFFFFFFF is 4294967295 and fails, though -1
    // gives those same 32 bits.
    if (*n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
    return Literal{vm::ValueType::Integer, static_cast<std::uint32_t>(static_cast<std::int32_t>(*n)), {}};
  }
  float f = 0;
  if (s == "inf" || s == "-inf") f = s.front() == '-' ? -INFINITY : INFINITY;
  else if (s == "nan") f = std::bit_cast<float>(0x7FC00000u);
  else {
    const std::string copy(s);
    char* end = nullptr;
    f = std::strtof(copy.c_str(), &end);
    // The point or exponent is required so that a decimal integer too long for whole_number is
    // refused, not rounded to a real.
    if (copy.empty() || *end != '\0' || copy.find_first_of(".eE") == std::string::npos) return std::nullopt;
  }
  return Literal{vm::ValueType::Real, std::bit_cast<std::uint32_t>(f), {}};
}

}  // namespace

// Finds where an element's value handle is kept, or null when the task, the variable or the
// element does not exist. A negative slot means globals only.
std::int32_t* DebugCore::element_slot(const ElementName& name) {
  const vm::ScriptContext* ctx = name.slot >= 0 ? machine_.tasks().at(name.slot) : nullptr;
  if (name.slot >= 0 && !ctx) return nullptr;
  std::int32_t index = ctx ? ctx->locals.lookup(name.id) : -1;
  // A local hides a global of the same id; the globals are asked only when the task has no such
  // local.
  if (index < 0) index = machine_.globals().lookup(name.id);
  vm::Variable* var = index >= 0 ? machine_.variables().find(index) : nullptr;
  if (!var || name.element < 0 || name.element >= static_cast<std::int32_t>(var->slots.size())) return nullptr;
  return &var->slots[static_cast<std::size_t>(name.element)];
}

std::optional<ValueView> DebugCore::element_view(const ElementName& name) {
  const std::int32_t* slot = element_slot(name);
  if (!slot) return std::nullopt;
  return view(*slot);
}

// Returns the reason for a failure, or nothing on success. The slot and the literal are both
// checked before the pool is touched, so a refused write leaves the variable as it was.
std::optional<std::string> DebugCore::set_element(const ElementName& name, const std::string& literal) {
  std::int32_t* slot = element_slot(name);
  if (!slot) return "no such variable or element";
  const std::optional<Literal> value = parse_literal(literal);
  if (!value) return "not a value kobu-asm can write (an integer, a real, \"text\" or void)";
  vm::ValuePool& pool = machine_.pool();
  // Without a box: the debugger asks, not the script.
  const vm::ValueHandle h = pool.allocate();
  if (h == vm::kNoValue) return "the value pool is full";
  pool[h] = {value->type, value->payload};
  if (value->type == vm::ValueType::String) {
    auto bytes = std::make_unique<char[]>(value->text.size() + 1);
    std::memcpy(bytes.get(), value->text.data(), value->text.size());
    bytes[value->text.size()] = '\0';
    // The length counts the closing zero byte: "abc" is kept with length 4.
    pool.string(h).data = std::move(bytes);
    pool.string(h).length = static_cast<std::int32_t>(value->text.size() + 1);
  }
  // The old value is let go only once the new one is complete, as no failure return follows from
  // here.
  pool.release(*slot);
  *slot = h;
  // A watch does not stop for the debugger's own writes.
  for (Watch& w : watches_)
    if (w.name.id == name.id && w.name.element == name.element) w.last = element_view(w.name);
  return std::nullopt;
}

// Turns $name, $12, $name[i] or $name[x][y] into one element that exists at this moment. Names
// need the line map of a script: the task's in the given slot, or the stopped one's when the slot
// is negative. Numbers need no map.
std::optional<DebugCore::ElementName> DebugCore::element_named(std::int32_t slot, const std::string& expression) {
  std::string_view s = trimmed(expression);
  if (!s.starts_with('$')) return std::nullopt;
  s.remove_prefix(1);
  // Without a bracket find gives npos; the size in its place leaves the whole text as the name and
  // the rest empty.
  const std::size_t bracket = std::min(s.find('['), s.size());
  const std::string_view base = trimmed(s.substr(0, bracket));
  std::string_view rest = s.substr(bracket);
  std::optional<std::int32_t> id;
  if (const auto n = whole_number(base); n && *n >= 0 && *n < vm::kMaxVariables) {
    id = static_cast<std::int32_t>(*n);
  } else {
    const vm::ScriptContext* ctx = slot >= 0 ? machine_.tasks().at(slot) : stopped_ctx_;
    if (ctx)
      if (const tools::assembly::LineMap* map = line_map(ctx->script_name.value_or("")))
        for (const auto& v : map->variables)
          if (v.name == base) id = static_cast<std::int32_t>(v.value);
  }
  if (!id) return std::nullopt;
  std::vector<std::int64_t> indexes;
  while (!rest.empty()) {
    const std::size_t close = rest.find(']');
    // The front must be checked before the substr below: after a leading '[' the closing bracket
    // is at 1 or later, so close - 1 cannot wrap.
    if (rest.front() != '[' || close == std::string_view::npos) return std::nullopt;
    const auto n = whole_number(trimmed(rest.substr(1, close - 1)));
    // The upper limit keeps the later cast to 32 bits exact for a single index.
    if (!n || *n < 0 || *n > INT32_MAX) return std::nullopt;
    indexes.push_back(*n);
    rest = trimmed(rest.substr(close + 1));
  }
  ElementName name{slot, *id, 0};
  if (indexes.size() > 2) return std::nullopt;
  if (indexes.empty()) {
    // A whole array is no one element.
    const std::optional<VariableView> v = variable(slot, *id);
    if (v && v->dim1 != 0) return std::nullopt;
  }
  if (!indexes.empty()) {
    std::optional<VariableView> v = variable(slot, *id);
    if (!v) return std::nullopt;
    // One index fits a plain variable too, where [0] names the same element as no index. The range
    // is left to element_slot at the end.
    if (indexes.size() == 1 && v->dim1 >= 0) {
      name.element = static_cast<std::int32_t>(indexes[0]);
    } else if (indexes.size() == 2 && v->dim1 < 0) {
      // A negative dim1 marks two dimensions and holds the width. With dim1 -10 and dim2 5, [3][2]
      // is element 3 + 2 * 10 = 23. Each index is checked alone, since [10][0] would otherwise
      // land on [0][1].
      const std::int64_t w = -static_cast<std::int64_t>(v->dim1);
      // $grid[x][y], as the script's indexes are given.
      if (indexes[0] >= w || indexes[1] >= v->dim2) return std::nullopt;
      name.element = static_cast<std::int32_t>(indexes[0] + indexes[1] * w);
    } else {
      return std::nullopt;
    }
  }
  if (!element_slot(name)) return std::nullopt;
  return name;
}

// Tries an element, then a label of the script, then a literal, so a label wins over a literal
// spelled the same. An expression that fits none of them gives nothing.
std::optional<ValueView> DebugCore::evaluate(std::int32_t slot, const std::string& expression) {
  if (const std::optional<ElementName> name = element_named(slot, expression)) return element_view(*name);
  const std::string_view s = trimmed(expression);
  const vm::ScriptContext* ctx = slot >= 0 ? machine_.tasks().at(slot) : stopped_ctx_;
  if (ctx)
    if (const tools::assembly::LineMap* map = line_map(ctx->script_name.value_or("")))
      for (const auto& l : map->labels)
        if (l.name == s) return ValueView{vm::ValueType::Label, false, "(lab:" + std::to_string(l.value) + ")"};
  const std::optional<Literal> literal = parse_literal(s);
  if (!literal) return std::nullopt;
  switch (literal->type) {
    case vm::ValueType::String: return ValueView{literal->type, false, literal->text};
    case vm::ValueType::Integer: return ValueView{literal->type, false, std::to_string(static_cast<std::int32_t>(literal->payload))};
    case vm::ValueType::Real: {
      // The longest float in %f has a sign, 39 digits, a point and 6 decimals, 47 characters, so
      // 64 are enough.
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(std::bit_cast<float>(literal->payload)));
      return ValueView{literal->type, false, buffer};
    }
    default: return ValueView{vm::ValueType::Void, false, "(void)"};
  }
}

// Replaces the whole set and takes today's values as the baseline. An element that does not exist
// yet is kept with no value, so its appearing later counts as a change.
void DebugCore::set_watches(const std::vector<ElementName>& elements) {
  watches_.clear();
  for (const ElementName& e : elements) watches_.push_back({e, element_view(e)});
}

// Compares views, not handles, so storing an equal value again is no change. The loop goes on
// after the first difference to renew every baseline; otherwise the next call would report an old
// change again.
bool DebugCore::watched_changed() {
  bool changed = false;
  for (Watch& w : watches_) {
    std::optional<ValueView> now = element_view(w.name);
    if (now != w.last) {
      changed = true;
      w.last = std::move(now);
    }
  }
  return changed;
}

}  // namespace kobu::services::debug
