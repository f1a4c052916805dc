// The commit of one sealed decision record under an agent-library mutation
// context, guarded by the catalog digest the caller expects. The digest is
// carried as given (the empty text included); comparing it with the current
// catalog is the committing service's business, not the codec's.
#include "protocol/agent_library/agent_library.hpp"
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Field kRequestFields[] = {
    {"context", &agent_library::t_agent_library_mutation_context},
    {"record", &t_decision_record},
    {"expected_catalog_digest", &t_str},
};

constexpr Field kParamsFields[] = {{"request", &t_decision_commit_request}};

}  // namespace

constinit const Record kDecisionCommitRequest{"DecisionCommitRequest", {}, kRequestFields};
constinit const Type t_decision_commit_request{.k = K::Record, .rec = &kDecisionCommitRequest};
constinit const Record kDecisionCommit{"DecisionCommit", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::decision
