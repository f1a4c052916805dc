// The identity stamp: the acting principal of an identity operation and the
// values that accompany it (a minted principal id, a password hash, the outcome
// of a password check, token hashes, a sealed secret, a TOTP step, the
// engine-loopback flag). All of them are data here: read strictly, written back,
// never computed or verified.
#include "protocol/identity/identity.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

namespace {

constexpr Type t_opt_secret{K::Opt, &t_secret};
constexpr Type t_secret_list{K::List, &t_secret};

// Who acts: all three fields are needed, in either form; scopes come out sorted
// and without repeats.
constexpr Field kActorFields[] = {
    {"principal_id", &t_str},
    {"delegated", &t_bool},
    {"scopes", &t_str_set},
};

// `principal_id` may be left out of the map (none) but not off the sequence,
// and is always written (nil when none); `generation` and `rehash` may be left
// off either form and are written only when present.
constexpr Field kPasswordCheckFields[] = {
    {"principal_id", &t_opt_str, Presence::Optional},
    {"generation", &t_opt_u64, Presence::Default, Skip::IfAbsent},
    {"matched", &t_bool},
    {"rehash", &t_opt_secret, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kIdentityActor{"IdentityActor", {}, kActorFields};
constinit const Type t_identity_actor{.k = K::Record, .rec = &kIdentityActor};
constinit const Record kPasswordCheck{"PasswordCheck", {}, kPasswordCheckFields};
constinit const Type t_password_check{.k = K::Record, .rec = &kPasswordCheck};

namespace {

constexpr Type t_opt_password_check{K::Opt, &t_password_check};

// Only the actor is needed; every later field may be left off either form.
// Optional values are left out when absent; the token hashes (in their order,
// repeats kept) and the loopback flag are always written.
constexpr Field kStampFields[] = {
    {"actor", &t_identity_actor},
    {"minted_principal_id", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"password_hash", &t_opt_secret, Presence::Default, Skip::IfAbsent},
    {"password_check", &t_opt_password_check, Presence::Default, Skip::IfAbsent},
    {"token_hashes", &t_secret_list, Presence::Default},
    {"sealed_secret", &t_opt_secret, Presence::Default, Skip::IfAbsent},
    {"totp_step", &t_opt_u64, Presence::Default, Skip::IfAbsent},
    {"engine_loopback", &t_bool, Presence::Default},
};

}  // namespace

constinit const Record kIdentityStamp{"IdentityStamp", {}, kStampFields};
constinit const Type t_identity_stamp{.k = K::Record, .rec = &kIdentityStamp};

}  // namespace ov::protocol::identity
