// Cursor positions: where the read cursor of an external source stands. Keys
// other than the tag and the content are skipped, here and in the opaque payload.
#include "msgpack/canonical.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

constexpr Field kOpaqueFields[] = {
    {"cursor_type", &t_str},
    {"value", &t_str},
};

constexpr Variant kPositionVariants[] = {
    {"sequence", "Sequence", Form::Newtype, &t_u64},
    {"timestamp_millis", "TimestampMillis", Form::Newtype, &t_i64},
    {"opaque", "Opaque", Form::Struct, nullptr, &kOpaquePosition},
};

enum : std::uint32_t { kSequence, kTimestampMillis, kOpaque };

}  // namespace

// A map only (the positional form is refused); other keys are skipped.
constinit const Record kOpaquePosition{"Opaque", "CursorPosition", kOpaqueFields, 0};
constinit const Enum kCursorPosition{"CursorPosition", Repr::Adjacent, "kind", "value", kPositionVariants,
                                     kEnumTagIdentifier};
constinit const Type t_cursor_position{.k = K::Enum, .enm = &kCursorPosition};
constinit const Type t_opt_cursor_position{.k = K::Opt, .sub = &t_cursor_position};

std::optional<std::string> check_position(const Node& position) {
  if (position.variant != kOpaque) return std::nullopt;
  const Node& opaque = position.kids[0];
  if (auto message = ov::mp::check_canonical_identifier(opaque.kids[0].s, kResourceIdLimit, "resource id"))
    return message;
  const std::size_t token = opaque.kids[1].s.size();
  if (token == 0 || token > kCursorTokenLimit) return std::string(kTokenUnbounded);
  return std::nullopt;
}

bool advances(const Node& position, const Node& expected_previous) {
  if (position.variant != expected_previous.variant) return false;
  const Node& p = position.kids[0];
  const Node& e = expected_previous.kids[0];
  switch (position.variant) {
    case kSequence: return p.u > e.u;
    case kTimestampMillis: return p.i > e.i;
    default:  // opaque: same cursor type, a non-empty token that differs (tokens have no order)
      return p.kids[0].s == e.kids[0].s && !p.kids[1].s.empty() && p.kids[1].s != e.kids[1].s;
  }
}

}  // namespace ov::protocol::sql_source
