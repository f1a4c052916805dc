// Temporary elevations of access: the records an elevation request carries and
// the `RbacElevation` operation. Only wire types are checked: no text has a
// bound or an alphabet, no list a cap, `span_ms` no range, and `request_digest`
// is any text.
#include "protocol/access/access.hpp"
#include "protocol/common/access_mode.hpp"

namespace ov::protocol::access {

using namespace ov::codec;

namespace {

constexpr Variant kDelegations[] = {{"direct"}, {"delegated"}};
constexpr Variant kStandings[] = {{"requester"}, {"approver"}};

}  // namespace

constinit const Enum kElevationDelegation{"ElevationDelegation", Repr::External, {}, {}, kDelegations};
constinit const Enum kElevationStanding{"ElevationStanding", Repr::External, {}, {}, kStandings};
constinit const Type t_elevation_delegation{K::Enum, nullptr, 0, {}, nullptr, &kElevationDelegation};
constinit const Type t_elevation_standing{K::Enum, nullptr, 0, {}, nullptr, &kElevationStanding};

namespace {

constexpr Field kScopeFields[] = {
    {"graph", &t_str},
    {"action", &t_access_mode},
};

}  // namespace

constinit const Record kElevationScope{"ElevationScope", {}, kScopeFields};
constinit const Type t_elevation_scope{K::Record, nullptr, 0, {}, &kElevationScope};

namespace {

// Every field is required; lists keep their order and repeats.
constexpr Type t_elevation_scopes{K::List, &t_elevation_scope};
constexpr Field kRequestFields[] = {
    {"elevation_id", &t_str},
    {"scopes", &t_elevation_scopes},
    {"span_ms", &t_u64},
    {"justification", &t_str},
};
constexpr Field kApprovalFields[] = {
    {"elevation_id", &t_str},
    {"request_digest", &t_str},
};
constexpr Field kRevokeFields[] = {{"elevation_id", &t_str}};
constexpr Field kActorFields[] = {
    {"agent_id", &t_str},
    {"parties", &t_str_list},
    {"delegation", &t_elevation_delegation},
    {"standing", &t_elevation_standing},
};

}  // namespace

constinit const Record kElevationRequest{"ElevationRequest", {}, kRequestFields};
constinit const Record kElevationApproval{"ElevationApproval", {}, kApprovalFields};
constinit const Record kElevationRevoke{"ElevationRevoke", {}, kRevokeFields};
constinit const Record kElevationActor{"ElevationActor", {}, kActorFields};
constinit const Type t_elevation_request{K::Record, nullptr, 0, {}, &kElevationRequest};
constinit const Type t_elevation_approval{K::Record, nullptr, 0, {}, &kElevationApproval};
constinit const Type t_elevation_revoke{K::Record, nullptr, 0, {}, &kElevationRevoke};
constinit const Type t_elevation_actor{K::Record, nullptr, 0, {}, &kElevationActor};

// ---- the operation ----

namespace {

// The three operations with a payload carry it under the one field `request`,
// beside the "op" tag in the same map (or after the tag in the sequence form).
constexpr Field kAskFields[] = {{"request", &t_elevation_request}};
constexpr Field kApproveFields[] = {{"request", &t_elevation_approval}};
constexpr Field kRevokeOpFields[] = {{"request", &t_elevation_revoke}};
constexpr Record kAsk{"Request", "RbacElevationOp", kAskFields};
constexpr Record kApprove{"Approve", "RbacElevationOp", kApproveFields};
constexpr Record kRevokeOp{"Revoke", "RbacElevationOp", kRevokeOpFields};

// `list` takes no payload: other entries of its map are dropped.
constexpr Variant kElevationOps[] = {
    {"request", "Request", Form::Struct, nullptr, &kAsk},
    {"approve", "Approve", Form::Struct, nullptr, &kApprove},
    {"revoke", "Revoke", Form::Struct, nullptr, &kRevokeOp},
    {"list", "List"},
};

}  // namespace

constinit const Enum kRbacElevationOp{"RbacElevationOp", Repr::Internal, "op", {}, kElevationOps};
constinit const Type t_rbac_elevation_op{K::Enum, nullptr, 0, {}, nullptr, &kRbacElevationOp};

namespace {

// An absent actor (or one given as nil) is left out, key and value.
constexpr Type t_opt_elevation_actor{K::Opt, &t_elevation_actor};
constexpr Field kRbacElevationFields[] = {
    {"op", &t_rbac_elevation_op},
    {"actor", &t_opt_elevation_actor, Presence::Optional, Skip::IfAbsent},
};

}  // namespace

constinit const Record kRbacElevation{"RbacElevation", "Method", kRbacElevationFields, kDenyUnknown};

}  // namespace ov::protocol::access
