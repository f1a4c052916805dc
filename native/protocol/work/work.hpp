// The work-item queue: the params of its operations, their request records, and
// the records other domains carry (resource requirements among them).
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::work {

// ResourceRequirement: cpu_weight, memory_mib, disk_mib, process_slots (u64, all required).
extern const codec::Record kResourceRequirement;
extern const codec::Type t_resource_requirement;

// Submission of one work item (17 fields, `work_item_id` and `deadline_unix`
// optional and written as nil) and of a batch (5 fields, `enrichment_budget`
// left out when none); the params of SubmitWorkItem and SubmitWorkItems.
extern const codec::Record kSubmitWorkItemRequest, kSubmitWorkItemsRequest;
extern const codec::Type t_submit_work_item_request, t_submit_work_items_request;
extern const codec::Record kSubmitWorkItem, kSubmitWorkItems;

// Lookup params (tenant, work_item_id) of GetWorkItem and GetWorkItemOutcome;
// the sweep params (now_ms) of SweepExpired.
extern const codec::Record kGetWorkItem, kGetWorkItemOutcome, kSweepExpired;

// JobResultColumn: name, logical_type, nullable; unknown keys skipped. A column
// list is `t_job_result_columns`.
extern const codec::Record kJobResultColumn;
extern const codec::Type t_job_result_column, t_job_result_columns;

}  // namespace ov::protocol::work
