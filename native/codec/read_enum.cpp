// Reading enumerations in their three representations: external, internal, adjacent.
#include <algorithm>
#include <cstring>

#include "codec/codec.hpp"
#include "codec/read_support.hpp"
#include "msgpack/text.hpp"

namespace ov::codec {

using namespace ov::mp;
using namespace detail;

// ---- enumerations ----

namespace {

std::vector<std::string_view> variant_names(const Enum& en) {
  std::vector<std::string_view> names;
  for (const Variant& x : en.variants) names.push_back(x.wire);
  return names;
}

std::string enum_expecting(const Enum& en) {
  std::string s = en.repr == Repr::Internal ? "internally tagged enum " : "adjacently tagged enum ";
  s += en.name;
  return s;
}

std::string unit_expecting(const Enum& en, std::uint32_t idx) {
  return "unit variant " + std::string(en.name) + "::" + std::string(en.variants[idx].type_name());
}

// What remains of an internally tagged value after its tag: a map's other
// entries, or a sequence's later elements.
struct Rest {
  bool is_map = true;
  std::vector<Value> items;
};

bool read_internal_body(const Enum& en, std::uint32_t idx, Rest& rest, Node& out, Ctx& c);

bool read_rest_as(const Type& t, Rest& rest, Node& out, Ctx& c) {
  Value v;
  v.kind = rest.is_map ? Value::Map : Value::Seq;
  v.items = std::move(rest.items);
  return read(t, v, out, c);
}

// Makes `out` the value of variant `idx` of `en` (its payload, if any, follows).
const Variant& start_variant(const Enum& en, std::uint32_t idx, Node& out) {
  out.t = Node::Var;
  out.enm = &en;
  out.variant = idx;
  return en.variants[idx];
}

bool read_internal_body(const Enum& en, std::uint32_t idx, Rest& rest, Node& out, Ctx& c) {
  const Variant& var = start_variant(en, idx, out);
  switch (var.form) {
    case Form::Unit:
      // Remaining map entries are ignored; a sequence must be empty.
      if (!rest.is_map && !rest.items.empty()) return c.err.fail(leftover_elements(rest.items.size(), 0, c));
      return true;
    case Form::Struct: {
      out.kids.resize(1);
      Value v;
      v.kind = rest.is_map ? Value::Map : Value::Seq;
      v.items = std::move(rest.items);
      return read_record(*var.rec, v, out.kids[0], c);
    }
    case Form::Newtype:
      out.kids.resize(1);
      return read_rest_as(*var.payload, rest, out.kids[0], c);
  }
  return false;  // every form is handled above
}

bool read_internal(const Enum& en, Value& v, Node& out, Ctx& c) {
  Rest rest;
  std::uint32_t idx = 0;
  stream_bytes_as_list(v, SIZE_MAX, c);
  if (v.kind == Value::Map) {
    // The tag's value names the variant as soon as it arrives; the other
    // entries are kept for the variant's body.
    bool have_tag = false;
    rest.items.reserve(v.items.size());
    for (std::size_t k = 0; k + 1 < v.items.size(); k += 2) {
      Value& key = v.items[k];
      if ((key.is_text() || key.is_bytes()) && key.s == en.tag) {
        if (have_tag) return c.err.fail(duplicate_field(en.tag));
        if (!read_variant_id(en, v.items[k + 1], idx, c.err, c.stream)) return false;
        have_tag = true;
        continue;
      }
      rest.items.push_back(std::move(key));
      rest.items.push_back(std::move(v.items[k + 1]));
    }
    if (!have_tag) return c.err.fail(missing_field(en.tag));
  } else if (v.kind == Value::Seq) {
    unpack(v);
    // No first element: the tag is missing, as in a map without the tag key.
    if (v.items.empty()) return c.err.fail(missing_field(en.tag));
    if (!read_variant_id(en, v.items[0], idx, c.err, c.stream)) return false;
    rest.is_map = false;
    for (std::size_t k = 1; k < v.items.size(); ++k) rest.items.push_back(std::move(v.items[k]));
  } else {
    return c.err.fail(invalid_type(unexpected(v), enum_expecting(en)));
  }
  return read_internal_body(en, idx, rest, out, c);
}

bool read_external(const Enum& en, Value& v, Node& out, Ctx& c) {
  Value* id = nullptr;
  Value* payload = nullptr;
  if (v.is_text() || ((en.flags & kEnumTagIdentifier) && index_key(v, c))) {
    id = &v;  // a name, or (where the enumeration allows it) a bare variant index
  } else if (v.kind == Value::Map) {
    if (v.items.size() != 2) return c.err.fail(invalid_value(Unexpected::of(Unexpected::Map), "map with a single key"));
    id = &v.items[0];
    payload = &v.items[1];
  } else {
    return c.err.fail(invalid_type(unexpected(v), "string or map"));
  }
  std::uint32_t idx = 0;
  if (!read_variant_id(en, *id, idx, c.err, c.stream)) return false;
  const Variant& var = start_variant(en, idx, out);
  switch (var.form) {
    case Form::Unit:
      if (payload && !payload->is_nil() && !(payload->kind == Value::Map && payload->items.empty()))
        return c.err.fail(invalid_type(unexpected(*payload), "unit"));
      return true;
    case Form::Newtype:
      if (!payload) return c.err.fail(invalid_type(Unexpected::of(Unexpected::UnitVariant), "newtype variant"));
      out.kids.resize(1);
      return read(*var.payload, *payload, out.kids[0], c);
    case Form::Struct:
      if (!payload) return c.err.fail(invalid_type(Unexpected::of(Unexpected::UnitVariant), "struct variant"));
      if (payload->kind != Value::Map && payload->kind != Value::Seq)
        return c.err.fail(invalid_type(unexpected(*payload), "struct variant"));
      out.kids.resize(1);
      return read_record(*var.rec, *payload, out.kids[0], c);
  }
  return false;  // every form is handled above
}

// The expecting text of an adjacently tagged map's keys, built on the error path only.
std::string adjacent_keys_expecting(const Enum& en) {
  std::string s = "\"";
  s += en.tag;
  s += (en.flags & kEnumDenyUnknownKeys) ? "\" or \"" : "\", \"";
  s += en.content;
  s += (en.flags & kEnumDenyUnknownKeys) ? "\"" : "\", or other ignored fields";
  return s;
}

// Keys of an adjacently tagged map: 0 = tag, 1 = content, 2 = other (ignored).
bool adjacent_key(const Enum& en, const Value& key, int& which, const Ctx& c, Err& e) {
  const bool deny = en.flags & kEnumDenyUnknownKeys;
  if (key.is_text() || key.is_bytes()) {
    if (key.s == en.tag) { which = 0; return true; }
    if (key.s == en.content) { which = 1; return true; }
    which = 2;
    if (!deny) return true;
    const Unexpected found = key.is_text() ? Unexpected::str(key.s) : Unexpected::of(Unexpected::Bytes);
    return e.fail(invalid_value(found, adjacent_keys_expecting(en)));
  }
  if (index_key(key, c)) {
    if (key.u <= 1) { which = static_cast<int>(key.u); return true; }
    which = 2;
    if (!deny) return true;
    return e.fail(invalid_value(Unexpected::unsigned_(key.u), adjacent_keys_expecting(en)));
  }
  return e.fail(invalid_type(unexpected(key), adjacent_keys_expecting(en)));
}

// The tag of an adjacently tagged value: a variant identifier, or (for the
// request operation) also a one-entry map from the name to nil or an empty map.
bool read_adjacent_tag(const Enum& en, Value& tag, std::uint32_t& idx, Ctx& c) {
  if (en.flags & kEnumTagIdentifier) return read_variant_id(en, tag, idx, c.err, c.stream);
  return read_unit_tag(en, tag, idx, c.err);
}

// A content that arrived before its tag was buffered by the stream reader, so
// it is read by the buffered rules.
bool read_buffered_content(const Enum& en, std::uint32_t idx, Value* content, Node& out, Ctx& c) {
  const bool stream = c.stream;
  c.stream = false;
  const bool ok = read_variant_content(en, idx, content, out, c);
  c.stream = stream;
  return ok;
}

bool read_adjacent(const Enum& en, Value& v, Node& out, Ctx& c) {
  Err& e = c.err;
  std::uint32_t idx = 0;
  stream_bytes_as_list(v, 2, c);
  if (v.kind == Value::Seq) {
    unpack(v);
    const std::string exp = enum_expecting(en);
    if (v.items.empty()) return e.fail(invalid_length(0, exp));
    if (!read_variant_id(en, v.items[0], idx, e, c.stream)) return false;
    if (v.items.size() < 2) return e.fail(invalid_length(1, exp));
    if (!read_variant_content(en, idx, &v.items[1], out, c)) return false;
    if (v.items.size() > 2) return e.fail(leftover_elements(v.items.size(), 2, c));
    return true;
  }
  if (v.kind != Value::Map) return e.fail(invalid_type(unexpected(v), enum_expecting(en)));
  // Walk the recognised keys in order: tag and content, each at most once.
  Value* content = nullptr;
  bool have_tag = false, done = false;
  for (std::size_t k = 0; k + 1 < v.items.size(); k += 2) {
    int which = 0;
    if (!adjacent_key(en, v.items[k], which, c, e)) return false;
    if (which == 2) continue;
    if (done) return e.fail(duplicate_field(which == 0 ? en.tag : en.content));
    if (which == 0) {
      if (have_tag) return e.fail(duplicate_field(en.tag));
      if (!read_adjacent_tag(en, v.items[k + 1], idx, c)) return false;
      have_tag = true;
      if (content) {
        if (!read_buffered_content(en, idx, content, out, c)) return false;
        done = true;
      }
    } else {
      if (content) return e.fail(duplicate_field(en.content));
      content = &v.items[k + 1];
      if (have_tag) {
        if (!read_variant_content(en, idx, content, out, c)) return false;
        done = true;
      }
    }
  }
  if (done) return true;
  if (!have_tag) return e.fail(missing_field(en.tag));
  return read_variant_content(en, idx, nullptr, out, c);  // tag without content
}

constexpr std::uint16_t kFreeSlot = 0xffff;

// A hash of a name from its length and its first and last eight bytes, which
// tell the variants of an enumeration apart well enough for a table at most
// half full. The table holds the system's own names, fixed at build time, so no
// caller can lengthen its probes: a name the caller picks ends at the first
// free slot, and the keyed hash (made for tables of the caller's texts) would
// only cost more.
std::size_t name_hash(std::string_view s) {
  std::uint64_t head = 0, tail = 0;
  std::memcpy(&head, s.data(), std::min<std::size_t>(s.size(), 8));
  if (s.size() > 8) std::memcpy(&tail, s.data() + s.size() - 8, 8);
  const std::uint64_t h = (head * 0x9e3779b97f4a7c15ull) ^ (tail * 0xc2b2ae3d27d4eb4full) ^ s.size();
  return static_cast<std::size_t>(h ^ (h >> 32));
}

// The position of the variant whose wire name is `name`, or -1.
std::int64_t find_variant(const Enum& en, std::string_view name) {
  if (!en.by_name.empty()) {
    const std::size_t mask = en.by_name.size() - 1;
    for (std::size_t i = name_hash(name) & mask; en.by_name[i] != kFreeSlot; i = (i + 1) & mask)
      if (en.variants[en.by_name[i]].wire == name) return en.by_name[i];
    return -1;
  }
  for (std::size_t k = 0; k < en.variants.size(); ++k)
    if (en.variants[k].wire == name) return static_cast<std::int64_t>(k);
  return -1;
}

}  // namespace

void index_by_name(std::span<const Variant> variants, std::span<std::uint16_t> slots) {
  const std::size_t mask = slots.size() - 1;
  std::fill(slots.begin(), slots.end(), kFreeSlot);
  for (std::size_t k = 0; k < variants.size(); ++k) {
    std::size_t i = name_hash(variants[k].wire) & mask;
    while (slots[i] != kFreeSlot) i = (i + 1) & mask;
    slots[i] = static_cast<std::uint16_t>(k);
  }
}

bool read_variant_id(const Enum& en, const Value& id, std::uint32_t& index, Err& e, bool any_width) {
  const std::size_t n = en.variants.size();
  if (id.is_text() || id.is_bytes()) {
    if (const std::int64_t k = find_variant(en, id.s); k >= 0) {
      index = static_cast<std::uint32_t>(k);
      return true;
    }
    const std::string shown = id.is_text() ? std::string(id.s) : lossy_utf8(id.s);
    return e.fail(unknown_variant(shown, variant_names(en)));
  }
  if (index_form(id) || (any_width && id.is_unsigned())) {
    if (id.u < n) { index = static_cast<std::uint32_t>(id.u); return true; }
    return e.fail(invalid_value(Unexpected::unsigned_(id.u), with_number("variant index 0 <= i < ", n)));
  }
  return e.fail(invalid_type(unexpected(id), "variant identifier"));
}

bool read_unit_tag(const Enum& en, Value& v, std::uint32_t& index, Err& e) {
  if (v.is_text()) return read_variant_id(en, v, index, e);
  if (v.kind != Value::Map) return e.fail(invalid_type(unexpected(v), "string or map"));
  if (v.items.size() != 2) return e.fail(invalid_value(Unexpected::of(Unexpected::Map), "map with a single key"));
  if (!read_variant_id(en, v.items[0], index, e)) return false;
  const Value& payload = v.items[1];
  if (!payload.is_nil() && !(payload.kind == Value::Map && payload.items.empty()))
    return e.fail(invalid_type(unexpected(payload), "unit"));
  return true;
}

bool read_variant_content(const Enum& en, std::uint32_t idx, Value* content, Node& out, Ctx& c) {
  const Variant& var = start_variant(en, idx, out);
  switch (var.form) {
    case Form::Unit:
      if (content && !content->is_nil()) return c.err.fail(invalid_type(unexpected(*content), unit_expecting(en, idx)));
      return true;
    case Form::Newtype:
    case Form::Struct:
      if (!content) return c.err.fail(missing_field(en.content));
      out.kids.resize(1);
      if (var.form == Form::Newtype) return read(*var.payload, *content, out.kids[0], c);
      return read_record(*var.rec, *content, out.kids[0], c);
  }
  return false;  // every form is handled above
}

bool read_enum(const Enum& en, Value& v, Node& out, Ctx& c) {
  switch (en.repr) {
    case Repr::External: return read_external(en, v, out, c);
    case Repr::Internal: return read_internal(en, v, out, c);
    case Repr::Adjacent: return read_adjacent(en, v, out, c);
  }
  return false;
}

}  // namespace ov::codec
