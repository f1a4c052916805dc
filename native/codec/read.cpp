// Reading buffered values into canonical trees, driven by the declarations.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "codec/codec.hpp"
#include "codec/read_support.hpp"
#include "msgpack/canonical.hpp"
#include "msgpack/digest.hpp"
#include "msgpack/text.hpp"

namespace ov::codec {

using namespace ov::mp;

namespace detail {

// The byte-stream rule for a bin standing where a list, a record or a tagged
// value is expected: it becomes the list of its first `take` bytes, each an
// unsigned 8-bit integer (a reader never looks at more bytes than it takes).
void stream_bytes_as_list(Value& v, std::size_t take, const Ctx& c) {
  if (!c.stream || !v.is_bytes()) return;
  const std::string_view bytes = v.s;
  const std::size_t n = std::min(take, bytes.size());
  v.kind = Value::Seq;
  v.s = {};
  v.items.assign(n, Value{});
  for (std::size_t k = 0; k < n; ++k) {
    v.items[k].kind = Value::U8;
    v.items[k].u = static_cast<std::uint8_t>(bytes[k]);
  }
}

// Elements left over after a reader took `taken` of `total`.
std::string leftover_elements(std::size_t total, std::size_t taken, const Ctx& c) {
  if (c.stream) return with_number("array had incorrect length, expected ", taken);
  return invalid_length(total, elements_in(taken, "sequence"));
}

}  // namespace detail

using namespace detail;

namespace {

std::string_view width_name(K k) {
  switch (k) {
    case K::U8: return "u8";
    case K::U16: return "u16";
    case K::U32: return "u32";
    case K::U64: return "u64";
    case K::Usize: return "usize";
    case K::I8: return "i8";
    case K::I16: return "i16";
    case K::I32: return "i32";
    case K::I64: return "i64";
    case K::F32: return "f32";
    default: return "f64";
  }
}

bool read_int(K k, const Value& v, Node& out, Err& e) {
  const std::string_view w = width_name(k);
  if (!v.is_int()) return e.fail(invalid_type(unexpected(v), w));
  const bool is_unsigned_target = k <= K::Usize;
  if (is_unsigned_target) {
    static constexpr std::uint64_t kMax[] = {0, 0xff, 0xffff, 0xffffffffu, UINT64_MAX, UINT64_MAX};
    std::uint64_t x = 0;
    if (!int_as_u64(v, x) || x > kMax[static_cast<int>(k)]) return e.fail(invalid_value(unexpected(v), w));
    out.t = Node::UInt;
    out.u = x;
    return true;
  }
  static constexpr std::int64_t kMin[] = {INT8_MIN, INT16_MIN, INT32_MIN, INT64_MIN};
  static constexpr std::int64_t kMaxS[] = {INT8_MAX, INT16_MAX, INT32_MAX, INT64_MAX};
  const int idx = static_cast<int>(k) - static_cast<int>(K::I8);
  std::int64_t x = 0;
  if (!int_as_i64(v, x) || x < kMin[idx] || x > kMaxS[idx]) return e.fail(invalid_value(unexpected(v), w));
  out.t = Node::SInt;
  out.i = x;
  return true;
}

// The 32-bit float nearest a 64-bit one, held as a double: past the single range
// it saturates as round-to-nearest does, a NaN keeps its bits (double_to_f32_bits).
double narrow_to_single(double d) { return f32_bits_to_double(double_to_f32_bits(d)); }

// Any number, converted to the nearest value of the target width (an integer
// straight to it, without passing through the other width; a 64-bit float
// past the 32-bit range saturates, see narrow_to_single).
bool read_float(K k, const Value& v, Node& out, Err& e) {
  const bool single = k == K::F32;
  double d = 0;
  // A 32-bit float is kept as it came, a signalling NaN included.
  if (v.is_float()) d = single && v.kind == Value::F64 ? narrow_to_single(v.f) : v.f;
  else if (v.is_unsigned()) d = single ? static_cast<double>(static_cast<float>(v.u)) : static_cast<double>(v.u);
  else if (v.is_signed()) d = single ? static_cast<double>(static_cast<float>(v.i)) : static_cast<double>(v.i);
  else return e.fail(invalid_type(unexpected(v), width_name(k)));
  out.t = single ? Node::F32 : Node::F64;
  out.f = d;
  return true;
}

// The words for a refused secret: its kind, never its content.
Unexpected redacted(const Value& v) {
  switch (v.kind) {
    case Value::Bool: return Unexpected::other("a boolean");
    case Value::U8: case Value::U16: case Value::U32: case Value::U64:
    case Value::I8: case Value::I16: case Value::I32: case Value::I64: return Unexpected::other("an integer");
    case Value::F32: case Value::F64: return Unexpected::other("a floating point number");
    case Value::Char: case Value::String: case Value::Str: return Unexpected::other("a string");
    default: return unexpected(v);  // the other descriptions carry no content
  }
}

}  // namespace

bool read_text(const Value& v, std::string_view& out, Err& e) {
  if (v.is_text()) { out = v.s; return true; }
  if (v.is_bytes()) {
    if (!is_utf8(v.s)) return e.fail(invalid_value(Unexpected::of(Unexpected::Bytes), "a string"));
    out = v.s;
    return true;
  }
  return e.fail(invalid_type(unexpected(v), "a string"));
}

namespace {

bool read_u8_elements(Value& seq, std::string& bytes, Err& e) {
  return for_each_item(seq, [&](const Value& x) {
    if (!x.is_int()) return e.fail(invalid_type(unexpected(x), "u8"));
    std::uint64_t b = 0;
    if (!int_as_u64(x, b) || b > 0xff) return e.fail(invalid_value(unexpected(x), "u8"));
    bytes.push_back(static_cast<char>(b));
    return true;
  });
}

// Kinds that take bytes themselves (a str of invalid UTF-8 among them).
bool takes_bytes(K k) {
  return k == K::Bin || k == K::RecordBytes || k == K::Opt || k == K::Json || k == K::PlainJson || k == K::Custom;
}

// Reads a list's elements and writes each at once: the list is kept as that run
// of canonical bytes (Node::Raw), and an element's nodes are gone before the
// next one is read (one node is reused, keeping the room of its kids). `expected`
// is the run's size where it is known.
bool read_as_run(const Type& elem, Value& v, Node& out, Ctx& c, std::size_t expected = 0) {
  mp::Writer w;
  w.out.reserve(expected);
  w.array_header(v.seq_len());
  Node x;
  if (!for_each_item(v, [&](Value& item) {
        x.clear();
        if (!read(elem, item, x, c)) return false;
        write(w, x);
        return true;
      }))
    return false;
  keep_written(w, out, c);
  return true;
}

// Texts as the canonical array of str, written as a run (`through`) or as nodes.
void texts_out(std::span<const std::string_view> texts, bool through, std::size_t expected, Node& out, Ctx& c) {
  if (through) {
    mp::Writer w;
    w.out.reserve(expected);
    w.array_header(texts.size());
    for (const std::string_view text : texts) w.str(text);
    keep_written(w, out, c);
    return;
  }
  out.t = Node::Arr;
  out.kids.resize(texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    out.kids[k].t = Node::Str;
    out.kids[k].s = texts[k];
  }
}

bool read_seq_of(const Type& elem, Value& v, Node& out, Ctx& c) {
  // Where nothing will look at the elements again, they are written as read.
  const bool through = c.write_through && c.watchers == 0 && v.seq_len() != 0;
  if (v.packed && elem.k == K::Str && !elem.check) {
    std::vector<std::string_view> texts;
    if (packed_texts(v, texts)) {
      texts_out(texts, through, 5 + v.s.size(), out, c);  // no text's canonical form is longer than its input
      return true;
    }
  }
  if (through) return read_as_run(elem, v, out, c);
  out.t = Node::Arr;
  out.kids.resize(v.seq_len());
  std::size_t k = 0;
  return for_each_item(v, [&](Value& item) { return read(elem, item, out.kids[k++], c); });
}

// A fixed group of values (tuple or array) from a sequence.
bool read_fixed(const Type& t, Value& v, Node& out, Ctx& c) {
  const std::uint32_t n = t.k == K::Tuple ? static_cast<std::uint32_t>(t.subs.size()) : t.n;
  const auto expected = [&] {
    return t.k == K::Tuple ? with_number("a tuple of size ", n) : with_number("an array of length ", n);
  };
  stream_bytes_as_list(v, n, c);
  if (v.kind != Value::Seq) return c.err.fail(invalid_type(unexpected(v), expected()));
  out.t = Node::Arr;
  out.kids.resize(n);
  std::uint32_t k = 0;
  bool failed = false;
  for_each_item(v, [&](Value& item) {
    if (k == n) return false;  // elements left over: refused below
    if (!read(t.k == K::Tuple ? *t.subs[k] : *t.sub, item, out.kids[k], c)) return !(failed = true);
    ++k;
    return true;
  });
  if (failed) return false;
  if (k < n) return c.err.fail(invalid_length(k, expected()));
  if (v.seq_len() > n) return c.err.fail(leftover_elements(v.seq_len(), n, c));
  return true;
}

bool read_record_bytes(Value& v, Node& out, Ctx& c) {
  constexpr std::size_t kLimit = 1u << 20;
  constexpr std::string_view kExp = "at most 1 MiB of record bytes";
  constexpr std::string_view kTooBig = "record exceeds the 1 MiB contract limit";
  out.t = Node::Bin;
  if (v.is_bytes()) {
    if (v.s.size() > kLimit) return c.err.fail(std::string(kTooBig));
    out.s = v.s;
    return true;
  }
  if (v.kind == Value::Seq) {
    if (v.seq_len() > kLimit) return c.err.fail(std::string(kTooBig));
    std::string bytes;
    bytes.reserve(v.seq_len());
    if (!read_u8_elements(v, bytes, c.err)) return false;
    out.s = c.keep(std::move(bytes));
    return true;
  }
  return c.err.fail(invalid_type(unexpected(v), kExp));
}

bool read_scalar_text(const Type& t, Value& v, Node& out, Ctx& c) {
  Err& e = c.err;
  out.t = Node::Str;
  switch (t.k) {
    case K::Id: {
      const std::string exp = "a canonical " + std::string(t.label) + " containing at most " + std::to_string(t.n) + " bytes";
      if (!v.is_text()) return e.fail(invalid_type(unexpected(v), exp));
      if (auto msg = check_canonical_identifier(v.s, t.n, t.label)) return e.fail(std::move(*msg));
      out.s = v.s;
      return true;
    }
    case K::CanonInt:
      if (!read_text(v, out.s, e)) return false;
      if (!check_canonical_integer(out.s)) return e.fail("not a canonical decimal i128: " + std::string(out.s));
      return true;
    case K::Hex32:
      if (!v.is_text()) return e.fail(invalid_type(unexpected(v), "exactly 64 lowercase hexadecimal characters"));
      if (!parse_hex32(v.s)) return e.fail(std::string(kHex32Error));
      out.s = v.s;
      return true;
    default: {  // SemDigest
      if (!read_text(v, out.s, e)) return false;
      if (out.s.substr(0, 7) != "sha256:") return e.fail("semantic digest must start with 'sha256:'");
      if (!parse_hex32(out.s.substr(7))) return e.fail("semantic digest must contain exactly 64 hexadecimal digits");
      return true;
    }
  }
}

}  // namespace

std::string expecting(const Record& r) {
  std::string s = r.owner.empty() ? "struct " : "struct variant ";
  if (!r.owner.empty()) { s += r.owner; s += "::"; }
  s += r.name;
  return s;
}

namespace {

// Sorts texts into byte order on a key of their first sixteen bytes (big-endian,
// zero-padded: the key order is the byte order wherever two keys differ), so that
// most comparisons are two integer comparisons within one array; the texts
// themselves are compared only where the keys tie.
void sort_texts(std::vector<std::string_view>& texts) {
  struct Keyed {
    std::uint64_t hi, lo;
    std::string_view s;
  };
  const auto word = [](std::string_view s, std::size_t at) {
    std::uint64_t x = 0;
    if (s.size() >= at + 8) {  // one load; a short tail is assembled byte by byte
      std::memcpy(&x, s.data() + at, 8);
      return __builtin_bswap64(x);
    }
    for (std::size_t i = at; i < s.size(); ++i) x |= std::uint64_t{static_cast<unsigned char>(s[i])} << (8 * (7 - (i - at)));
    return x;
  };
  std::vector<Keyed> keyed(texts.size());
  for (std::size_t k = 0; k < texts.size(); ++k) keyed[k] = {word(texts[k], 0), word(texts[k], 8), texts[k]};
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.hi != b.hi) return a.hi < b.hi;
    if (a.lo != b.lo) return a.lo < b.lo;
    return bytes_less(a.s, b.s);
  });
  for (std::size_t k = 0; k < texts.size(); ++k) texts[k] = keyed[k].s;
}

