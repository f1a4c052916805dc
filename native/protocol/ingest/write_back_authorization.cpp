// How the write-back of a change set was authorised: the mode, a reference to
// the authorisation, the digests of the decision and of its input and output,
// and the verdict. `authorized` may be false under any mode; nothing here is
// compared with the change set that carries the decision.
#include "protocol/ingest/write_back.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;

namespace {

constexpr Variant kModeVariants[] = {{"proposal_approval"}, {"standing_policy"}, {"manual_trigger"}};

constexpr Field kDecisionFields[] = {
    {"mode", &t_write_back_authorization_mode},
    {"authorization_ref", &t_str},
    {"decision_digest", &t_hex32},
    {"input_digest", &t_hex32},
    {"output_digest", &t_hex32},
    {"authorized", &t_bool},
};

}  // namespace

constinit const Enum kWriteBackAuthorizationMode{"WriteBackAuthorizationMode", Repr::External, {}, {}, kModeVariants};
constinit const Type t_write_back_authorization_mode{.k = K::Enum, .enm = &kWriteBackAuthorizationMode};
constinit const Record kWriteBackAuthorizationDecision{"WriteBackAuthorizationDecision", {}, kDecisionFields};
constinit const Type t_write_back_authorization_decision{.k = K::Record, .rec = &kWriteBackAuthorizationDecision};

}  // namespace ov::protocol::ingest
