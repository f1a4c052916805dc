// The reward assigned to one captured trajectory: its value in millionths, the
// verifier that produced it (identifier and digest, neither looked up) and the
// kind of evidence behind it. Any value, negative or zero, and any pairing of
// evidence and verifier is accepted.
#include "protocol/evolution/evolution.hpp"

namespace ov::protocol::evolution {

using namespace ov::codec;

namespace {

constexpr Type t_resource_id{.k = K::Id, .n = 1024, .label = "resource id"};

constexpr Variant kEvidence[] = {{"independent_verifier"}, {"rubric"}, {"self_reported"}};

constexpr Field kRewardFields[] = {
    {"value_micros", &t_i64},
    {"verifier_id", &t_resource_id},
    {"verifier_digest", &t_hex32},
    {"evidence", &t_reward_evidence},
};

}  // namespace

constinit const Enum kRewardEvidence{"RewardEvidence", Repr::External, {}, {}, kEvidence};
constinit const Type t_reward_evidence{.k = K::Enum, .enm = &kRewardEvidence};
constinit const Record kRewardRecord{"RewardRecord", {}, kRewardFields};
constinit const Type t_reward_record{.k = K::Record, .rec = &kRewardRecord};
constinit const Type t_opt_reward_record{.k = K::Opt, .sub = &t_reward_record};

}  // namespace ov::protocol::evolution
