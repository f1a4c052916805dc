// Parameters of the planned and materialized view operations and of the
// operations that address an object by its name alone. A planned view is
// defined by a query-algebra plan over one graph, a materialized view by a
// distributed graph algorithm over a list of graphs. No field has a default.
#include "protocol/analytics/analytics.hpp"
#include "protocol/query/query.hpp"
#include "protocol/query_lang/requests.hpp"

namespace ov::protocol::query_lang {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

// The plan's own reader is more lenient than the params (sequence form, unknown
// keys skipped); that stays inside `plan`.
constexpr Field kPlanViewFields[] = {
    {"name", &t_str},
    {"graph", &t_str},
    {"plan", &query::t_plan},
};
constexpr Field kMatViewFields[] = {
    {"name", &t_str},
    {"graphs", &t_str_list},  // in the given order, repeats kept
    {"algo", &analytics::t_dist_algo},
};
constexpr Field kRecomputeFields[] = {
    {"derived_id", &t_str},
    // The caller's expectation, carried unchanged and compared with nothing here.
    {"expected_source_graph_version", &t_u64},
};
// Name-only params: a materialized or planned view, a continuous query, a trigger.
constexpr Field kNameFields[] = {{"name", &t_str}};

}  // namespace

#define OV_PARAMS(Name, fields) constinit const Record k##Name{#Name, "Method", fields, kParams}

OV_PARAMS(PlanMatViewDefine, kPlanViewFields);
OV_PARAMS(CreateMatView, kMatViewFields);
OV_PARAMS(RecomputeMaterialization, kRecomputeFields);

OV_PARAMS(GetMatView, kNameFields);
OV_PARAMS(RefreshMatView, kNameFields);
OV_PARAMS(PlanMatViewGet, kNameFields);
OV_PARAMS(PlanMatViewRefresh, kNameFields);
OV_PARAMS(PlanMatViewDrop, kNameFields);
OV_PARAMS(ReadContinuousQuery, kNameFields);
OV_PARAMS(DropContinuousQuery, kNameFields);
OV_PARAMS(DropTrigger, kNameFields);

#undef OV_PARAMS

}  // namespace ov::protocol::query_lang
