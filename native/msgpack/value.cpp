#include "msgpack/value.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "msgpack/byte_order.hpp"
#include "msgpack/text.hpp"

namespace ov::mp {

Unexpected unexpected(const Value& v) {
  switch (v.kind) {
    case Value::Bool: return Unexpected::boolean(v.b);
    case Value::U8: case Value::U16: case Value::U32: case Value::U64: return Unexpected::unsigned_(v.u);
    case Value::I8: case Value::I16: case Value::I32: case Value::I64:
      return v.i < 0 ? Unexpected::signed_(v.i) : Unexpected::unsigned_(static_cast<std::uint64_t>(v.i));
    case Value::F32: case Value::F64: return Unexpected::float_(v.f);
    case Value::Char: { Unexpected u = Unexpected::of(Unexpected::Char); u.s = v.s; return u; }
    case Value::String: case Value::Str: return Unexpected::str(v.s);
    case Value::ByteBuf: case Value::Bytes: return Unexpected::of(Unexpected::Bytes);
    case Value::None: case Value::Some: return Unexpected::of(Unexpected::Option);
    case Value::Unit: return Unexpected::of(Unexpected::Unit);
    case Value::Newtype: return Unexpected::of(Unexpected::Newtype);
    case Value::Seq: return Unexpected::of(Unexpected::Seq);
    case Value::Map: return Unexpected::of(Unexpected::Map);
  }
  return Unexpected::of(Unexpected::Unit);
}

bool int_as_u64(const Value& v, std::uint64_t& out) {
  if (v.is_unsigned()) { out = v.u; return true; }
  if (v.is_signed() && v.i >= 0) { out = static_cast<std::uint64_t>(v.i); return true; }
  return false;
}

bool int_as_i64(const Value& v, std::int64_t& out) {
  if (v.is_signed()) { out = v.i; return true; }
  if (v.is_unsigned() && v.u <= static_cast<std::uint64_t>(INT64_MAX)) { out = static_cast<std::int64_t>(v.u); return true; }
  return false;
}

bool read_len(Reader& r, std::uint8_t m, std::uint64_t& n, Err& e) {
  if ((m & 0xe0) == 0xa0) { n = m & 0x1f; return true; }
  if ((m & 0xe0) == 0x80) { n = m & 0x0f; return true; }  // fixmap and fixarray
  switch (m) {
    case 0xd9: case 0xc4: return r.be(1, n, e);
    case 0xda: case 0xc5: case 0xdc: case 0xde: return r.be(2, n, e);
    default: return r.be(4, n, e);
  }
}

namespace {

// The bytes that follow the marker of a scalar of fixed size (its payload); -1 for
// every other marker: texts, bytes, containers, extensions and the reserved 0xc1.
// Values that are only passed over (skip_value, the packing probe) are measured
// by it; decoded values are read by decode_scalar.
constexpr std::array<std::int8_t, 256> kFixedPayload = [] {
  std::array<std::int8_t, 256> t{};
  t.fill(-1);
  for (int m = 0x00; m <= 0x7f; ++m) t[m] = 0;  // positive fixint
  for (int m = 0xe0; m <= 0xff; ++m) t[m] = 0;  // negative fixint
  t[0xc0] = t[0xc2] = t[0xc3] = 0;              // nil, false, true
  t[0xca] = 4; t[0xcb] = 8;
  t[0xcc] = 1; t[0xcd] = 2; t[0xce] = 4; t[0xcf] = 8;
  t[0xd0] = 1; t[0xd1] = 2; t[0xd2] = 4; t[0xd3] = 8;
  return t;
}();

// Reads the scalar behind marker `m` into `v`; containers and extensions are left to the caller.
bool decode_scalar(Reader& r, std::uint8_t m, Value& v, Err& e) {
  std::uint64_t x = 0;
  if (m <= 0x7f) { v.kind = Value::U8; v.u = m; return true; }
  if (m >= 0xe0) { v.kind = Value::I8; v.i = static_cast<std::int8_t>(m); return true; }
  if (is_str_marker(m) || is_bin_marker(m)) {
    if (!read_len(r, m, x, e) || !r.payload(x, v.s, e)) return false;
    v.kind = is_bin_marker(m) || !is_utf8(v.s) ? Value::Bytes : Value::Str;
    v.from_str = v.kind == Value::Bytes && is_str_marker(m);
    return true;
  }
  switch (m) {
    case 0xc0: v.kind = Value::Unit; return true;
    case 0xc1: return e.fail(wrong_marker(m));
    case 0xc2: case 0xc3: v.kind = Value::Bool; v.b = m == 0xc3; return true;
    case 0xca:
      if (!r.be(4, x, e)) return false;
      v.kind = Value::F32; v.f = f32_bits_to_double(static_cast<std::uint32_t>(x)); return true;
    case 0xcb:
      if (!r.be(8, x, e)) return false;
      v.kind = Value::F64; v.f = std::bit_cast<double>(x); return true;
    case 0xcc: case 0xcd: case 0xce: case 0xcf:
      if (!r.be(1u << (m - 0xcc), x, e)) return false;
      v.kind = static_cast<Value::Kind>(Value::U8 + (m - 0xcc)); v.u = x; return true;
    case 0xd0: if (!r.be(1, x, e)) return false; v.kind = Value::I8; v.i = static_cast<std::int8_t>(x); return true;
    case 0xd1: if (!r.be(2, x, e)) return false; v.kind = Value::I16; v.i = static_cast<std::int16_t>(x); return true;
    case 0xd2: if (!r.be(4, x, e)) return false; v.kind = Value::I32; v.i = static_cast<std::int32_t>(x); return true;
    case 0xd3: if (!r.be(8, x, e)) return false; v.kind = Value::I64; v.i = static_cast<std::int64_t>(x); return true;
  }
  return e.fail(wrong_marker(m));  // not reached for containers: callers dispatch them first
}

// Passes over the scalar behind marker `m` with the refusals of `decode_scalar`:
// a number's bytes taken as it takes them, a text's or bytes' length and payload.
bool skip_scalar(Reader& r, std::uint8_t m, Err& e) {
  std::uint64_t x = 0;
  if (const int fixed = kFixedPayload[m]; fixed >= 0) return fixed == 0 || r.be(static_cast<unsigned>(fixed), x, e);
  if (is_str_marker(m) || is_bin_marker(m)) {
    std::string_view payload;
    return read_len(r, m, x, e) && r.payload(x, payload, e);
  }
  return e.fail(wrong_marker(m));
}

// Reads an extension's type byte and data: held as a newtype around [type, data]
// (`v` null: only passed over, with the same refusals).
bool decode_ext(Reader& r, std::uint8_t m, Value* v, Err& e) {
  std::uint64_t len = 0, type = 0;
  if (m >= 0xd4 && m <= 0xd8) len = 1u << (m - 0xd4);
  else if (!r.be(1u << (m - 0xc7), len, e)) return false;
  if (!r.be(1, type, e) || !r.enter(e)) return false;
  std::string_view data;
  if (!r.payload(len, data, e)) return false;
  r.leave();
  if (!v) return true;
  v->kind = Value::Newtype;
  v->items.resize(1);
  Value& pair = v->items[0];
  pair.kind = Value::Seq;
  pair.items.resize(2);
  pair.items[0].kind = Value::I8;
  pair.items[0].i = static_cast<std::int8_t>(type);
  pair.items[1].kind = Value::Bytes;
  pair.items[1].s = data;
  return true;
}

constexpr std::size_t kNotFlat = SIZE_MAX;

// The byte length of the `n` elements at the start of `in` when every one is
// flat, a scalar or an empty container (one that the depth budget can still
// enter: `may_enter`); kNotFlat as soon as one is not, or is faulty, which the
// full decode then meets again and reports.
std::size_t flat_length(std::string_view in, std::uint64_t n, bool may_enter) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(in.data());
  const auto* const start = p;
  const auto* const end = p + in.size();
  while (n != 0) {
    if (p == end) return kNotFlat;
    const std::uint8_t m = *p++;
    --n;
    std::size_t len = 0;  // payload bytes after the marker and its length or count
    if (const int fixed = kFixedPayload[m]; fixed >= 0) {
      len = static_cast<std::size_t>(fixed);
      if (static_cast<std::size_t>(end - p) < len) return kNotFlat;
      p += len;
      // Elements in this same form (a list of numbers, usually) are stepped
      // over at a fixed stride, with no look-up between them.
      const std::size_t step = 1 + len;
      while (n != 0 && static_cast<std::size_t>(end - p) >= step && *p == m) {
        p += step;
        --n;
      }
      continue;
    }
    if ((m & 0xe0) == 0xa0) {
      len = m & 0x1f;
    } else {
      unsigned width = 0;  // bytes of the length or count that follows the marker
      bool container = false;
      switch (m) {
        case 0xc4: case 0xd9: width = 1; break;
        case 0xc5: case 0xda: width = 2; break;
        case 0xc6: case 0xdb: width = 4; break;
        case 0x80: case 0x90: container = true; break;
        case 0xdc: case 0xde: width = 2; container = true; break;
        case 0xdd: case 0xdf: width = 4; container = true; break;
        default: return kNotFlat;
      }
      if (static_cast<std::size_t>(end - p) < width) return kNotFlat;
      std::uint64_t count = 0;  // an empty fixmap or fixarray has no count bytes
      if (width == 1) count = *p;
      else if (width == 2) count = load_be16(p);
      else if (width == 4) count = load_be32(p);
      p += width;
      if (container) {
        if (count != 0 || !may_enter) return kNotFlat;
      } else {
        len = static_cast<std::size_t>(count);
      }
    }
    if (static_cast<std::size_t>(end - p) < len) return kNotFlat;
    p += len;
  }
  return static_cast<std::size_t>(p - start);
}

}  // namespace

