// A mutation, given as query text, to be applied under a multi-signature rule.
//
// The params carry the signatures offered, the number required and the kind of
// mutation. Nothing is verified or counted here: a threshold of 0, one above the
// number of signatures, no signatures and repeated ones are all carried as given,
// for the executor to judge.
#include "protocol/governance/governance.hpp"

namespace ov::protocol::governance {

using namespace ov::codec;

namespace {

constexpr Field kParamsFields[] = {
    {"signatures", &t_str_list},  // order and repeats kept
    {"threshold", &t_usize},
    {"mutation_type", &t_str},
    {"query", &t_str},
};

}  // namespace

constinit const Record kApplyMultisigMutation{"ApplyMultisigMutation", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::governance
