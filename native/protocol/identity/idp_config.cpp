// The configuration of one identity provider: its protocol, display name,
// whether it is enabled, its settings as JSON text, a reference to its secret,
// its just-in-time policy, the e-mail domains it serves, its place in the order
// of providers and its claim-mapping rules.
//
// `config_json` is carried as received: it is not parsed, nor compared with the
// kind. `email_domains` keeps its order and its duplicates. No field is tied to
// another: every combination that reads is accepted.
#include "protocol/identity/identity.hpp"
#include "protocol/ingest/ingest.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

namespace {

constexpr Variant kIdpKinds[] = {{"oidc"}, {"saml"}, {"ldap"}, {"scim"}};
constexpr Variant kJitPolicies[] = {{"deny"}, {"create"}, {"link_by_verified_email"}};

}  // namespace

constinit const Enum kIdpKind{"IdpKind", Repr::External, {}, {}, kIdpKinds};
constinit const Type t_idp_kind{.k = K::Enum, .enm = &kIdpKind};
constinit const Enum kJitPolicy{"JitPolicy", Repr::External, {}, {}, kJitPolicies};
constinit const Type t_jit_policy{.k = K::Enum, .enm = &kJitPolicy};

namespace {

// The trailing list and order fields take their empty or zero value when
// missing and are always written.
constexpr Field kIdpConfigFields[] = {
    {"idp_id", &t_str},
    {"kind", &t_idp_kind},
    {"display_name", &t_str},
    {"enabled", &t_bool},
    {"config_json", &t_str},
    {"secret_ref", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"jit_policy", &t_jit_policy},
    {"email_domains", &t_str_list, Presence::Default},
    {"order", &t_u32, Presence::Default},
    {"rules", &ingest::t_mapping_rules, Presence::Default},
};

}  // namespace

constinit const Record kIdpConfig{"IdpConfig", {}, kIdpConfigFields};
constinit const Type t_idp_config{.k = K::Record, .rec = &kIdpConfig};

}  // namespace ov::protocol::identity
