// The request frame: one MessagePack map holding the envelope fields `id`,
// `graph`, `auth_token` and `agent_id`, and the operation under `method` and
// `params`. The envelope is read straight from the stream and dropped; every
// other entry is buffered until the operation is known.
#include <array>
#include <vector>

#include "msgpack/reader.hpp"
#include "msgpack/text.hpp"
#include "msgpack/value.hpp"
#include "protocol/method.hpp"

namespace ov::protocol {

using namespace ov::mp;

namespace {

constexpr std::array<std::string_view, 4> kEnvelope = {"id", "graph", "auth_token", "agent_id"};

// `id`: any integer form holding a value that fits u64.
bool read_id(Reader& r, Err& e) {
  std::uint8_t m = 0;
  if (!r.marker(m, e)) return false;
  const bool number = m <= 0x7f || m >= 0xe0 || (m >= 0xca && m <= 0xd3);
  if (!number && m != 0xc0 && m != 0xc2 && m != 0xc3) return e.fail(wrong_marker(m));
  r.put_back(m);
  Value v;
  if (!decode_value(r, v, e)) return false;
  std::uint64_t id = 0;
  if (v.is_int() && !int_as_u64(v, id)) return e.fail(invalid_value(unexpected(v), "u64"));
  if (!v.is_int()) return e.fail(invalid_type(unexpected(v), "u64"));
  return true;
}

struct Pending {
  Value key;
  Value value;
  bool taken = false;
};

// A key that may claim `method` or `params`: text, or bytes holding valid UTF-8.
int recognised(const Value& key) {
  if (!key.is_text() && !(key.is_bytes() && is_utf8(key.s))) return -1;
  if (key.s == "method") return 0;
  if (key.s == "params") return 1;
  return -1;
}

// The next pending entry named `method` or `params`, taken out of the list.
int next_recognised(std::vector<Pending>& pending, std::size_t& pos, Value*& value) {
  for (; pos < pending.size(); ++pos) {
    const int which = recognised(pending[pos].key);
    if (which < 0) continue;
    pending[pos].taken = true;
    value = &pending[pos].value;
    ++pos;
    return which;
  }
  return -1;
}

bool read_operation(std::vector<Pending>& pending, codec::Node& method, codec::Ctx& c) {
  Err& e = c.err;
  std::size_t pos = 0;
  Value* first = nullptr;
  Value* second = nullptr;
  const int a = next_recognised(pending, pos, first);
  if (a < 0) return e.fail(missing_field("method"));
  Value* tag = first;
  Value* params = nullptr;
  std::uint32_t index = 0;
  if (a == 0) {
    if (!codec::read_unit_tag(kMethod, *tag, index, e)) return false;
    const int b = next_recognised(pending, pos, second);
    if (b < 0) return codec::read_variant_content(kMethod, index, nullptr, method, c);
    if (b == 0) return e.fail(duplicate_field("method"));
    params = second;
  } else {
    params = first;
    const int b = next_recognised(pending, pos, second);
    if (b < 0) return e.fail(missing_field("method"));
    if (b == 1) return e.fail(duplicate_field("params"));
    if (!codec::read_unit_tag(kMethod, *second, index, e)) return false;
  }
  if (!codec::read_variant_content(kMethod, index, params, method, c)) return false;
  Value* extra = nullptr;
  const int d = next_recognised(pending, pos, extra);
  if (d >= 0) return e.fail(duplicate_field(d == 0 ? "method" : "params"));
  return true;
}

bool read_frame(std::string_view frame, codec::Node& method, codec::Ctx& c) {
  Err& e = c.err;
  Reader r(frame);
  std::uint8_t m = 0;
  if (!r.marker(m, e)) return false;
  if (!is_map_marker(m)) {
    if (m == 0xc1) return e.fail(wrong_marker(m));
    Unexpected u;
    if (!stream_unexpected(r, m, u, e, true)) return false;
    return e.fail(invalid_type(u, "struct Request"));
  }
  std::uint64_t n = 0;
  if (!read_len(r, m, n, e) || !r.enter(e)) return false;
  std::array<bool, 4> seen{};
  std::vector<Pending> pending;
  pending.reserve(2);  // a frame names `method`, and `params` if the operation has any
  int operation_entries = 0;  // entries named `method` or `params` so far
  for (std::uint64_t k = 0; k < n; ++k) {
    if (!r.marker(m, e)) return false;
    if (is_map_marker(m) || is_array_marker(m) || is_ext_marker(m)) {
      Unexpected u;
      if (!stream_unexpected(r, m, u, e, false)) return false;
      return e.fail(invalid_type(u, "field identifier"));
    }
    r.put_back(m);
    Value key;
    if (!decode_value(r, key, e)) return false;
    int field = -1;
    if (key.is_text() || key.is_bytes())
      for (int f = 0; f < 4; ++f)
        if (key.s == kEnvelope[f]) field = f;
    if (field < 0) {
      // Only the first two entries naming the operation are ever read; any
      // other value is refused with its key or ignored, so it is only checked.
      const bool kept = recognised(key) >= 0 && operation_entries++ < 2;
      Pending& p = pending.emplace_back();
      p.key = std::move(key);
      if (!(kept ? decode_value(r, p.value, e) : skip_value(r, e))) return false;
      continue;
    }
    if (seen[field]) return e.fail(duplicate_field(kEnvelope[field]));
    seen[field] = true;
    std::string_view text;
    if (field == 0) {
      if (!read_id(r, e)) return false;
    } else if (field == 3) {
      if (!r.marker(m, e)) return false;
      if (m != 0xc0) {
        r.put_back(m);
        if (!read_string(r, text, e)) return false;
      }
    } else if (!read_string(r, text, e)) {
      return false;
    }
  }
  r.leave();
  for (int f = 0; f < 4; ++f)
    if (!seen[f]) return e.fail(missing_field(kEnvelope[f]));
  if (!read_operation(pending, method, c)) return false;
  for (const Pending& p : pending) {
    if (p.taken) continue;
    if (p.key.is_text() || (p.key.is_bytes() && is_utf8(p.key.s)))
      return e.fail("unknown field `" + std::string(p.key.s) + "`");
    return e.fail("unexpected map key");
  }
  return true;
}

}  // namespace

std::string encode_method(const codec::Node& method, std::size_t expected_size) {
  Writer w;
  w.out.reserve(expected_size);  // one allocation where the size is about known, not a doubling series
  codec::write(w, method);
  if (w.failed) return {};
  return std::move(w.out);
}

bool canonical_request_body(std::string_view frame, std::string& out, std::string& error) {
  codec::Ctx c;
  c.write_through = true;  // the tree is only written out
  codec::Node method;
  if (!read_frame(frame, method, c)) {
    error = "request frame does not decode as a typed Request: " + c.err.text;
    return false;
  }
  out = c.unwritable ? std::string() : encode_method(method, frame.size());  // the canonical body is about the frame's size
  if (out.empty()) {
    error = "typed Method re-serialization failed";
    return false;
  }
  return true;
}

}  // namespace ov::protocol
