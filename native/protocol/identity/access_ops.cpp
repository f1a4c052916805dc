// The access family of the identity directory: roles and groups, a principal's
// group memberships and roles, and the listings of roles and groups. Role
// definitions are those of access control. Only shape and vocabulary are
// checked: no identifier or name has a bound, an alphabet or a form (the empty
// text included), and a group's `roles` have no cap.
#include "protocol/access/access.hpp"
#include "protocol/graph/graph.hpp"
#include "protocol/identity/identity.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

namespace {

constexpr Variant kChangeKinds[] = {{"add"}, {"remove"}};

}  // namespace

constinit const Enum kChangeKind{"ChangeKind", Repr::External, {}, {}, kChangeKinds};
constinit const Type t_change_kind{.k = K::Enum, .enm = &kChangeKind};

namespace {

// `roles` is a set: repeats collapse, members are held in byte order. Both it
// and `mfa_required` are always written. The two change records hold the
// principal in different positions, and their sequence forms follow them.
constexpr Field kGroupUpsertFields[] = {
    {"group_id", &t_str},
    {"name", &t_str},
    {"roles", &t_str_set, Presence::Default},
    {"mfa_required", &t_bool, Presence::Default},
};
constexpr Field kMembershipFields[] = {
    {"group_id", &t_str},
    {"principal_id", &t_str},
    {"change", &t_change_kind},
};
constexpr Field kUserRoleFields[] = {
    {"principal_id", &t_str},
    {"role_id", &t_str},
    {"change", &t_change_kind},
};

}  // namespace

constinit const Record kGroupUpsert{"GroupUpsert", {}, kGroupUpsertFields};
constinit const Record kGroupMembershipChange{"GroupMembershipChange", {}, kMembershipFields};
constinit const Record kUserRoleChange{"UserRoleChange", {}, kUserRoleFields};
constinit const Type t_group_upsert{.k = K::Record, .rec = &kGroupUpsert};
constinit const Type t_group_membership_change{.k = K::Record, .rec = &kGroupMembershipChange};
constinit const Type t_user_role_change{.k = K::Record, .rec = &kUserRoleChange};

namespace {

// An operation with a payload carries it under the one field `request`, beside
// the "op" tag in the same map (or after the tag in the sequence form). The two
// listings carry nothing: other entries of their map are dropped, and their
// sequence form is the tag alone.
constexpr Field kUpsertRoleFields[] = {{"request", &access::t_role_upsert}};
constexpr Field kRefFields[] = {{"request", &graph::t_object_ref}};
constexpr Field kUpsertGroupFields[] = {{"request", &t_group_upsert}};
constexpr Field kMembershipOpFields[] = {{"request", &t_group_membership_change}};
constexpr Field kUserRoleOpFields[] = {{"request", &t_user_role_change}};
constexpr Record kUpsertRole{"UpsertRole", "AccessOp", kUpsertRoleFields};
constexpr Record kRemoveRole{"RemoveRole", "AccessOp", kRefFields};
constexpr Record kUpsertGroup{"UpsertGroup", "AccessOp", kUpsertGroupFields};
constexpr Record kRemoveGroup{"RemoveGroup", "AccessOp", kRefFields};
constexpr Record kChangeMembership{"ChangeMembership", "AccessOp", kMembershipOpFields};
constexpr Record kChangeUserRole{"ChangeUserRole", "AccessOp", kUserRoleOpFields};

constexpr Variant kAccessOps[] = {
    {"upsert_role", "UpsertRole", Form::Struct, nullptr, &kUpsertRole},
    {"remove_role", "RemoveRole", Form::Struct, nullptr, &kRemoveRole},
    {"upsert_group", "UpsertGroup", Form::Struct, nullptr, &kUpsertGroup},
    {"remove_group", "RemoveGroup", Form::Struct, nullptr, &kRemoveGroup},
    {"change_membership", "ChangeMembership", Form::Struct, nullptr, &kChangeMembership},
    {"change_user_role", "ChangeUserRole", Form::Struct, nullptr, &kChangeUserRole},
    {"list_roles", "ListRoles"},
    {"list_groups", "ListGroups"},
};

}  // namespace

constinit const Enum kAccessOp{"AccessOp", Repr::Internal, "op", {}, kAccessOps};
constinit const Type t_access_op{.k = K::Enum, .enm = &kAccessOp};

}  // namespace ov::protocol::identity
