// The record codec: reads buffered values into canonical trees as the
// declarations say, and writes canonical trees back as MessagePack.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "codec/node.hpp"
#include "codec/schema.hpp"
#include "msgpack/value.hpp"
#include "msgpack/writer.hpp"

namespace ov::codec {

using ov::mp::Value;

// Reads `v` as a value of type `t`. The value's buffers may be moved from.
bool read(const Type& t, Value& v, Node& out, Ctx& c);
bool read_record(const Record& r, Value& v, Node& out, Ctx& c);
bool read_enum(const Enum& en, Value& v, Node& out, Ctx& c);

// A record from the entries of a map (keys and values interleaved).
bool read_record_entries(const Record& r, std::span<Value> kv, Node& out, Ctx& c);

// Fills `slots` (a power of two of them, at least twice as many as variants)
// with an open-addressed hash table of the positions of `variants` by wire name:
// an enumeration's `by_name`.
void index_by_name(std::span<const Variant> variants, std::span<std::uint16_t> slots);

// The variant named by an identifier value: text, bytes, or an index held as
// positive fixint, uint 8 or uint 64 (`any_width`: an unsigned integer of any width).
bool read_variant_id(const Enum& en, const Value& id, std::uint32_t& index, ov::mp::Err& e, bool any_width = false);
// A tag given as a name or as a one-entry map from the name to nil or an empty map.
bool read_unit_tag(const Enum& en, Value& v, std::uint32_t& index, ov::mp::Err& e);
// The body of variant `index` from its content (nullptr: no content was given).
bool read_variant_content(const Enum& en, std::uint32_t index, Value* content, Node& out, Ctx& c);

// The plain text reader: text, or bytes holding valid UTF-8 ("a string").
bool read_text(const Value& v, std::string_view& out, ov::mp::Err& e);

// JSON values.
enum class JsonRules : std::uint8_t {
  Compatible,    // unique keys, finite numbers; a str of invalid UTF-8 is a byte array
                 // (or the UTF-8 error when `c.stream`)
  Plain,         // later duplicate wins, non-finite numbers become null; the first key of a
                 // map must be a str, a later one may also be a bin of valid UTF-8
  PlainTextKeys, // Plain, but every key must be a str
};
bool read_json(Value& v, Node& out, Ctx& c, JsonRules rules);

// Byte order of two texts (unsigned bytes, a prefix first), compared inline eight
// bytes at a time: keys and set elements are short, and a library comparison call
// per pair costs more than the bytes it compares.
inline bool bytes_less(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {  // as big-endian words
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y);
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  return a.size() < b.size();
}

// Orders map entries by key bytes into a Map node; of repeated keys the later wins.
void finish_map(std::vector<std::pair<std::string_view, Node>>& entries, Node& out);

// Bounded intake of untrusted MessagePack as a JSON-compatible value: 1 byte to
// 64 MiB, exactly one value, walked structurally first (depth 64, 1,000,000
// items). Returns false, without a reason, for every refusal.
bool decode_bounded_json(std::string_view input, Node& out, Ctx& c);

// "struct X" or "struct variant E::X".
std::string expecting(const Record& r);

// Writes a canonical tree. Fails only when a count does not fit its header.
void write(ov::mp::Writer& w, const Node& n);

// Makes `out` the bytes `w` wrote (Node::Raw, kept in `c`'s arena), for a value
// written as it was read; a failed write marks the tree unwritable.
void keep_written(ov::mp::Writer& w, Node& out, Ctx& c);

// The default value of a type (a missing field with a default).
void make_default(const Type& t, Node& out);

}  // namespace ov::codec
