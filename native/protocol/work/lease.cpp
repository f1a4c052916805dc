// Acting on one work item: renewing or deferring under its lease, and
// cancelling it. The params are flat records (no nested request, no version);
// the lease fence is the worker, `lease_epoch` and `fencing_token`, following
// `tenant` and `work_item_id`. Values are carried unchanged: no field is
// compared with another (a retry time before `now_ms` is accepted).
//
// `reason_ref` is the one key that may be left out; none is written as nil, so
// each written map has a fixed entry count.
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

namespace {

constexpr Field kRenewFields[] = {
    {"tenant", &t_str},
    {"work_item_id", &t_str},
    {"worker_id", &t_str},
    {"lease_epoch", &t_u64},
    {"fencing_token", &t_u64},
    {"now_ms", &t_u64},
    {"lease_ms", &t_u64},
};
constexpr Field kDeferFields[] = {
    {"tenant", &t_str},
    {"work_item_id", &t_str},
    {"worker_id", &t_str},
    {"lease_epoch", &t_u64},
    {"fencing_token", &t_u64},
    {"idempotency_key", &t_str},
    {"next_retry_at_ms", &t_u64},
    {"reason_ref", &t_opt_str, Presence::Optional},
    {"now_ms", &t_u64},
};
constexpr Field kCancelFields[] = {
    {"tenant", &t_str},
    {"work_item_id", &t_str},
    {"idempotency_key", &t_str},
    {"reason_ref", &t_opt_str, Presence::Optional},
    {"now_ms", &t_u64},
};

}  // namespace

constinit const Record kRenewWorkItemLease{"RenewWorkItemLease", "Method", kRenewFields, kDenyUnknown};
constinit const Record kDeferWorkItem{"DeferWorkItem", "Method", kDeferFields, kDenyUnknown};
constinit const Record kCancelWorkItem{"CancelWorkItem", "Method", kCancelFields, kDenyUnknown};

}  // namespace ov::protocol::work
