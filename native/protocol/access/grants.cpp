// Grants and roles of role-based access control: the rules that role
// administration adds and removes, and the role definitions that the identity
// directory upserts. Only shape and vocabulary are checked; every text is kept
// as sent, empty texts included.
#include "protocol/access/access.hpp"

namespace ov::protocol::access {

using namespace ov::codec;

namespace {

constexpr Variant kActions[] = {{"Read"}, {"Write"}, {"Admin"}};
constexpr Variant kEffects[] = {{"Allow"}, {"Deny"}};
// `All` selects every resource; the others carry a pattern, a label or a graph name.
constexpr Variant kScopes[] = {
    {"All"},
    {"Pattern", {}, Form::Newtype, &t_str},
    {"Label", {}, Form::Newtype, &t_str},
    {"Graph", {}, Form::Newtype, &t_str},
};

}  // namespace

constinit const Enum kGrantAction{"GrantAction", Repr::External, {}, {}, kActions};
constinit const Enum kGrantEffect{"GrantEffect", Repr::External, {}, {}, kEffects};
constinit const Enum kGrantScope{"GrantScope", Repr::External, {}, {}, kScopes};
constinit const Type t_grant_action{K::Enum, nullptr, 0, {}, nullptr, &kGrantAction};
constinit const Type t_grant_effect{K::Enum, nullptr, 0, {}, nullptr, &kGrantEffect};
constinit const Type t_grant_scope{K::Enum, nullptr, 0, {}, nullptr, &kGrantScope};

namespace {

constexpr Field kGrantFields[] = {
    {"role", &t_str},
    {"resource", &t_grant_scope},
    {"action", &t_grant_action},
    {"effect", &t_grant_effect},
};
// `parents` keeps order and repeats; left out (also off the end of the sequence) it is empty.
constexpr Field kRoleFields[] = {
    {"name", &t_str},
    {"parents", &t_str_list, Presence::Default},
};
constexpr Field kRoleGraphGrantFields[] = {
    {"resource", &t_grant_scope},
    {"action", &t_grant_action},
    {"effect", &t_grant_effect},
};

}  // namespace

// Grants and roles pass over keys that are none of their fields; the rules
// inside a role definition refuse them.
constinit const Record kGrant{"Grant", {}, kGrantFields, kSeqForm};
constinit const Type t_grant{K::Record, nullptr, 0, {}, &kGrant};
constinit const Record kRole{"Role", {}, kRoleFields, kSeqForm};
constinit const Type t_role{K::Record, nullptr, 0, {}, &kRole};
constinit const Record kRoleGraphGrant{"RoleGraphGrant", {}, kRoleGraphGrantFields};
constinit const Type t_role_graph_grant{K::Record, nullptr, 0, {}, &kRoleGraphGrant};

namespace {

constexpr Type t_role_graph_grants{K::List, &t_role_graph_grant};

// `scopes` is a set: repeats collapse and the members are held in byte order.
// An absent `description` is written without its key; given as nil it still
// counts as given.
constexpr Field kRoleUpsertFields[] = {
    {"role_id", &t_str},
    {"name", &t_str},
    {"description", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"scopes", &t_str_set, Presence::Default},
    {"graph_grants", &t_role_graph_grants, Presence::Default},
};

}  // namespace

constinit const Record kRoleUpsert{"RoleUpsert", {}, kRoleUpsertFields};
constinit const Type t_role_upsert{K::Record, nullptr, 0, {}, &kRoleUpsert};

}  // namespace ov::protocol::access
