// A worker's claim of a work item under a lease, and the queue classes that the
// semantic-index operations carry.
//
// The claim request keeps all ten keys required: the four optional texts are
// nullable (nil reads as none) but may not be left out, and none is written as
// nil, so the written map always has ten entries.
#include "protocol/capacity/capacity.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

namespace {

constexpr Variant kQueueClasses[] = {{"fast"}, {"medium"}, {"slow_heavy"}};

constexpr Field kClaimRequestFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"tenant_ref", &t_str},
    {"work_item_id", &t_opt_str},
    {"queue_ref", &t_opt_str},
    {"resource_class", &t_opt_str},
    {"fairness_group", &t_opt_str},
    {"worker_ref", &t_str},
    {"now_ms", &t_u64},
    {"lease_ms", &t_u64},
    {"max_tenant_in_flight", &t_u64},
};

}  // namespace

constinit const Enum kQueueClass{"QueueClass", Repr::External, {}, {}, kQueueClasses};
constinit const Type t_queue_class{.k = K::Enum, .enm = &kQueueClass};

constinit const Record kClaimWorkItemRequest{"ClaimWorkItemRequest", {}, kClaimRequestFields};
constinit const Type t_claim_work_item_request{.k = K::Record, .rec = &kClaimWorkItemRequest};

namespace {
constexpr Field kClaimParams[] = {{"request", &t_claim_work_item_request}};
}  // namespace

constinit const Record kClaimWorkItem{"ClaimWorkItem", "Method", kClaimParams, kDenyUnknown};

}  // namespace ov::protocol::work
