// The credential family of identity operations: set or change a password,
// authenticate with a user name and password, log in through an external
// identity provider, and bootstrap a session.
//
// Passwords and session tokens are credentials: a refused value is described
// by its kind only, never by its content.
#include "protocol/auth/auth.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

namespace {

constexpr Type t_claim_map{K::StrMap, &t_str_list};  // ordered by key, a later key replaces an earlier one

constexpr Field kPasswordSetFields[] = {
    {"principal_id", &t_str},
    {"password", &t_secret},
    {"must_change", &t_bool, Presence::Default},
};
constexpr Field kPasswordChangeFields[] = {
    {"current", &t_secret},
    {"new", &t_secret},
};
// Without an address prefix the key is left out; an absent new password is the
// empty one, always written. Optional texts may also be missing at the end of
// the sequence form.
constexpr Field kAuthenticateFields[] = {
    {"username", &t_str},
    {"password", &t_secret},
    {"session_token", &t_secret},
    {"ip_prefix", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"new_password", &t_secret, Presence::Default},
};
// The claims map is always written (empty when absent); a hint or prefix that
// is none is left out.
constexpr Field kExternalLoginFields[] = {
    {"idp_id", &t_str},
    {"subject", &t_str},
    {"claims", &t_claim_map, Presence::Default},
    {"username_hint", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"session_token", &t_secret},
    {"ip_prefix", &t_opt_str, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kPasswordSet{"PasswordSet", {}, kPasswordSetFields};
constinit const Record kPasswordChange{"PasswordChange", {}, kPasswordChangeFields};
constinit const Record kAuthenticateRequest{"AuthenticateRequest", {}, kAuthenticateFields};
constinit const Record kExternalLogin{"ExternalLogin", {}, kExternalLoginFields};
constinit const Type t_password_set{.k = K::Record, .rec = &kPasswordSet};
constinit const Type t_password_change{.k = K::Record, .rec = &kPasswordChange};
constinit const Type t_authenticate_request{.k = K::Record, .rec = &kAuthenticateRequest};
constinit const Type t_external_login{.k = K::Record, .rec = &kExternalLogin};

namespace {

// Each operation carries its payload under the one field `request`, beside the
// "op" tag in the same map (or after the tag in the sequence form).
constexpr Field kSetFields[] = {{"request", &t_password_set}};
constexpr Field kChangeFields[] = {{"request", &t_password_change}};
constexpr Field kAuthenticateOpFields[] = {{"request", &t_authenticate_request}};
constexpr Field kExternalOpFields[] = {{"request", &t_external_login}};
constexpr Field kBootstrapFields[] = {{"request", &t_session_touch}};
constexpr Record kSetPassword{"SetPassword", "CredentialOp", kSetFields};
constexpr Record kChangePassword{"ChangePassword", "CredentialOp", kChangeFields};
constexpr Record kAuthenticate{"Authenticate", "CredentialOp", kAuthenticateOpFields};
constexpr Record kExternalLoginOp{"ExternalLogin", "CredentialOp", kExternalOpFields};
constexpr Record kBootstrapSession{"BootstrapSession", "CredentialOp", kBootstrapFields};

// In index order.
constexpr Variant kCredentialOps[] = {
    {"set_password", "SetPassword", Form::Struct, nullptr, &kSetPassword},
    {"change_password", "ChangePassword", Form::Struct, nullptr, &kChangePassword},
    {"authenticate", "Authenticate", Form::Struct, nullptr, &kAuthenticate},
    {"external_login", "ExternalLogin", Form::Struct, nullptr, &kExternalLoginOp},
    {"bootstrap_session", "BootstrapSession", Form::Struct, nullptr, &kBootstrapSession},
};

}  // namespace

constinit const Enum kCredentialOp{"CredentialOp", Repr::Internal, "op", {}, kCredentialOps};
constinit const Type t_credential_op{.k = K::Enum, .enm = &kCredentialOp};

}  // namespace ov::protocol::auth
