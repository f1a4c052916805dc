// A source change set: one proposed change to an entity of a connected source,
// with the version it was prepared against, the patch, the provenance of each
// field, the capability, policy and authorisation under which it may be applied,
// its idempotency key, expiry and reconciliation procedure.
//
// Only the form of each field is checked: neither digest is recomputed, no text
// is bounded, `expires_at_ms` meets no clock and no field is related to another.
#include "protocol/ingest/write_back.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;

namespace {

// The desired patch: top-level keys are texts (str, or bin of valid UTF-8);
// the keys of objects nested in it must be str.
constexpr Type t_desired_patch{K::StrMap, &t_plain_json_text_keys};

constexpr Field kChangeSetFields[] = {
    {"schema_version", &t_u16},  // any version is carried; none is singled out
    {"change_set_id", &t_str},
    {"change_set_digest", &t_hex32},
    {"tenant_id", &t_str},
    {"actor", &t_str},
    {"purpose", &t_str},
    {"connector_id", &t_str},
    {"source_instance_id", &t_str},
    {"entity_id", &t_str},
    {"field_scope", &t_str_list},  // order and repeats kept
    {"base_source_version", &t_str},
    {"desired_patch", &t_desired_patch},  // a later repeated key wins, written in key order
    {"source_of_truth_rule", &t_str},
    {"field_provenance", &t_str_map},  // a later repeated key wins, written in key order
    {"required_capability", &t_str},
    {"policy_digest", &t_hex32},
    {"authorization", &t_write_back_authorization_decision},
    {"idempotency_key", &t_str},
    {"expires_at_ms", &t_u64},
    {"reconciliation_procedure", &t_str},
};

}  // namespace

constinit const Record kSourceChangeSet{"SourceChangeSet", {}, kChangeSetFields};
constinit const Type t_source_change_set{.k = K::Record, .rec = &kSourceChangeSet};

}  // namespace ov::protocol::ingest
