// Parameters of Raft membership changes and of tenant placement. A learner's
// address is any text (no format check); voters are any list, order kept and
// duplicates allowed; a move's range may run backwards. The caller's epoch and
// the move id are its own claims, carried as given.
#include "protocol/cluster/cluster.hpp"

namespace ov::protocol::cluster {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Type t_u64_list{K::List, &t_u64};

// ---- Raft membership ----
// No group (absent or nil) is written as nil.
constexpr Field kAddLearnerFields[] = {
    {"group", &t_opt_u64, Presence::Optional},
    {"node_id", &t_u64},
    {"addr", &t_str},
};
constexpr Field kChangeMembershipFields[] = {
    {"group", &t_opt_u64, Presence::Optional},
    {"voters", &t_u64_list},
};

// ---- placement routing ----
// The schema version has the one value "1".
constexpr Variant kRouteSchemaVersions[] = {{"1"}};

}  // namespace

constinit const Enum kPlacementRouteSchemaVersion{"PlacementRouteSchemaVersion", Repr::External, {}, {},
                                                  kRouteSchemaVersions};
constinit const Type t_placement_route_schema_version{.k = K::Enum, .enm = &kPlacementRouteSchemaVersion};

namespace {

constexpr Field kRouteRequestFields[] = {
    {"schema_version", &t_placement_route_schema_version},
    {"tenant_ref", &t_str},
    {"partition_ref", &t_str},
    {"client_epoch", &t_u64},
};

}  // namespace

// A map, or the sequence of its four values.
constinit const Record kPlacementRouteRequest{"PlacementRouteRequest", {}, kRouteRequestFields};
constinit const Type t_placement_route_request{.k = K::Record, .rec = &kPlacementRouteRequest};

namespace {

constexpr Field kRouteFields[] = {{"request", &t_placement_route_request}};

// ---- placement administration ----
// Each operation's fields stand beside the "operation" tag; a sequence gives
// the tag first, then the fields in order.
constexpr Field kAssignFields[] = {
    {"tenant", &t_str},
    {"group", &t_u64},
};
constexpr Field kMoveFields[] = {
    {"tenant", &t_str},
    {"range_start", &t_u64},
    {"range_end", &t_u64},
    {"target", &t_u64},
};
constexpr Field kAbortMoveFields[] = {{"move_id", &t_str}};

constexpr Record kAssign{"Assign", "PlacementAdminOp", kAssignFields};
constexpr Record kMove{"Move", "PlacementAdminOp", kMoveFields};
constexpr Record kAbortMove{"AbortMove", "PlacementAdminOp", kAbortMoveFields};

constexpr Variant kAdminOps[] = {
    {"assign", "Assign", Form::Struct, nullptr, &kAssign},
    {"move", "Move", Form::Struct, nullptr, &kMove},
    {"abort_move", "AbortMove", Form::Struct, nullptr, &kAbortMove},
};

}  // namespace

constinit const Enum kPlacementAdminOp{"PlacementAdminOp", Repr::Internal, "operation", {}, kAdminOps};
constinit const Type t_placement_admin_op{.k = K::Enum, .enm = &kPlacementAdminOp};

namespace {

constexpr Field kAdminFields[] = {{"op", &t_placement_admin_op}};

}  // namespace

#define OV_PARAMS(Name, fields) constinit const Record k##Name{#Name, "Method", fields, kParams}

OV_PARAMS(RaftAddLearner, kAddLearnerFields);
OV_PARAMS(RaftChangeMembership, kChangeMembershipFields);
OV_PARAMS(PlacementRoute, kRouteFields);
OV_PARAMS(PlacementAdmin, kAdminFields);

#undef OV_PARAMS

}  // namespace ov::protocol::cluster