// A number with no check of its own.
bool plain_number(const Type& t) {
  switch (t.k) {
    case K::U8: case K::U16: case K::U32: case K::U64: case K::Usize:
    case K::I8: case K::I16: case K::I32: case K::I64: case K::F32: case K::F64:
      return !t.check;
    default:
      return false;
  }
}

// A list of such numbers (the list unchecked too) is written as it is read, as
// one run of canonical bytes: long numeric lists and matrix rows would otherwise
// take a node per number. A packed list goes through the tight loop of its
// element kind; the general path reads and writes each element as on its own.
bool read_numbers(const Type& elem, Value& v, Node& out, Ctx& c) {
  if (v.packed) {
    mp::Writer w;
    if (packed_numbers(elem.k, v, w)) {
      keep_written(w, out, c);
      return true;
    }
  }
  const std::size_t each = elem.k == K::F64 ? 9 : elem.k == K::F32 ? 5 : 2;  // exact for floats
  return read_as_run(elem, v, out, c, 5 + each * v.seq_len());
}

bool read_kind(const Type& t, Value& v, Node& out, Ctx& c) {
  Err& e = c.err;
  switch (t.k) {
    case K::Bool:
      if (v.kind != Value::Bool) return e.fail(invalid_type(unexpected(v), "a boolean"));
      out.t = Node::Bool;
      out.b = v.b;
      return true;
    case K::U8: case K::U16: case K::U32: case K::U64: case K::Usize:
    case K::I8: case K::I16: case K::I32: case K::I64:
      return read_int(t.k, v, out, e);
    case K::F32: case K::F64:
      return read_float(t.k, v, out, e);
    case K::Str:
      out.t = Node::Str;
      return read_text(v, out.s, e);
    case K::Secret:
      out.t = Node::Str;
      if (v.is_text()) { out.s = v.s; return true; }
      if (v.is_bytes() && is_utf8(v.s)) { out.s = v.s; return true; }
      if (v.is_bytes()) return e.fail(invalid_value(Unexpected::of(Unexpected::Bytes), "a string"));
      return e.fail(invalid_type(redacted(v), "a string"));
    case K::Bin:
      out.t = Node::Bin;
      if (v.is_text() || v.is_bytes()) { out.s = v.s; return true; }
      if (v.kind == Value::Seq) {
        std::string bytes;
        bytes.reserve(std::min<std::size_t>(v.seq_len(), 4096));
        if (!read_u8_elements(v, bytes, e)) return false;
        out.s = c.keep(std::move(bytes));
        return true;
      }
      return e.fail(invalid_type(unexpected(v), "byte array"));
    case K::U8List:
      stream_bytes_as_list(v, SIZE_MAX, c);
      if (v.kind != Value::Seq) return e.fail(invalid_type(unexpected(v), "a sequence"));
      if (v.seq_len() != 0) return read_numbers(t_u8, v, out, c);
      out.t = Node::Arr;
      return true;
    case K::RecordBytes:
      return read_record_bytes(v, out, c);
    case K::Unit:
      if (!v.is_nil()) return e.fail(invalid_type(unexpected(v), "unit"));
      out.t = Node::Nil;
      return true;
    case K::Opt:
      if (v.is_nil()) { out.t = Node::Nil; return true; }
      return read(*t.sub, v.kind == Value::Some ? v.items[0] : v, out, c);
    case K::List:
      if (t.n) {  // bounded: the count is checked before any element is read or stored
        const bool bytes = c.stream && v.is_bytes();
        if (v.kind != Value::Seq && !bytes) return e.fail(invalid_type(unexpected(v), with_number("an array containing at most ", t.n, " items")));
        if ((bytes ? v.s.size() : v.seq_len()) > t.n) return e.fail(with_number("collection exceeds ", t.n, " items"));
      }
      stream_bytes_as_list(v, SIZE_MAX, c);
      if (v.kind != Value::Seq) {
        // A list of secrets refuses a lone value by its kind only, as each element would be.
        const Unexpected found = t.sub->k == K::Secret ? redacted(v) : unexpected(v);
        return e.fail(invalid_type(found, "a sequence"));
      }
      if (!t.check && plain_number(*t.sub) && v.seq_len() != 0) return read_numbers(*t.sub, v, out, c);
      return read_seq_of(*t.sub, v, out, c);
    case K::StrSet: {
      stream_bytes_as_list(v, SIZE_MAX, c);
      if (v.kind != Value::Seq) return e.fail(invalid_type(unexpected(v), "a sequence"));
      // Ascending byte order, each text once: one sort and one pass, never an
      // insert per element (sets of many thousands of texts are accepted).
      std::vector<std::string_view> texts;
      if (!v.packed || !packed_texts(v, texts)) {
        texts.assign(v.seq_len(), {});
        std::size_t at = 0;
        if (!for_each_item(v, [&](const Value& x) { return read_text(x, texts[at++], e); })) return false;
      }
      // Input already in order (a canonical set sent again) is not sorted again.
      const auto less = [](std::string_view a, std::string_view b) { return bytes_less(a, b); };  // inlined
      if (!std::is_sorted(texts.begin(), texts.end(), less)) sort_texts(texts);
      texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
      // A run only when not empty: an empty set stays a node that skip rules recognise.
      texts_out(texts, c.write_through && c.watchers == 0 && !texts.empty(), 5 + v.s.size(), out, c);
      return true;
    }
    case K::StrMap: {
      if (v.kind != Value::Map) return e.fail(invalid_type(unexpected(v), "a map"));
      std::vector<std::pair<std::string_view, Node>> entries(v.map_len());
      for (std::size_t k = 0; k < entries.size(); ++k) {
        if (!read_text(v.items[2 * k], entries[k].first, e)) return false;
        if (!read(*t.sub, v.items[2 * k + 1], entries[k].second, c)) return false;
      }
      finish_map(entries, out);
      return true;
    }
    case K::Tuple: case K::Array:
      return read_fixed(t, v, out, c);
    case K::Record:
      return read_record(*t.rec, v, out, c);
    case K::Enum: case K::Method:
      return read_enum(*t.enm, v, out, c);
    case K::Json: case K::PlainJson:
      return read_json(v, out, c, t.k == K::Json ? JsonRules::Compatible : t.n ? JsonRules::PlainTextKeys : JsonRules::Plain);
    case K::Id: case K::CanonInt: case K::Hex32: case K::SemDigest:
      return read_scalar_text(t, v, out, c);
    case K::Custom:
      return e.fail("unsupported custom value");
  }
  return false;
}

}  // namespace

