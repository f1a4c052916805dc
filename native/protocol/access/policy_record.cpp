// A policy record binds a policy to one object: which policy, for which object
// and tenant, with which classification, policy version, subject set, retention
// policy and legal hold, and whether the binding is put in place or taken away.
// The record is carried, not interpreted: texts are free (any length, the empty
// text included) and nothing is decided about access.
//
// Read from a map (keys by name or position) or from the sequence of its nine
// values; a key that names no field, and a position of 9 or more, is skipped
// with its value. The first seven fields are required; an absent
// `retention_policy` reads as the empty text and an absent `legal_hold` as
// false (a sequence of seven or eight values is complete). Written with all
// nine fields.
#include "protocol/access/policy_record.hpp"

#include "protocol/change/change.hpp"

namespace ov::protocol::access {

using namespace ov::codec;

namespace {

constexpr Field kFields[] = {
    {"policy_id", &t_str},
    {"operation", &change::t_record_operation},
    {"object_id", &t_str},
    {"tenant", &t_str},
    {"classification", &t_str},
    {"policy_version", &t_str},
    {"subject_set_digest", &t_str},
    {"retention_policy", &t_str, Presence::Default},
    {"legal_hold", &t_bool, Presence::Default},
};

}  // namespace

constinit const Record kPolicyRecord{"PolicyRecord", {}, kFields, kSeqForm};
constinit const Type t_policy_record{.k = K::Record, .rec = &kPolicyRecord};
constinit const Type t_policy_record_list{.k = K::List, .sub = &t_policy_record};

}  // namespace ov::protocol::access
