// Control leases: tenant-scoped leases named by the caller, each carrying a
// grant (a JSON object) and three times in milliseconds.
//
// Issue, transition and listing carry their record under the single key
// `request`; a lease read names `tenant` and `lease_id` directly. The records
// are strict and may arrive as the sequence of their values. Nothing is derived
// or checked: the lease id and the idempotency key are the caller's, the times
// are not ordered against each other or a clock, and a transition's expected
// revision is only carried.
#include "protocol/governance/governance.hpp"

namespace ov::protocol::governance {

using namespace ov::codec;

namespace {

constexpr Variant kStatusVariants[] = {{"active"}, {"consumed"}, {"revoked"}, {"expired"}};
// There is no transition back to `active`.
constexpr Variant kFinalStatusVariants[] = {{"consumed"}, {"revoked"}, {"expired"}};

}  // namespace

constinit const Enum kControlLeaseStatus{"ControlLeaseStatus", Repr::External, {}, {}, kStatusVariants};
constinit const Enum kControlLeaseFinalStatus{"ControlLeaseFinalStatus", Repr::External, {}, {}, kFinalStatusVariants};
constinit const Type t_control_lease_status{.k = K::Enum, .enm = &kControlLeaseStatus};
constinit const Type t_control_lease_final_status{.k = K::Enum, .enm = &kControlLeaseFinalStatus};

// A JSON object: a map (anything else, nil included, is refused as expecting "a
// map") whose keys are texts, a str or a bin of valid UTF-8 alike, and whose
// values are lenient JSON values (nested objects keep the plain JSON key rule).
// A repeated key keeps its later value.
constinit const Type t_json_object{K::StrMap, &t_plain_json};

namespace {

constexpr Field kIssueFields[] = {
    {"tenant", &t_str},
    {"lease_id", &t_str},
    {"kind", &t_str},
    {"grant", &t_json_object},
    {"issued_at_ms", &t_u64},
    {"expires_at_ms", &t_u64},
    {"hard_expires_at_ms", &t_u64},
    {"idempotency_key", &t_str},
};

constexpr Field kTransitionFields[] = {
    {"tenant", &t_str},
    {"lease_id", &t_str},
    {"expected_revision", &t_u64},
    {"to", &t_control_lease_final_status},
    {"idempotency_key", &t_str},
};

constexpr Type t_opt_status{K::Opt, &t_control_lease_status};
constexpr Type t_opt_json_object{K::Opt, &t_json_object};

// The four filters may be left out, also off the end of the sequence form (which
// then stops at `limit`, reported missing at its own position); absent ones are
// written as nil. An empty `grant_match` is a filter, unlike an absent one.
constexpr Field kListFields[] = {
    {"tenant", &t_str},
    {"kind", &t_opt_str, Presence::Default},
    {"status", &t_opt_status, Presence::Default},
    {"grant_match", &t_opt_json_object, Presence::Default},
    {"cursor", &t_opt_str, Presence::Default},
    {"limit", &t_u32},
};

}  // namespace

constinit const Record kIssueControlLeaseRequest{"IssueControlLeaseRequest", {}, kIssueFields, kStrict};
constinit const Record kTransitionControlLeaseRequest{"TransitionControlLeaseRequest", {}, kTransitionFields, kStrict};
constinit const Record kListControlLeasesRequest{"ListControlLeasesRequest", {}, kListFields, kStrict};

namespace {

constexpr Type t_issue_request{.k = K::Record, .rec = &kIssueControlLeaseRequest};
constexpr Type t_transition_request{.k = K::Record, .rec = &kTransitionControlLeaseRequest};
constexpr Type t_list_request{.k = K::Record, .rec = &kListControlLeasesRequest};

constexpr Field kIssueParams[] = {{"request", &t_issue_request}};
constexpr Field kTransitionParams[] = {{"request", &t_transition_request}};
constexpr Field kListParams[] = {{"request", &t_list_request}};
constexpr Field kGetParams[] = {{"tenant", &t_str}, {"lease_id", &t_str}};

}  // namespace

constinit const Record kIssueControlLease{"IssueControlLease", "Method", kIssueParams, kDenyUnknown};
constinit const Record kTransitionControlLease{"TransitionControlLease", "Method", kTransitionParams, kDenyUnknown};
constinit const Record kGetControlLease{"GetControlLease", "Method", kGetParams, kDenyUnknown};
constinit const Record kListControlLeases{"ListControlLeases", "Method", kListParams, kDenyUnknown};

}  // namespace ov::protocol::governance
