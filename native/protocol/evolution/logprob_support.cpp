// The log-probability outputs an open-weight endpoint supports: whether it
// returns the chosen token's log-probability, how many top alternatives (0 when
// not stated) and whether it can draw auxiliary samples (false when not stated).
#include "protocol/evolution/evolution.hpp"

namespace ov::protocol::evolution {

using namespace ov::codec;

namespace {

constexpr Field kLogprobFields[] = {
    {"chosen_token", &t_bool},
    {"top_k", &t_u16, Presence::Default},
    {"auxiliary_draws", &t_bool, Presence::Default},
};

}  // namespace

constinit const Record kLogprobSupport{"LogprobSupport", {}, kLogprobFields};
constinit const Type t_logprob_support{.k = K::Record, .rec = &kLogprobSupport};

}  // namespace ov::protocol::evolution
