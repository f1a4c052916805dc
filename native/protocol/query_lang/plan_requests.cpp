// Parameters of the operations that carry nothing but a query plan: a unified
// query and the plan, provenance and policy explanations. The plan is read and
// written by the query algebra's own record; nothing runs or explains it here.
#include "protocol/query/query.hpp"
#include "protocol/query_lang/requests.hpp"

namespace ov::protocol::query_lang {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kPlanFields[] = {{"plan", &query::t_plan}};

}  // namespace

#define OV_PARAMS(Name) constinit const Record k##Name{#Name, "Method", kPlanFields, kParams}

OV_PARAMS(UnifiedQuery);
OV_PARAMS(ExplainPlan);
OV_PARAMS(ExplainProvenance);
OV_PARAMS(ExplainPolicy);

#undef OV_PARAMS

}  // namespace ov::protocol::query_lang
