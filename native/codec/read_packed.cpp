// Lists read straight from their packed bytes: a tight loop per element kind,
// with no buffered value, no node and no kind dispatch per element.
//
// Each loop takes exactly the elements that the general reader takes, and gives
// the same output; at the first element it does not take it returns false, and
// the caller reads the list by the general path, which refuses that element with
// its usual text. So these loops decide nothing the general path does not.
#include <bit>

#include "codec/read_support.hpp"
#include "msgpack/byte_order.hpp"
#include "msgpack/text.hpp"
#include "msgpack/writer.hpp"

namespace ov::codec::detail {

using ov::mp::Value;

namespace {

using Byte = std::uint8_t;

// How a number arrived: what the buffered value would hold it as.
enum class Num : std::uint8_t { Unsigned, Signed, Single, Double, Other };

std::uint64_t widen(std::int64_t i) { return static_cast<std::uint64_t>(i); }

// The number whose marker `m` was just read, its payload at `p` (advanced past
// it). `x` is the unsigned value, the bits of the signed value, or the float's
// bits. The elements were checked when the list was packed: the bytes are there.
inline Num number_at(Byte m, const Byte*& p, std::uint64_t& x) {
  if (m <= 0x7f) { x = m; return Num::Unsigned; }
  if (m >= 0xe0) { x = widen(static_cast<std::int8_t>(m)); return Num::Signed; }
  switch (m) {
    case 0xcc: x = p[0]; p += 1; return Num::Unsigned;
    case 0xcd: x = mp::load_be16(p); p += 2; return Num::Unsigned;
    case 0xce: x = mp::load_be32(p); p += 4; return Num::Unsigned;
    case 0xcf: x = mp::load_be64(p); p += 8; return Num::Unsigned;
    case 0xd0: x = widen(static_cast<std::int8_t>(p[0])); p += 1; return Num::Signed;
    case 0xd1: x = widen(static_cast<std::int16_t>(mp::load_be16(p))); p += 2; return Num::Signed;
    case 0xd2: x = widen(static_cast<std::int32_t>(mp::load_be32(p))); p += 4; return Num::Signed;
    case 0xd3: x = mp::load_be64(p); p += 8; return Num::Signed;
    case 0xca: x = mp::load_be32(p); p += 4; return Num::Single;
    case 0xcb: x = mp::load_be64(p); p += 8; return Num::Double;
    default: return Num::Other;
  }
}

// Whether every element is the marker `m` followed by `width` bytes.
bool all_of_form(const Value& list, Byte m, std::size_t width) {
  if (list.s.size() != list.u * (1 + width)) return false;
  const auto* p = reinterpret_cast<const Byte*>(list.s.data());
  for (std::uint64_t k = 0; k < list.u; ++k, p += 1 + width)
    if (*p != m) return false;
  return true;
}

// Whether every element is a positive fixint: canonical for every integer width.
bool all_fixint(const Value& list) {
  if (list.s.size() != list.u) return false;
  Byte any = 0;
  for (const char b : list.s) any |= static_cast<Byte>(b);
  return any <= 0x7f;
}

// Writes each element of a packed list through `element(p, q)`, which reads
// the element at `p` (advancing it), stores its canonical form at `q` and
// returns the end of it, or nullptr for an element it does not take. Elements
// gather in a block on the stack, appended whole.
template <class Element>
bool number_loop(const Value& list, mp::Writer& w, Element element) {
  char block[4096];
  char* q = block;
  const auto* p = reinterpret_cast<const Byte*>(list.s.data());
  for (std::uint64_t k = 0; k < list.u; ++k) {
    if (q > block + sizeof block - 9) {
      w.raw({block, static_cast<std::size_t>(q - block)});
      q = block;
    }
    q = element(p, q);
    if (!q) return false;
  }
  w.raw({block, static_cast<std::size_t>(q - block)});
  return true;
}

// The same for elements of any number form, each passed as
// `put(q, kind, x)` (see number_at).
template <class Put>
bool any_form_loop(const Value& list, mp::Writer& w, Put put) {
  return number_loop(list, w, [put](const Byte*& p, char* q) -> char* {
    std::uint64_t x = 0;
    const Byte m = *p++;
    const Num kind = number_at(m, p, x);
    return put(q, kind, x);
  });
}

bool unsigned_run(const Value& list, std::uint64_t max, mp::Writer& w) {
  return any_form_loop(list, w, [max](char* q, Num kind, std::uint64_t x) -> char* {
    const bool taken = kind == Num::Unsigned || (kind == Num::Signed && static_cast<std::int64_t>(x) >= 0);
    return taken && x <= max ? mp::put_uint(q, x) : nullptr;
  });
}

bool signed_run(const Value& list, std::int64_t min, std::int64_t max, mp::Writer& w) {
  return any_form_loop(list, w, [min, max](char* q, Num kind, std::uint64_t x) -> char* {
    const auto i = static_cast<std::int64_t>(x);
    const bool taken = kind == Num::Signed || (kind == Num::Unsigned && i >= 0);
    return taken && i >= min && i <= max ? mp::put_sint(q, i) : nullptr;
  });
}

// Any number, to the nearest 32-bit float: an integer straight to it, a 64-bit
// float narrowed (double_to_f32_bits), a 32-bit float kept bit for bit.
bool single_run(const Value& list, mp::Writer& w) {
  if (all_of_form(list, 0xcb, 8))  // 64-bit floats throughout: narrowed with no dispatch
    return number_loop(list, w, [](const Byte*& p, char* q) {
      const std::uint64_t bits = mp::load_be64(p + 1);
      p += 9;
      return mp::put_f32_bits(q, mp::double_to_f32_bits(std::bit_cast<double>(bits)));
    });
  return any_form_loop(list, w, [](char* q, Num kind, std::uint64_t x) -> char* {
    switch (kind) {
      case Num::Unsigned: return mp::put_f32_bits(q, std::bit_cast<std::uint32_t>(static_cast<float>(x)));
      case Num::Signed: return mp::put_f32_bits(q, std::bit_cast<std::uint32_t>(static_cast<float>(static_cast<std::int64_t>(x))));
      case Num::Single: return mp::put_f32_bits(q, static_cast<std::uint32_t>(x));
      case Num::Double: return mp::put_f32_bits(q, mp::double_to_f32_bits(std::bit_cast<double>(x)));
      default: return nullptr;
    }
  });
}

// Any number, to a 64-bit float: a 32-bit float widened exactly (its NaN bits kept).
bool double_run(const Value& list, mp::Writer& w) {
  return any_form_loop(list, w, [](char* q, Num kind, std::uint64_t x) -> char* {
    switch (kind) {
      case Num::Unsigned: return mp::put_f64_bits(q, std::bit_cast<std::uint64_t>(static_cast<double>(x)));
      case Num::Signed: return mp::put_f64_bits(q, std::bit_cast<std::uint64_t>(static_cast<double>(static_cast<std::int64_t>(x))));
      case Num::Single: return mp::put_f64_bits(q, std::bit_cast<std::uint64_t>(mp::f32_bits_to_double(static_cast<std::uint32_t>(x))));
      case Num::Double: return mp::put_f64_bits(q, x);
      default: return nullptr;
    }
  });
}

bool integer_run(K elem, const Value& list, mp::Writer& w) {
  switch (elem) {
    case K::U8: return unsigned_run(list, 0xff, w);
    case K::U16: return unsigned_run(list, 0xffff, w);
    case K::U32: return unsigned_run(list, 0xffffffffu, w);
    case K::U64: case K::Usize: return unsigned_run(list, UINT64_MAX, w);
    case K::I8: return signed_run(list, INT8_MIN, INT8_MAX, w);
    case K::I16: return signed_run(list, INT16_MIN, INT16_MAX, w);
    case K::I32: return signed_run(list, INT32_MIN, INT32_MAX, w);
    case K::I64: return signed_run(list, INT64_MIN, INT64_MAX, w);
    default: return false;
  }
}

}  // namespace

bool packed_numbers(K elem, const Value& list, mp::Writer& w) {
  // Room for the most it writes: no integer's canonical form is longer than the form it came in.
  const std::size_t each = elem == K::F32 ? 5 : elem == K::F64 ? 9 : 0;
  w.out.reserve(w.out.size() + 5 + (each ? each * list.u : list.s.size()));
  w.array_header(list.u);
  switch (elem) {
    case K::F64:
      if (!all_of_form(list, 0xcb, 8)) return double_run(list, w);
      break;  // already canonical
    case K::F32:
      if (!all_of_form(list, 0xca, 4)) return single_run(list, w);
      break;
    default:
      if (!all_fixint(list)) return integer_run(elem, list, w);
  }
  w.raw(list.s);
  return true;
}

bool packed_texts(const Value& list, std::vector<std::string_view>& texts) {
  texts.resize(list.u);
  const auto* p = reinterpret_cast<const Byte*>(list.s.data());
  for (std::string_view& text : texts) {
    const Byte m = *p++;
    std::size_t len = 0;
    if ((m & 0xe0) == 0xa0) {
      len = m & 0x1f;
    } else if (m == 0xd9 || m == 0xc4) {
      len = *p++;
    } else if (m == 0xda || m == 0xc5) {
      len = mp::load_be16(p);
      p += 2;
    } else if (m == 0xdb || m == 0xc6) {
      len = mp::load_be32(p);
      p += 4;
    } else {
      return false;
    }
    text = std::string_view(reinterpret_cast<const char*>(p), len);
    p += len;
    if (!mp::is_utf8(text)) return false;
  }
  return true;
}

}  // namespace ov::codec::detail
