// Submitting work items, one or a batch. A submission carries the whole request
// context it is made under; a batch carries its own context and idempotency key
// beside those of each item, and nothing compares the two levels. No field is
// checked beyond its wire type: digests, identifiers and `kind` are opaque text.
#include "protocol/capacity/capacity.hpp"
#include "protocol/governance/governance.hpp"
#include "protocol/request_context.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

namespace {

constexpr Type t_opt_f64{K::Opt, &t_f64};  // an integer deadline is held, and written, as a float
constexpr Type t_opt_budget{K::Opt, &capacity::t_enrichment_budget_reservation};

// The item identifier and the deadline may be left out of the map form (none,
// written back as nil); the sequence form holds all seventeen values.
constexpr Field kSubmitFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"context", &t_request_context},
    {"work_item_id", &t_opt_str, Presence::Optional},
    {"idempotency_key", &t_str},
    {"command_digest", &t_str},
    {"kind", &t_str},
    {"priority", &t_i64},
    {"depends_on", &t_str_list},
    {"input_ref", &t_str},
    {"policy_digest", &t_str},
    {"catalog_digest", &t_str},
    {"model_digest", &t_str},
    {"max_attempts", &t_u64},
    {"deadline_unix", &t_opt_f64, Presence::Optional},
    {"metadata", &governance::t_json_object},  // a later repeated key wins, written in key order
    {"provenance_refs", &t_str_list},
    {"max_tenant_in_flight", &t_u64},
};

}  // namespace

constinit const Record kSubmitWorkItemRequest{"SubmitWorkItemRequest", {}, kSubmitFields};
constinit const Type t_submit_work_item_request{.k = K::Record, .rec = &kSubmitWorkItemRequest};

namespace {

constexpr Type t_submit_list{K::List, &t_submit_work_item_request};  // no item cap, may be empty

// The budget is the one field the sequence form may leave off; when none it is
// left out of the written record.
constexpr Field kBatchFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"context", &t_request_context},
    {"idempotency_key", &t_str},
    {"requests", &t_submit_list},
    {"enrichment_budget", &t_opt_budget, Presence::Default, Skip::IfAbsent},
};

}  // namespace

constinit const Record kSubmitWorkItemsRequest{"SubmitWorkItemsRequest", {}, kBatchFields};
constinit const Type t_submit_work_items_request{.k = K::Record, .rec = &kSubmitWorkItemsRequest};

namespace {
constexpr Field kSubmitParamsFields[] = {{"request", &t_submit_work_item_request}};
constexpr Field kBatchParamsFields[] = {{"request", &t_submit_work_items_request}};
}  // namespace

// Params: a map only, unknown keys refused.
constinit const Record kSubmitWorkItem{"SubmitWorkItem", "Method", kSubmitParamsFields, kDenyUnknown};
constinit const Record kSubmitWorkItems{"SubmitWorkItems", "Method", kBatchParamsFields, kDenyUnknown};

}  // namespace ov::protocol::work