bool decode_value(Reader& r, Value& v, Err& e) {
  std::uint8_t m = 0;
  if (!r.marker(m, e)) return false;
  const bool map = is_map_marker(m);
  if (!map && !is_array_marker(m)) return is_ext_marker(m) ? decode_ext(r, m, &v, e) : decode_scalar(r, m, v, e);
  std::uint64_t n = 0;
  if (!read_len(r, m, n, e) || !r.enter(e)) return false;
  v.kind = map ? Value::Map : Value::Seq;
  if (!map && n != 0) {  // packed when every element is flat
    const std::size_t len = flat_length(std::string_view(r.here(), r.remaining()), n, r.can_enter());
    if (len != kNotFlat) {
      v.packed = true;
      v.u = n;
      r.payload(len, v.s, e);
      r.leave();
      return true;
    }
  }
  const std::uint64_t slots = map ? 2 * n : n;
  // Reserved whole where the input left can hold the declared count, so a long
  // list is stored without regrowing and copying; the reader caps the grants of
  // nested containers together by the bytes present (Reader::grant).
  const std::size_t granted = r.grant(slots);
  v.items.reserve(granted);
  for (std::uint64_t k = 0; k < slots; ++k) {
    v.items.emplace_back();
    if (!decode_value(r, v.items.back(), e)) return false;
  }
  r.release(granted);
  r.leave();
  return true;
}

