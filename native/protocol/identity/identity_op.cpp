// The `Identity` operation: one operation of the identity directory, named by
// its family under "family" and by the family's own "op" tag in the same flat
// map, with an optional stamp.
#include "protocol/auth/auth.hpp"
#include "protocol/identity/identity.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

namespace {

// In family index order.
constexpr Variant kFamilies[] = {
    {"config", {}, Form::Newtype, &t_config_op},
    {"user", {}, Form::Newtype, &t_user_op},
    {"credential", {}, Form::Newtype, &auth::t_credential_op},
    {"session", {}, Form::Newtype, &auth::t_session_op},
    {"token", {}, Form::Newtype, &auth::t_token_op},
    {"mfa", {}, Form::Newtype, &auth::t_mfa_op},
    {"access", {}, Form::Newtype, &t_access_op},
    {"idp", {}, Form::Newtype, &t_idp_op},
};

}  // namespace

constinit const Enum kIdentityOp{"IdentityOp", Repr::Internal, "family", {}, kFamilies};
constinit const Type t_identity_op{.k = K::Enum, .enm = &kIdentityOp};

namespace {

constexpr Type t_opt_stamp{K::Opt, &t_identity_stamp};
// An absent stamp (or nil) is left out, key and value.
constexpr Field kIdentityFields[] = {
    {"op", &t_identity_op},
    {"stamp", &t_opt_stamp, Presence::Optional, Skip::IfAbsent},
};

}  // namespace

constinit const Record kIdentity{"Identity", "Method", kIdentityFields, kDenyUnknown};

}  // namespace ov::protocol::identity
