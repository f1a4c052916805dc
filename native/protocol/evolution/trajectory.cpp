// The trajectory operations: open a trajectory with opaque properties, append
// one step, ask for one trajectory's discounted return, ask which of several
// trajectories is best. Texts are plain (any UTF-8, empty included), byte
// payloads pass through unparsed, and floats take any value: `gamma` outside
// [0, 1], NaN and the infinities are written back as sent.
//
// Params arrive as a map only; undeclared keys are refused.
#include "protocol/evolution/evolution.hpp"

namespace ov::protocol::evolution {

using namespace ov::codec;

namespace {

constexpr Field kStartFields[] = {{"props_msgpack", &t_bin}};

constexpr Field kAppendFields[] = {
    {"traj_id", &t_str},
    {"action_msgpack", &t_bin},
    {"reward", &t_f64},
    {"state_ref", &t_opt_str, Presence::Optional},
    {"next_state_ref", &t_opt_str, Presence::Optional},
    {"t", &t_u64},
};

constexpr Field kReturnFields[] = {{"traj_id", &t_str}, {"gamma", &t_f64}};
constexpr Field kBestFields[] = {{"traj_ids", &t_str_list}, {"gamma", &t_f64}};

}  // namespace

constinit const Record kStartTrajectory{"StartTrajectory", "Method", kStartFields, kDenyUnknown};
constinit const Record kAppendStep{"AppendStep", "Method", kAppendFields, kDenyUnknown};
constinit const Record kDiscountedReturn{"DiscountedReturn", "Method", kReturnFields, kDenyUnknown};
constinit const Record kBestTrajectory{"BestTrajectory", "Method", kBestFields, kDenyUnknown};

}  // namespace ov::protocol::evolution