bool read(const Type& t, Value& v, Node& out, Ctx& c) {
  if (c.stream && v.from_str && !takes_bytes(t.k)) return c.err.fail(invalid_utf8(v.s));
  {
    const Watching watch(c, t.check != nullptr);
    if (!read_kind(t, v, out, c)) return false;
  }
  return !t.check || t.check(out, c);
}

void make_default(const Type& t, Node& out) {
  switch (t.k) {
    case K::Bool: out.t = Node::Bool; out.b = false; return;
    case K::U8: case K::U16: case K::U32: case K::U64: case K::Usize: out.t = Node::UInt; out.u = 0; return;
    case K::I8: case K::I16: case K::I32: case K::I64: out.t = Node::SInt; out.i = 0; return;
    case K::F32: out.t = Node::F32; out.f = 0; return;
    case K::F64: out.t = Node::F64; out.f = 0; return;
    case K::Str: case K::Secret: case K::Id: case K::CanonInt: out.t = Node::Str; return;
    case K::Bin: case K::RecordBytes: out.t = Node::Bin; return;
    case K::U8List: case K::List: case K::StrSet: out.t = Node::Arr; return;
    case K::StrMap: case K::Json: out.t = Node::Map; return;
    case K::Record:
      out.t = Node::Rec;
      out.rec = t.rec;
      out.kids.resize(t.rec->fields.size());
      for (std::size_t k = 0; k < t.rec->fields.size(); ++k) make_default(*t.rec->fields[k].type, out.kids[k]);
      return;
    default: out.t = Node::Nil; return;
  }
}

