// JSON values over buffered MessagePack values, and the bounded intake of
// untrusted MessagePack as a JSON-compatible value.
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>

#include "codec/codec.hpp"
#include "msgpack/intake.hpp"
#include "msgpack/keyed_hash.hpp"
#include "msgpack/text.hpp"

namespace ov::codec {

using namespace ov::mp;

// stable_sort keeps equal keys in input order, so the last of a run is the later entry and the
// earlier ones are skipped. Keys b, a, b with values 1, 2, 3 give a:2, b:3. The key nodes hold the
// entries' views, and kids alternates key and value.
void finish_map(std::vector<std::pair<std::string_view, Node>>& entries, Node& out) {
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return bytes_less(a.first, b.first); });
  out.t = Node::Map;
  out.kids.reserve(entries.size() * 2);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (k + 1 < entries.size() && entries[k + 1].first == entries[k].first) continue;  // later wins
    Node key;
    key.t = Node::Str;
    key.s = entries[k].first;
    out.kids.push_back(std::move(key));
    out.kids.push_back(std::move(entries[k].second));
  }
}

namespace {

// Tracks keys already seen in a map that refuses duplicates. The keys are the
// caller's, so a large map is checked in a table under the keyed hash.
class SeenKeys {
 public:
  // The hashed table is reserved only for maps of more than 16 keys. insert returns false for a
  // key already seen.
  explicit SeenKeys(std::size_t n) { if (n > 16) set_.reserve(n); }
  bool insert(std::string_view k) {
    if (set_.bucket_count()) return set_.insert(k).second;
    if (std::find(small_.begin(), small_.end(), k) != small_.end()) return false;
    small_.push_back(k);
    return true;
  }
 private:
  std::vector<std::string_view> small_;
  std::unordered_set<std::string_view, KeyedTextHash, std::equal_to<>> set_;
};

constexpr std::string_view kJsonExpecting = "a JSON-compatible MessagePack value with unique map keys";

}  // namespace

bool read_json(Value& v, Node& out, Ctx& c, JsonRules rules) {
  const bool strict = rules == JsonRules::Compatible;
  Err& e = c.err;
  // Used as the expected text in type errors.
  const std::string_view expecting = strict ? kJsonExpecting : std::string_view("any valid JSON value");
  switch (v.kind) {
    case Value::Unit: case Value::None: out.t = Node::Nil; return true;
    case Value::Bool: out.t = Node::Bool; out.b = v.b; return true;
    case Value::U8: case Value::U16: case Value::U32: case Value::U64: out.t = Node::UInt; out.u = v.u; return true;
    case Value::I8: case Value::I16: case Value::I32: case Value::I64:
      // A non-negative signed integer becomes UInt, so 5 reads as the same node whether sent as
      // int8 or uint8.
      if (v.i < 0) { out.t = Node::SInt; out.i = v.i; } else { out.t = Node::UInt; out.u = static_cast<std::uint64_t>(v.i); }
      return true;
    case Value::F32: case Value::F64:
      if (!std::isfinite(v.f)) {
        if (strict) return e.fail("non-finite JSON number");
        out.t = Node::Nil;
        return true;
      }
      out.t = Node::F64; out.f = v.f; return true;
    case Value::Char: case Value::String: case Value::Str: out.t = Node::Str; out.s = v.s; return true;
    case Value::ByteBuf: case Value::Bytes:
      // Bytes are never accepted as a JSON value. In strict stream mode, a str that held invalid
      // UTF-8 reports that UTF-8 error instead of the type error.
      if (strict && c.stream && v.from_str) return e.fail(invalid_utf8(v.s));
      return e.fail(invalid_type(Unexpected::of(Unexpected::Bytes), expecting));
    case Value::Newtype: return e.fail(invalid_type(Unexpected::of(Unexpected::Newtype), expecting));
    case Value::Some: return read_json(v.items[0], out, c, rules);
    case Value::Seq: {
      out.t = Node::Arr;
      // Sized before reading, so each item is read straight into its own slot in order.
      out.kids.resize(v.seq_len());
      std::size_t k = 0;
      return for_each_item(v, [&](Value& x) { return read_json(x, out.kids[k++], c, rules); });
    }
    case Value::Map: {
      std::vector<std::pair<std::string_view, Node>> entries;
      entries.reserve(v.map_len());
      SeenKeys seen(strict ? v.map_len() : 0);
      // items alternates keys and values, and k steps over whole pairs.
      for (std::size_t k = 0; k + 1 < v.items.size(); k += 2) {
        std::string_view key;
        if (strict) {
          // A key decoded from an invalid str fails with the UTF-8 error. read_text then accepts
          // text, or bytes holding valid UTF-8.
          if (c.stream && v.items[k].from_str) return e.fail(invalid_utf8(v.items[k].s));
          if (!read_text(v.items[k], key, e)) return false;
        } else if (v.items[k].is_text()) {
          key = v.items[k].s;
        } else if (k == 0 || rules == JsonRules::PlainTextKeys) {
          return e.fail(invalid_type(unexpected(v.items[k]), "a string key"));
        } else if (!read_text(v.items[k], key, e)) {  // a later key may be a bin of valid UTF-8
          return false;
        }
        Node val;
        if (!read_json(v.items[k + 1], val, c, rules)) return false;
        // Duplicates are checked after the value is read, so a value's own error is reported
        // before a duplicate key.
        if (strict && !seen.insert(key)) return e.fail("duplicate MessagePack map key");
        entries.emplace_back(key, std::move(val));
      }
      finish_map(entries, out);
      return true;
    }
  }
  // Reached only for a kind the switch does not list; it returns false without setting an error.
  return false;
}

bool decode_bounded_json(std::string_view input, Node& out, Ctx& c) {
  // 64 << 20 is 67,108,864 bytes. The whole-input walk bounds depth and item count before anything
  // is decoded, and setting c.stream makes read_json report invalid-UTF-8 strings with the UTF-8
  // error.
  constexpr std::size_t kMaxInput = 64u << 20;
  if (input.empty() || input.size() > kMaxInput) return false;
  if (!msgpack_walk_whole({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()})) return false;
  Reader r(input);
  Value v;
  c.stream = true;
  return decode_value(r, v, c.err) && read_json(v, out, c, JsonRules::Compatible);
}

}  // namespace ov::codec
