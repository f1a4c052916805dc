// A move of the identity directory to another mode, guarded by the epoch the
// caller expects and signed off by the key `issuer_kid` names.
//
// The record is strict (unknown keys refused) and may arrive as the sequence of
// its five values; the optional `local_fallback` and `ack` read nil as absent
// and are left out on output when absent. The epoch, the acknowledgement and the
// key id are the caller's own assertions: nothing here checks them.
#include "protocol/decision/decision.hpp"
#include "protocol/identity/identity.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Variant kFallbacks[] = {{"off"}, {"break_glass"}, {"full"}};

}  // namespace

constinit const Enum kLocalFallback{"LocalFallback", Repr::External, {}, {}, kFallbacks};
constinit const Type t_local_fallback{.k = K::Enum, .enm = &kLocalFallback};

namespace {

constexpr Type t_opt_local_fallback{K::Opt, &t_local_fallback};

constexpr Field kModeTransitionFields[] = {
    {"expected_epoch", &t_u64},
    {"to", &identity::t_directory_mode},
    {"local_fallback", &t_opt_local_fallback, Presence::Default, Skip::IfAbsent},
    {"ack", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"issuer_kid", &t_str},
};

}  // namespace

constinit const Record kModeTransition{"ModeTransition", {}, kModeTransitionFields};
constinit const Type t_mode_transition{.k = K::Record, .rec = &kModeTransition};

}  // namespace ov::protocol::decision