// ---- records ----

namespace {

std::vector<std::string_view> field_names(const Record& r) {
  std::vector<std::string_view> names;
  for (const Field& f : r.fields) {
    if (!f.alias.empty()) names.push_back(f.alias);
    names.push_back(f.name);
  }
  return names;
}

constexpr std::size_t kSkipKey = SIZE_MAX;      // an unknown key that a lenient record ignores
constexpr std::size_t kLeftover = SIZE_MAX - 1;  // a key left over in a record with a flattened part

// Identifies a record key. Returns false on error; `index` is kSkipKey or
// kLeftover for a key that names no field. A record with a flattened part hands
// every key that is not one of its names (integers included: they are never
// field indexes there) to the flattened part, and what nobody takes is refused
// once all entries are read; `leftover` then holds that refusal.
bool identify_field(const Record& r, const Value& key, std::size_t& index, std::string& leftover, Ctx& c) {
  Err& e = c.err;
  const std::size_t n = r.fields.size();
  const bool flat = r.flags & kFlatLeftover;
  index = kSkipKey;
  if (key.is_text() || key.is_bytes()) {
    for (std::size_t k = 0; k < n; ++k)
      if (r.fields[k].name == key.s || (!r.fields[k].alias.empty() && r.fields[k].alias == key.s)) {
        index = k;
        return true;
      }
    if (flat) {
      index = kLeftover;
      if (key.is_text() || is_utf8(key.s)) leftover = "unknown field `" + std::string(key.s) + "`";
      else leftover = "unexpected map key";
      return true;
    }
    if (!(r.flags & kDenyUnknown)) return true;
    const std::string shown = key.is_text() ? std::string(key.s) : lossy_utf8(key.s);
    return e.fail(unknown_field(shown, field_names(r)));
  }
  if (index_key(key, c)) {
    if (flat) {
      index = kLeftover;
      leftover = "unexpected map key";
      return true;
    }
    if (key.u < n) { index = static_cast<std::size_t>(key.u); return true; }
    if (!(r.flags & kDenyUnknown)) return true;
    return e.fail(invalid_value(Unexpected::unsigned_(key.u), with_number("field index 0 <= i < ", n)));
  }
  return e.fail(invalid_type(unexpected(key), "field identifier"));
}

// The value of a defaulted field whose key or element is missing: its preset,
// read through its type, or the type's own default.
bool default_field(const Field& f, Node& out, Ctx& c) {
  if (f.preset.empty()) {
    make_default(*f.type, out);
    return true;
  }
  ov::mp::Reader r(f.preset);
  Value v;
  return decode_value(r, v, c.err) && read(*f.type, v, out, c);
}

// The fields of a record given so far: one bit each, inline for all but the
// largest records (a record is read per element of many lists; no allocation).
class FieldSet {
 public:
  explicit FieldSet(std::size_t n) : bits_(inline_) {
    if (n > kInlineBits) {
      heap_.resize((n + 63) / 64);
      bits_ = heap_.data();
    }
  }
  FieldSet(const FieldSet&) = delete;
  FieldSet& operator=(const FieldSet&) = delete;
  bool operator[](std::size_t k) const { return bits_[k / 64] >> (k % 64) & 1; }
  void set(std::size_t k) { bits_[k / 64] |= std::uint64_t{1} << (k % 64); }

