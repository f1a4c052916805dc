// The declarative descriptions that drive the record codec.
//
// Every record and enumeration of the protocol is a constant description: its
// fields with their kinds, presence and skip rules, its unknown-key policy,
// whether it may arrive as a sequence, and an optional validation hook. One
// engine (read.cpp, write.cpp) interprets them. Descriptions are plain constexpr
// data, so a thousand types cost no template instantiations.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace ov::mp { struct Err; }

namespace ov::codec {

struct Node;
struct Record;
struct Enum;
struct Ctx;

enum class K : std::uint8_t {
  Bool, U8, U16, U32, U64, Usize, I8, I16, I32, I64, F32, F64, Str,
  Bin,          // byte payload: bin on the wire; read from text, bytes or a sequence of u8
  U8List,       // list of 8-bit integers: an array of integers on the wire
  RecordBytes,  // byte payload of at most 1 MiB
  Unit,         // nil
  Opt,          // optional `sub`: nil when absent
  List,         // list of `sub`; `n` caps the item count when non-zero (bounded list)
  StrSet,       // ordered set of texts
  StrMap,       // ordered map from text to `sub`
  Tuple,        // fixed group of `subs` (a tuple record), written as an array
  Array,        // `n` values of `sub`
  Record,       // `rec`
  Enum,         // `enm`
  Json,         // JSON-compatible value: unique keys, finite numbers
  PlainJson,    // lenient JSON value: later duplicate wins, non-finite numbers become null;
                //   `n` non-zero: every key of every object must be a str
  Id,           // canonical ASCII identifier: `label`, at most `n` bytes
  CanonInt,     // canonical decimal i128 carried as text
  Hex32,        // 32-byte digest as 64 lowercase hex characters
  SemDigest,    // "sha256:" followed by 64 lowercase hex characters
  Method,       // a nested request operation (tag and params)
  Custom,       // `custom` reader
  Secret,       // text like Str, but a refused value is described by its kind only, never its content
};

using CustomRead = bool (*)(struct ov::mp::Err&, Ctx&, void* value, Node& out);

// A check that a record's or a type's rules name, run on the value just read.
// It may fail with its message (`c.err`) or give the value its stored form
// (keeping new bytes in `c`'s arena).
using Hook = bool (*)(Node& value, Ctx& c);

struct Type {
  K k;
  const Type* sub = nullptr;
  std::uint32_t n = 0;
  std::string_view label{};
  const Record* rec = nullptr;
  const Enum* enm = nullptr;
  std::span<const Type* const> subs{};
  Hook check = nullptr;  // run after the value was read
};

// Presence of a field in the input.
enum class Presence : std::uint8_t {
  Required,  // the key must be present (an optional type then reads nil as absent)
  Optional,  // a missing key is absent (nil)
  Default,   // a missing key takes the type's default value
  KeyedDefault,  // a missing key takes the default as with Default, but the sequence
                 //   form must still reach the field (a short sequence is refused)
  // Late fields, for a map whose reader resolves some keys only after the others:
  // their entries are set aside and read (duplicates, values) once every other
  // field is read and checked for absence, then judged absent themselves.
  RequiredLast,  // late and required
  DefaultLast,   // late, and a missing key takes the default as with Default
};

// When a field is left out on output.
enum class Skip : std::uint8_t { Never, IfAbsent, IfEmpty, IfFalse, IfZero, IfVariant };

struct Field {
  std::string_view name;
  const Type* type;
  Presence presence = Presence::Required;
  Skip skip = Skip::Never;
  std::uint32_t skip_variant = 0;
  // A second key that names the field on reading (never written). Refusals name
  // the field by `name`; the list of an unknown-field refusal shows the alias
  // just before it.
  std::string_view alias{};
  // With Presence::Default or KeyedDefault: the value a missing key takes, as canonical
  // MessagePack read through `type` (empty: the type's own default).
  std::string_view preset{};
};

enum RecordFlags : std::uint8_t {
  kDenyUnknown = 1,   // unknown keys are refused, naming the known ones
  kSeqForm = 2,       // the record may also arrive as the sequence of its values
  kFlatLeftover = 4,  // a flattened part takes unknown keys (integers included); the first one
                      // left is refused after the missing fields: "unknown field `x`" / "unexpected map key"
  kStrict = kDenyUnknown | kSeqForm,  // a record's default: unknown keys refused, the sequence form allowed
};

// One field table made of several in order: the shared leading fields of a
// family of records, then each record's own.
template <std::size_t... N>
constexpr std::array<Field, (N + ...)> join_fields(const Field (&... parts)[N]) {
  std::array<Field, (N + ...)> out{};
  std::size_t k = 0;
  ([&] { for (const Field& f : parts) out[k++] = f; }(), ...);
  return out;
}

struct Record {
  std::string_view name;   // type name for expecting texts
  std::string_view owner;  // enumeration name for a struct variant, else empty
  std::span<const Field> fields;
  std::uint8_t flags = kStrict;
  Hook hook = nullptr;
};

enum class Repr : std::uint8_t { External, Internal, Adjacent };
enum class Form : std::uint8_t { Unit, Newtype, Struct };

struct Variant {
  std::string_view wire;   // the name on the wire
  std::string_view name;   // the declared name for expecting texts (empty: same as wire)
  Form form = Form::Unit;
  const Type* payload = nullptr;  // Newtype
  const Record* rec = nullptr;    // Struct
  std::string_view type_name() const { return name.empty() ? wire : name; }
};

enum EnumFlags : std::uint8_t {
  kEnumDenyUnknownKeys = 1,  // adjacent: a key other than the tag and the content is refused, not skipped
  kEnumTagIdentifier = 2,    // adjacent: the tag is a variant identifier (name or index), never a one-entry map;
                             // external: the value may also be a bare variant index, read as the variant's name
};

struct Enum {
  std::string_view name;
  Repr repr = Repr::External;
  std::string_view tag{};
  std::string_view content{};
  std::span<const Variant> variants;
  std::uint8_t flags = kEnumDenyUnknownKeys;
  // Optionally, a hash table of the variants' positions by wire name
  // (`index_by_name`): a name is then found in about one comparison, not by a
  // pass over every variant (kept for an enumeration of hundreds of variants).
  std::span<const std::uint16_t> by_name{};
};

// Builders for the common scalar kinds.
inline constexpr Type t_bool{K::Bool}, t_u8{K::U8}, t_u16{K::U16}, t_u32{K::U32}, t_u64{K::U64},
    t_usize{K::Usize}, t_i8{K::I8}, t_i16{K::I16}, t_i32{K::I32}, t_i64{K::I64}, t_f32{K::F32},
    t_f64{K::F64}, t_str{K::Str}, t_bin{K::Bin}, t_u8_list{K::U8List}, t_record_bytes{K::RecordBytes},
    t_unit{K::Unit}, t_json{K::Json}, t_plain_json{K::PlainJson}, t_canon_int{K::CanonInt},
    t_hex32{K::Hex32}, t_sem_digest{K::SemDigest}, t_str_set{K::StrSet}, t_method{K::Method},
    t_secret{K::Secret};
// A lenient JSON value whose object keys must all be str (a bin key is refused).
inline constexpr Type t_plain_json_text_keys{K::PlainJson, nullptr, 1};
inline constexpr Type t_opt_str{K::Opt, &t_str}, t_opt_u64{K::Opt, &t_u64}, t_str_list{K::List, &t_str},
    t_opt_i64{K::Opt, &t_i64}, t_str_map{K::StrMap, &t_str};

}  // namespace ov::codec
