// Agent identities: the params of `RegisterIdentity` (an agent with its role in
// the agent hierarchy, its teams, a signature and its role names) and of
// `GetIdentity` (the agent asked about). Lists are kept exactly as received:
// order, repeats and count are the registry's business, not the codec's.
#include "protocol/identity/identity.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

namespace {

// A manager's record skips keys it does not know, unlike the params around it.
constexpr Field kManagerFields[] = {{"subordinates", &t_str_list}};
constexpr Record kManager{"Manager", "AgentRole", kManagerFields, kSeqForm};

constexpr Variant kAgentRoles[] = {
    {"System"},
    {"Manager", {}, Form::Struct, nullptr, &kManager},
    {"Agent"},
};

}  // namespace

constinit const Enum kAgentRole{"AgentRole", Repr::External, {}, {}, kAgentRoles};
constinit const Type t_agent_role{.k = K::Enum, .enm = &kAgentRole};

namespace {

// The signature is carried as text and checked by nobody here.
constexpr Field kRegisterIdentityFields[] = {
    {"agent_id", &t_str},
    {"role", &t_agent_role},
    {"teams", &t_str_list},
    {"signature", &t_str},
    {"roles", &t_str_list},
};

constexpr Field kGetIdentityFields[] = {{"agent_id", &t_str}};

}  // namespace

constinit const Record kRegisterIdentity{"RegisterIdentity", "Method", kRegisterIdentityFields, kDenyUnknown};
constinit const Record kGetIdentity{"GetIdentity", "Method", kGetIdentityFields, kDenyUnknown};

}  // namespace ov::protocol::identity