 private:
  static constexpr std::size_t kInlineBits = 256;
  std::uint64_t inline_[kInlineBits / 64] = {};
  std::vector<std::uint64_t> heap_;
  std::uint64_t* bits_;
};

bool late(const Field& f) { return f.presence == Presence::RequiredLast || f.presence == Presence::DefaultLast; }

// After the last entry: missing fields in declaration order (late fields
// excepted), then the late fields' entries in their order (duplicate check,
// value) and their absence, then a leftover key (`leftover` non-empty), then
// the record's own check.
bool finish_record(const Record& r, FieldSet& seen, std::span<Value> kv, std::span<const std::size_t> late_at,
                   const std::string& leftover, Node& out, Ctx& c) {
  for (std::size_t k = 0; k < r.fields.size(); ++k) {
    if (seen[k]) continue;
    const Field& f = r.fields[k];
    if (f.presence == Presence::Required) return c.err.fail(missing_field(f.name));
    if (late(f)) continue;
    if (f.presence == Presence::Optional) out.kids[k].t = Node::Nil;
    else if (!default_field(f, out.kids[k], c)) return false;
  }
  for (std::size_t at : late_at) {
    std::size_t idx = 0;
    std::string unused;
    if (!identify_field(r, kv[at], idx, unused, c)) return false;
    if (seen[idx]) return c.err.fail(duplicate_field(r.fields[idx].name));
    seen.set(idx);
    if (!read(*r.fields[idx].type, kv[at + 1], out.kids[idx], c)) return false;
  }
  for (std::size_t k = 0; k < r.fields.size(); ++k) {
    const Field& f = r.fields[k];
    if (seen[k] || !late(f)) continue;
    if (f.presence == Presence::RequiredLast) return c.err.fail(missing_field(f.name));
    if (!default_field(f, out.kids[k], c)) return false;
  }
  if (!leftover.empty()) return c.err.fail(leftover);
  return !r.hook || r.hook(out, c);
}

bool read_record_seq(const Record& r, std::span<Value> elems, Node& out, Ctx& c) {
  const Watching watch(c, r.hook != nullptr);
  const std::size_t n = r.fields.size();
  out.t = Node::Rec;
  out.rec = &r;
  out.kids.resize(n);
  FieldSet seen(n);
  std::size_t used = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (k >= elems.size()) {
      const Presence p = r.fields[k].presence;
      if (p != Presence::Default && p != Presence::DefaultLast) return c.err.fail(invalid_length(k, with_elements(expecting(r), n)));
      continue;
    }
    if (!read(*r.fields[k].type, elems[k], out.kids[k], c)) return false;
    seen.set(k);
    ++used;
  }
  if (elems.size() > used) return c.err.fail(leftover_elements(elems.size(), used, c));
  for (std::size_t k = 0; k < n; ++k)
    if (!seen[k] && !default_field(r.fields[k], out.kids[k], c)) return false;
  return !r.hook || r.hook(out, c);
}

}  // namespace

