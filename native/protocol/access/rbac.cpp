// The access check and role administration operations. Nothing is decided or
// changed here: the params are read strictly and written back.
#include "protocol/access/access.hpp"
#include "protocol/common/access_mode.hpp"

namespace ov::protocol::access {

using namespace ov::codec;

namespace {

// `access` has no default: a check names the mode it asks about.
constexpr Field kCheckAccessFields[] = {
    {"agent_id", &t_str},
    {"access", &t_access_mode},
};

// Roles and grants are newtype payloads: named by a bare text they are refused.
constexpr Variant kAdminOps[] = {
    {"AddRole", {}, Form::Newtype, &t_role},
    {"RemoveRole", {}, Form::Newtype, &t_str},
    {"AddGrant", {}, Form::Newtype, &t_grant},
    {"RemoveGrant", {}, Form::Newtype, &t_grant},
    {"List"},
};

}  // namespace

constinit const Record kCheckAccess{"CheckAccess", "Method", kCheckAccessFields, kDenyUnknown};

constinit const Enum kRbacAdminOp{"RbacAdminOp", Repr::External, {}, {}, kAdminOps};
constinit const Type t_rbac_admin_op{K::Enum, nullptr, 0, {}, nullptr, &kRbacAdminOp};

namespace {
constexpr Field kRbacAdminFields[] = {{"op", &t_rbac_admin_op}};
}  // namespace

constinit const Record kRbacAdmin{"RbacAdmin", "Method", kRbacAdminFields, kDenyUnknown};

}  // namespace ov::protocol::access