bool skip_value(Reader& r, Err& e) {
  std::uint8_t m = 0;
  if (!r.marker(m, e)) return false;
  const bool map = is_map_marker(m);
  if (!map && !is_array_marker(m)) return is_ext_marker(m) ? decode_ext(r, m, nullptr, e) : skip_scalar(r, m, e);
  std::uint64_t n = 0;
  if (!read_len(r, m, n, e) || !r.enter(e)) return false;
  const std::uint64_t slots = map ? 2 * n : n;
  for (std::uint64_t k = 0; k < slots; ++k)
    if (!skip_value(r, e)) return false;
  r.leave();
  return true;
}

void decode_item(Reader& r, Value& v) {
  Err unused;  // the elements were checked when the list was packed
  v.from_str = false;
  v.packed = false;
  v.items.clear();  // a reader may have turned an earlier element into a list of its bytes
  std::uint8_t m = 0;
  r.marker(m, unused);
  if (!is_map_marker(m) && !is_array_marker(m)) {
    decode_scalar(r, m, v, unused);
    return;
  }
  std::uint64_t n = 0;  // an empty container
  read_len(r, m, n, unused);
  v.kind = is_map_marker(m) ? Value::Map : Value::Seq;
}

void unpack(Value& v) {
  if (!v.packed) return;
  std::vector<Value> items(static_cast<std::size_t>(v.u));
  Reader r(v.s);
  for (Value& x : items) decode_item(r, x);
  v.items = std::move(items);
  v.packed = false;
  v.s = {};
  v.u = 0;
}

bool stream_unexpected(Reader& r, std::uint8_t m, Unexpected& u, Err& e, bool utf8_error) {
  if (is_map_marker(m) || is_array_marker(m)) {
    std::uint64_t n = 0;
    if (!read_len(r, m, n, e)) return false;
    u = Unexpected::of(is_map_marker(m) ? Unexpected::Map : Unexpected::Seq);
    return true;
  }
  if (is_ext_marker(m)) {
    std::uint64_t len = 0, type = 0;
    if (m < 0xd4 && !r.be(1u << (m - 0xc7), len, e)) return false;
    if (!r.be(1, type, e) || !r.enter(e)) return false;
    u = Unexpected::of(Unexpected::Newtype);
    return true;
  }
  Value v;
  if (!decode_scalar(r, m, v, e)) return false;
  if (utf8_error && v.kind == Value::Bytes && is_str_marker(m)) return e.fail(invalid_utf8(v.s));
  u = unexpected(v);
  return true;
}

bool read_string(Reader& r, std::string_view& out, Err& e) {
  std::uint8_t m = 0;
  if (!r.marker(m, e)) return false;
  if (is_str_marker(m) || is_bin_marker(m)) {
    std::uint64_t n = 0;
    if (!read_len(r, m, n, e) || !r.payload(n, out, e)) return false;
    if (is_utf8(out)) return true;
    if (is_str_marker(m)) return e.fail(invalid_utf8(out));
    return e.fail(invalid_value(Unexpected::of(Unexpected::Bytes), "a string"));
  }
  Unexpected u;
  if (!stream_unexpected(r, m, u, e, true)) return false;
  return e.fail(invalid_type(u, "a string"));
}

}  // namespace ov::mp
