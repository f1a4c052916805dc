// The request of Decide: one tenant's statistical question, where its candidate
// options come from, the component defining the feature schema, an optional
// decision head, the policy reference, typed parameters, an optional bound on
// records and at most eight as-of marks. The codec only carries the bound and
// the marks; what they mean for the decision is the engine's business.
#include "protocol/decision/decision.hpp"

#include "protocol/assembly/assembly.hpp"
#include "protocol/component/component.hpp"
#include "protocol/query_lang/query_lang.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Type t_opt_head{.k = K::Opt, .sub = &component::t_component_dependency};
constexpr Type t_params{.k = K::List, .sub = &query_lang::t_typed_param, .n = 64};
constexpr Type t_opt_max_records{.k = K::Opt, .sub = &t_u16};
constexpr Type t_belief_as_of{.k = K::List, .sub = &t_u64, .n = 8};

// `head` and `max_records` are defaulted, so a sequence may stop before them:
// four elements leave `head` absent and are then refused at `policy`; six to
// nine elements are complete. An empty `belief_as_of` is left out on writing,
// so giving it empty and leaving it out write the same bytes.
constexpr Field kRequestFields[] = {
    {"tenant_id", &t_str},
    {"question", &t_statistical_question},
    {"candidates", &assembly::t_candidate_source},
    {"feature_schema", &component::t_component_dependency},
    {"head", &t_opt_head, Presence::Default},
    {"policy", &assembly::t_decision_policy_ref},
    {"params", &t_params, Presence::Default},
    {"max_records", &t_opt_max_records, Presence::Default},
    {"belief_as_of", &t_belief_as_of, Presence::Default, Skip::IfEmpty},
};

constexpr Field kParamsFields[] = {{"request", &t_decide_request}};

}  // namespace

constinit const Record kDecideRequest{"DecideRequest", {}, kRequestFields};
constinit const Type t_decide_request{.k = K::Record, .rec = &kDecideRequest};
constinit const Record kDecide{"Decide", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::decision
