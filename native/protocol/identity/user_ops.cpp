// The user family of the identity directory: creating a user, updating its
// profile, setting its status, unlocking it, getting, listing and resolving
// users. Only shape and vocabulary are checked: no text has a bound, an
// alphabet or a form (the empty text included), and `roles` and `groups` have
// no cap.
#include "protocol/graph/graph.hpp"
#include "protocol/identity/identity.hpp"
#include "protocol/query_lang/query_lang.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

namespace {

constexpr Variant kPrincipalKinds[] = {{"human"}, {"service"}};
constexpr Variant kUserStatuses[] = {
    {"active"}, {"disabled"}, {"pending_reset"}, {"pending_verification"}, {"deprovisioned"},
};

}  // namespace

constinit const Enum kPrincipalKind{"PrincipalKind", Repr::External, {}, {}, kPrincipalKinds};
constinit const Enum kUserStatus{"UserStatus", Repr::External, {}, {}, kUserStatuses};
constinit const Type t_principal_kind{.k = K::Enum, .enm = &kPrincipalKind};
constinit const Type t_user_status{.k = K::Enum, .enm = &kUserStatus};

namespace {

// Optional texts are nil or absent alike and are written only when given.
// `roles` and `groups` are sets: repeats collapse, members are held in byte
// order. The initial password is a secret: a refused value is described by its
// kind only; left out it is the empty text, and nil is refused. Both it and
// `must_change` are always written.
constexpr Field kCreateUserFields[] = {
    {"username", &t_str},
    {"kind", &t_principal_kind},
    {"principal_id", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"display_name", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"email", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"roles", &t_str_set, Presence::Default},
    {"groups", &t_str_set, Presence::Default},
    {"password", &t_secret, Presence::Default},
    {"must_change", &t_bool, Presence::Default},
};
constexpr Field kUserUpdateFields[] = {
    {"principal_id", &t_str},
    {"username", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"display_name", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"email", &t_opt_str, Presence::Default, Skip::IfAbsent},
};
constexpr Field kUserStatusChangeFields[] = {
    {"principal_id", &t_str},
    {"status", &t_user_status},
};

}  // namespace

constinit const Record kCreateUserRequest{"CreateUserRequest", {}, kCreateUserFields};
constinit const Record kUserUpdate{"UserUpdate", {}, kUserUpdateFields};
constinit const Record kUserStatusChange{"UserStatusChange", {}, kUserStatusChangeFields};
constinit const Type t_create_user_request{.k = K::Record, .rec = &kCreateUserRequest};
constinit const Type t_user_update{.k = K::Record, .rec = &kUserUpdate};
constinit const Type t_user_status_change{.k = K::Record, .rec = &kUserStatusChange};

namespace {

// Every operation carries its payload under the one field `request`, beside
// the "op" tag in the same map (or after the tag in the sequence form).
constexpr Field kCreateFields[] = {{"request", &t_create_user_request}};
constexpr Field kUpdateFields[] = {{"request", &t_user_update}};
constexpr Field kSetStatusFields[] = {{"request", &t_user_status_change}};
constexpr Field kRefFields[] = {{"request", &graph::t_object_ref}};
constexpr Field kListFields[] = {{"request", &query_lang::t_list_query}};
constexpr Record kCreate{"Create", "UserOp", kCreateFields};
constexpr Record kUpdate{"Update", "UserOp", kUpdateFields};
constexpr Record kSetStatus{"SetStatus", "UserOp", kSetStatusFields};
constexpr Record kUnlock{"Unlock", "UserOp", kRefFields};
constexpr Record kGet{"Get", "UserOp", kRefFields};
constexpr Record kList{"List", "UserOp", kListFields};
constexpr Record kResolve{"Resolve", "UserOp", kRefFields};

constexpr Variant kUserOps[] = {
    {"create", "Create", Form::Struct, nullptr, &kCreate},
    {"update", "Update", Form::Struct, nullptr, &kUpdate},
    {"set_status", "SetStatus", Form::Struct, nullptr, &kSetStatus},
    {"unlock", "Unlock", Form::Struct, nullptr, &kUnlock},
    {"get", "Get", Form::Struct, nullptr, &kGet},
    {"list", "List", Form::Struct, nullptr, &kList},
    {"resolve", "Resolve", Form::Struct, nullptr, &kResolve},
};

}  // namespace

constinit const Enum kUserOp{"UserOp", Repr::Internal, "op", {}, kUserOps};
constinit const Type t_user_op{.k = K::Enum, .enm = &kUserOp};

}  // namespace ov::protocol::identity
