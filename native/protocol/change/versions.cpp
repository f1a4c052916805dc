// Content versions, change cursors, the material class and committed versions.
//
// A content version names an object's content by digest, optionally the digest
// before it, and the source's own version (a position: sequence number,
// timestamp in milliseconds, or an opaque version). A change cursor names a
// source, a partition and the position reached, optionally the position it
// expects to follow. Neither is checked beyond its shape: texts are unbounded
// and digests are not tested as hexadecimal. Both skip keys they do not know.
#include "protocol/change/change.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::change {

using namespace ov::codec;
using sql_source::t_cursor_position;
using sql_source::t_opt_cursor_position;

namespace {

constexpr std::uint8_t kLenient = kSeqForm;

// The opaque source version: a map only, other keys skipped.
constexpr Field kOpaqueFields[] = {
    {"version_type", &t_str},
    {"value", &t_str},
};
constinit const Record kOpaqueVersion{"Opaque", "ContentVersionPosition", kOpaqueFields, 0};

constexpr Variant kPositionVariants[] = {
    {"sequence", "Sequence", Form::Newtype, &t_u64},
    {"timestamp_millis", "TimestampMillis", Form::Newtype, &t_i64},
    {"opaque", "Opaque", Form::Struct, nullptr, &kOpaqueVersion},
};

constexpr Field kContentVersionFields[] = {
    {"object_id", &t_str},
    {"digest_algorithm", &t_str},
    {"digest", &t_str},
    // Defaulted rather than optional so that a sequence may end before it.
    {"previous_digest", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"source_version", &t_content_version_position},
};

constexpr Field kChangeCursorFields[] = {
    {"source", &t_str},
    {"partition", &t_str, Presence::Default},  // the empty text when absent, always written
    {"position", &t_cursor_position},
    {"expected_previous", &t_opt_cursor_position, Presence::Default, Skip::IfAbsent},
};

constexpr Variant kMaterialClasses[] = {{"attested", "Attested"}, {"repository_snapshot", "RepositorySnapshot"}};

// The versions at which a mutation was committed: a source and a target version,
// from a map (other keys skipped) or a pair.
constexpr Field kCommittedFields[] = {
    {"source", &t_u64},
    {"target", &t_u64},
};
constinit const Record kCommittedGraph{"Graph", "CommittedVersion", kCommittedFields, kLenient};
constinit const Record kCommittedNative{"Native", "CommittedVersion", kCommittedFields, kLenient};

constexpr Variant kCommittedVariants[] = {
    {"graph", "Graph", Form::Struct, nullptr, &kCommittedGraph},
    {"native", "Native", Form::Struct, nullptr, &kCommittedNative},
    {"none", "None"},
};

}  // namespace

// The variant name is read as an identifier (text, bytes or index), as that of a
// cursor position; keys other than `kind` and `value` are skipped.
constinit const Enum kContentVersionPosition{"ContentVersionPosition", Repr::Adjacent, "kind", "value",
                                             kPositionVariants, kEnumTagIdentifier};
constinit const Type t_content_version_position{.k = K::Enum, .enm = &kContentVersionPosition};

constinit const Record kContentVersion{"ContentVersion", {}, kContentVersionFields, kLenient};
constinit const Type t_content_version{.k = K::Record, .rec = &kContentVersion};

constinit const Record kChangeCursor{"ChangeCursor", {}, kChangeCursorFields, kLenient};
constinit const Type t_change_cursor{.k = K::Record, .rec = &kChangeCursor};
constinit const Type t_opt_change_cursor{.k = K::Opt, .sub = &t_change_cursor};

constinit const Enum kMaterialClass{"MaterialClass", Repr::External, {}, {}, kMaterialClasses};
constinit const Type t_material_class{.k = K::Enum, .enm = &kMaterialClass};

constinit const Enum kCommittedVersion{"CommittedVersion", Repr::External, {}, {}, kCommittedVariants};
constinit const Type t_committed_version{.k = K::Enum, .enm = &kCommittedVersion};

}  // namespace ov::protocol::change
