/*
 * Builds the decode error texts. append_unexpected renders the value a reader got instead of what
 * it wanted, and the invalid-type and invalid-value builders wrap it between a fixed head and ",
 * expected …". The unknown-field and unknown-variant builders share one helper that lists the
 * accepted names. Other builders name a MessagePack marker byte or attach the reason a string
 * failed UTF-8 validation.
 */
#include "msgpack/error.hpp"

#include "msgpack/text.hpp"

namespace ov::mp {

void append_unexpected(std::string& out, const Unexpected& u) {
  switch (u.kind) {
    case Unexpected::Bool: out += u.b ? "boolean `true`" : "boolean `false`"; break;
    case Unexpected::Unsigned: out += "integer `"; out += std::to_string(u.u); out += '`'; break;
    case Unexpected::Signed: out += "integer `"; out += std::to_string(u.i); out += '`'; break;
    case Unexpected::Float: out += "floating point `"; append_float(out, u.f); out += '`'; break;
    // Char and Other text goes in as it is, while Str goes through append_debug_quoted; floats are
    // written by append_float.
    case Unexpected::Char: out += "character `"; out += u.s; out += '`'; break;
    case Unexpected::Str: out += "string "; append_debug_quoted(out, u.s); break;
    // Byte arrays are named without their content.
    case Unexpected::Bytes: out += "byte array"; break;
    case Unexpected::Unit: out += "unit value"; break;
    case Unexpected::Option: out += "Option value"; break;
    case Unexpected::Newtype: out += "newtype struct"; break;
    case Unexpected::Seq: out += "sequence"; break;
    case Unexpected::Map: out += "map"; break;
    case Unexpected::Enum: out += "enum"; break;
    case Unexpected::UnitVariant: out += "unit variant"; break;
    case Unexpected::NewtypeVariant: out += "newtype variant"; break;
    case Unexpected::TupleVariant: out += "tuple variant"; break;
    case Unexpected::StructVariant: out += "struct variant"; break;
    case Unexpected::Other: out += u.s; break;
  }
}

std::string describe(const Unexpected& u) {
  std::string s;
  append_unexpected(s, u);
  return s;
}

// Only the head differs between invalid_type and invalid_value. For example,
// invalid_type(Unexpected::boolean(true), "a string") gives "invalid type: boolean `true`,
// expected a string".
static std::string found_expected(std::string_view head, const Unexpected& u, std::string_view expected) {
  std::string s(head);
  append_unexpected(s, u);
  s += ", expected ";
  s += expected;
  return s;
}

std::string invalid_type(const Unexpected& u, std::string_view expected) {
  return found_expected("invalid type: ", u, expected);
}

std::string invalid_value(const Unexpected& u, std::string_view expected) {
  return found_expected("invalid value: ", u, expected);
}

std::string invalid_length(std::uint64_t n, std::string_view expected) {
  std::string s = "invalid length ";
  s += std::to_string(n);
  s += ", expected ";
  s += expected;
  return s;
}

std::string missing_field(std::string_view name) {
  std::string s = "missing field `";
  s += name;
  s += '`';
  return s;
}

std::string duplicate_field(std::string_view name) {
  std::string s = "duplicate field `";
  s += name;
  s += '`';
  return s;
}

void append_name_list(std::string& out, std::span<const std::string_view> names) {
  // This only estimates the size for reserve: 7 covers "one of " and 4 per name covers two
  // backticks and ", ".
  std::size_t total = out.size() + 7;
  for (std::string_view n : names) total += n.size() + 4;
  out.reserve(total);
  // Two names are joined by "or" without "one of". One name is written alone in backticks. An
  // empty list adds nothing, and unknown_name never passes one.
  if (names.size() == 2) {
    out += '`'; out += names[0]; out += "` or `"; out += names[1]; out += '`';
    return;
  }
  if (names.size() > 2) out += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += '`'; out += names[i]; out += '`';
  }
}

static std::string unknown_name(std::string_view what, std::string_view key,
                                std::span<const std::string_view> names, std::string_view none) {
  std::string s = "unknown ";
  s += what;
  s += " `";
  s += key;
  s += '`';
  // With names {"a","b","c"} and key "x" the field text is "unknown field `x`, expected one of
  // `a`, `b`, `c`"; with no names it ends in the fixed sentence passed as none.
  if (names.empty()) {
    s += none;
  } else {
    s += ", expected ";
    append_name_list(s, names);
  }
  return s;
}

std::string unknown_field(std::string_view key, std::span<const std::string_view> names) {
  return unknown_name("field", key, names, ", there are no fields");
}

std::string unknown_variant(std::string_view key, std::span<const std::string_view> names) {
  return unknown_name("variant", key, names, ", there are no variants");
}

std::string elements_in(std::uint64_t n, std::string_view what) {
  std::string s = std::to_string(n);
  // Only exactly 1 takes the singular, so 0 reads "0 elements in …".
  s += n == 1 ? " element in " : " elements in ";
  s += what;
  return s;
}

std::string with_elements(std::string_view text, std::uint64_t n) {
  std::string s(text);
  s += " with ";
  s += std::to_string(n);
  s += n == 1 ? " element" : " elements";
  return s;
}

std::string marker_name(std::uint8_t m) {
  auto with = [](const char* name, long v) {
    std::string s = name;
    s += '(';
    s += std::to_string(v);
    s += ')';
    return s;
  };
  // The ranges are tested in this order, so each later test may assume the earlier ranges are
  // gone: 0x93 becomes FixArray(3) and 0xa5 becomes FixStr(5).
  if (m <= 0x7f) return with("FixPos", m);
  // The signed cast prints the fixint's negative value: 0xff becomes FixNeg(-1).
  if (m >= 0xe0) return with("FixNeg", static_cast<std::int8_t>(m));
  if (m <= 0x8f) return with("FixMap", m & 0x0f);
  if (m <= 0x9f) return with("FixArray", m & 0x0f);
  if (m <= 0xbf) return with("FixStr", m & 0x1f);
  static constexpr const char* kNames[] = {
      "Null", "Reserved", "False", "True", "Bin8", "Bin16", "Bin32", "Ext8", "Ext16", "Ext32",
      "F32", "F64", "U8", "U16", "U32", "U64", "I8", "I16", "I32", "I64", "FixExt1", "FixExt2",
      "FixExt4", "FixExt8", "FixExt16", "Str8", "Str16", "Str32", "Array16", "Array32", "Map16", "Map32"};
  // Only 0xc0 to 0xdf are left here, and the 32 names cover exactly that span: 0xc1 gives
  // "Reserved".
  return kNames[m - 0xc0];
}

std::string wrong_marker(std::uint8_t m) {
  std::string s = "wrong msgpack marker ";
  s += marker_name(m);
  return s;
}

std::string invalid_utf8(std::string_view bytes) {
  std::string s = "string found to be invalid utf8: ";
  // If the bytes are in fact valid, validate_utf8 reports nothing and only the fixed prefix is
  // returned.
  if (auto e = validate_utf8(bytes)) s += utf8_error_text(*e);
  return s;
}

}  // namespace ov::mp