bool read_record_entries(const Record& r, std::span<Value> kv, Node& out, Ctx& c) {
  const Watching watch(c, r.hook != nullptr);
  const std::size_t n = r.fields.size();
  out.t = Node::Rec;
  out.rec = &r;
  out.kids.resize(n);
  FieldSet seen(n);
  std::string leftover, key_leftover;  // the first leftover key's refusal
  std::vector<std::size_t> late_at;     // entries of late fields, in input order
  for (std::size_t k = 0; k + 1 < kv.size(); k += 2) {
    std::size_t idx = 0;
    if (!identify_field(r, kv[k], idx, key_leftover, c)) return false;
    if (idx == kLeftover && leftover.empty() && (r.flags & kDenyUnknown)) leftover = std::move(key_leftover);
    if (idx >= kLeftover) continue;  // not a field: ignored, or refused at the end
    if (late(r.fields[idx])) {
      late_at.push_back(k);  // read once the other fields are
      continue;
    }
    if (seen[idx]) return c.err.fail(duplicate_field(r.fields[idx].name));
    seen.set(idx);
    if (!read(*r.fields[idx].type, kv[k + 1], out.kids[idx], c)) return false;
  }
  return finish_record(r, seen, kv, late_at, leftover, out, c);
}

bool read_record(const Record& r, Value& v, Node& out, Ctx& c) {
  stream_bytes_as_list(v, (r.flags & kSeqForm) ? r.fields.size() : 0, c);
  if (v.kind == Value::Map) return read_record_entries(r, v.items, out, c);
  if (v.kind == Value::Seq && (r.flags & kSeqForm)) {
    unpack(v);
    return read_record_seq(r, v.items, out, c);
  }
  return c.err.fail(invalid_type(unexpected(v), expecting(r)));
}

}  // namespace ov::codec
