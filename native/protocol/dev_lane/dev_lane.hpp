// Development lanes: the records of their requests that other domains carry.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::dev_lane {

// HostTargetKind: where a host is reached, `local` or `inventory_alias` (unit variants).
extern const codec::Enum kHostTargetKind;
extern const codec::Type t_host_target_kind;

// --- Reserving, renewing, finishing and observing a lane (intent.cpp, reserve.cpp,
// renew_finish.cpp, observe.cpp). Every key of these records is required.
// DevelopmentLaneIntent: 22 fields (schema_version ... input_fingerprint);
// host_target_alias may be nil (no alias).
extern const codec::Record kDevelopmentLaneIntent;
extern const codec::Type t_development_lane_intent;
// Request records: reserve (11 fields, the intent among them), renew and finish
// (13, differing only in ttl_ms / terminal_state at position 10), observe (14).
extern const codec::Record kDevelopmentLaneReserveRequest, kDevelopmentLaneRenewRequest,
    kDevelopmentLaneFinishRequest, kDevelopmentLaneObserveRequest;
extern const codec::Type t_development_lane_reserve_request, t_development_lane_renew_request,
    t_development_lane_finish_request, t_development_lane_observe_request;
// Params of the four operations: the single field `request`, a map only.
extern const codec::Record kReserveDevelopmentLane, kRenewDevelopmentLane, kFinishDevelopmentLane,
    kObserveDevelopmentLane;

}  // namespace ov::protocol::dev_lane
