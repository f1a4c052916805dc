// The fields that the development-lane request records share, in their order:
// the caller's claim on the work item a lane serves (first), the lane hold at the
// revision the caller expects, and the idempotency key with the caller's clock
// (last). Each record joins them around its own fields.
#pragma once

#include "codec/schema.hpp"
#include "protocol/capacity/capacity.hpp"

namespace ov::protocol::dev_lane {

inline constexpr codec::Field kClaimFields[] = {
    {"schema_version", &capacity::t_schema_version_v1},
    {"tenant_ref", &codec::t_str},
    {"work_item_id", &codec::t_str},
    {"owner_id", &codec::t_str},
    {"attempt", &codec::t_u64},
    {"lease_epoch", &codec::t_u64},
    {"fencing_token", &codec::t_u64},
    {"work_item_fence", &codec::t_str},
};
inline constexpr codec::Field kHoldFields[] = {
    {"hold_id", &codec::t_str},
    {"expected_hold_revision", &codec::t_u64},
};
inline constexpr codec::Field kStampFields[] = {
    {"idempotency_key", &codec::t_str},
    {"now_ms", &codec::t_u64},  // the caller's clock
};

}  // namespace ov::protocol::dev_lane
