// WebAuthn credentials: the registration of a credential under a session and
// one use of it with its new signature counter.
//
// Credential material travels as text (identifier, COSE public key, AAGUID) and
// nothing of its form is checked, but a refused value of it is described by its
// kind only, like any credential; counters are plain u32, never compared with
// earlier ones. Both records are strict and may arrive as the sequence of their
// values.
#include "protocol/auth/auth.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

namespace {

constexpr Type t_opt_secret{K::Opt, &t_secret};

// `aaguid`: absent or nil is none, also past the end of a sequence; left out when none.
// `transports`: absent is the empty list, nil refused; always written.
constexpr Field kCredentialFields[] = {
    {"session_token", &t_secret},
    {"credential_id", &t_secret},
    {"name", &t_str},
    {"public_key_cose", &t_secret},
    {"sign_count", &t_u32},
    {"aaguid", &t_opt_secret, Presence::Default, Skip::IfAbsent},
    {"transports", &t_str_list, Presence::Default},
};
constexpr Field kUseFields[] = {
    {"session_token", &t_secret},
    {"credential_id", &t_secret},
    {"new_sign_count", &t_u32},
};

}  // namespace

constinit const Record kWebauthnCredential{"WebauthnCredential", {}, kCredentialFields};
constinit const Type t_webauthn_credential{.k = K::Record, .rec = &kWebauthnCredential};
constinit const Record kWebauthnUse{"WebauthnUse", {}, kUseFields};
constinit const Type t_webauthn_use{.k = K::Record, .rec = &kWebauthnUse};

}  // namespace ov::protocol::auth
