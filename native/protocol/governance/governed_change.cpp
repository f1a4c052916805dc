// Changes held for approval: a proposal, an approval, and the actor on whose
// behalf a request is made, carried by the `GovernedChange` operation.
//
// The records are strict (unknown keys refused, every field required) and may
// arrive as the sequence of their values. The operation is tagged by "op" inside
// its own map, wherever the tag stands among the payload's entries, or comes as
// the sequence of the name and the payload's values; `list` carries nothing and
// drops whatever else its map holds. The params hold the key "op" twice over:
// once as their field, once as the operation's tag.
#include "protocol/governance/governance.hpp"

namespace ov::protocol::governance {

using namespace ov::codec;

namespace {

constexpr Field kProposalFields[] = {
    {"change_id", &t_str},
    {"kind", &t_str},
    {"target", &t_str},
    {"digest", &t_str},  // any text: no hexadecimal or prefixed form is asked for
    {"justification", &t_str},
    {"proposal_ttl_ms", &t_u64},
    {"window_ms", &t_u64},
};
constexpr Field kApprovalFields[] = {
    {"change_id", &t_str},
    {"digest", &t_str},
};
constexpr Field kActorFields[] = {
    {"agent_id", &t_str},
    {"parties", &t_str_list},
    {"delegated", &t_bool},
    {"scopes", &t_str_set},
};

}  // namespace

constinit const Record kGovernedProposal{"GovernedProposal", {}, kProposalFields, kStrict};
constinit const Type t_governed_proposal{.k = K::Record, .rec = &kGovernedProposal};
constinit const Record kGovernedApproval{"GovernedApproval", {}, kApprovalFields, kStrict};
constinit const Type t_governed_approval{.k = K::Record, .rec = &kGovernedApproval};
constinit const Record kGovernedActor{"GovernedActor", {}, kActorFields, kStrict};
constinit const Type t_governed_actor{.k = K::Record, .rec = &kGovernedActor};

namespace {

constexpr Field kProposeFields[] = {{"request", &t_governed_proposal}};
constexpr Field kApproveFields[] = {{"request", &t_governed_approval}};
constexpr Field kChangeIdFields[] = {{"change_id", &t_str}};
constexpr Record kPropose{"Propose", "GovernedChangeOp", kProposeFields, kStrict};
constexpr Record kApprove{"Approve", "GovernedChangeOp", kApproveFields, kStrict};
constexpr Record kRevoke{"Revoke", "GovernedChangeOp", kChangeIdFields, kStrict};
constexpr Record kGet{"Get", "GovernedChangeOp", kChangeIdFields, kStrict};

constexpr Variant kOpVariants[] = {
    {"propose", "Propose", Form::Struct, nullptr, &kPropose},
    {"approve", "Approve", Form::Struct, nullptr, &kApprove},
    {"revoke", "Revoke", Form::Struct, nullptr, &kRevoke},
    {"get", "Get", Form::Struct, nullptr, &kGet},
    {"list", "List", Form::Unit},
};

}  // namespace

constinit const Enum kGovernedChangeOp{"GovernedChangeOp", Repr::Internal, "op", {}, kOpVariants};
constinit const Type t_governed_change_op{.k = K::Enum, .enm = &kGovernedChangeOp};

namespace {

constexpr Type t_opt_actor{K::Opt, &t_governed_actor};

// An actor given as nil is no actor; either way its entry is left out.
constexpr Field kParamsFields[] = {
    {"op", &t_governed_change_op},
    {"actor", &t_opt_actor, Presence::Optional, Skip::IfAbsent},
};

}  // namespace

constinit const Record kGovernedChange{"GovernedChange", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::governance
