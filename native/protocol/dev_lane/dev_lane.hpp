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
// --- Lane upkeep: cleanup, queries, status and quota policy (cleanup.cpp, queries.cpp, quota.cpp).
// Every key of these records is required; their params are the single field `request`, a map only.
// DevelopmentLaneCleanupCompleteRequest: 18 fields, the two work-item claims, hold and removal proof.
extern const codec::Record kDevelopmentLaneCleanupCompleteRequest;
extern const codec::Type t_development_lane_cleanup_complete_request;
// DevelopmentLaneQueryRequest: schema_version, tenant_ref, hold_id, now_ms.
extern const codec::Record kDevelopmentLaneQueryRequest;
extern const codec::Type t_development_lane_query_request;
// DevelopmentLaneStatusRequest: 8 fields; hold_id, lane_id, work_item_id and cursor may be nil.
extern const codec::Record kDevelopmentLaneStatusRequest;
extern const codec::Type t_development_lane_status_request;
// DevelopmentLaneQuotaPolicy: 35 fields (name, version, four limits at seven scopes, TTL bounds,
// staleness, drain_only); DevelopmentLaneQuotaUpdateRequest: 7 fields, the policy among them.
extern const codec::Record kDevelopmentLaneQuotaPolicy;
extern const codec::Type t_development_lane_quota_policy;
extern const codec::Record kDevelopmentLaneQuotaUpdateRequest;
extern const codec::Type t_development_lane_quota_update_request;
// Params.
extern const codec::Record kCleanupDevelopmentLane, kQueryDevelopmentLane, kDevelopmentLaneStatus,
    kUpdateDevelopmentLaneQuota;

}  // namespace ov::protocol::dev_lane
