// Decision records: so far the directory-mode transition that a decision
// authorises with its local-fallback mode, error-budget samples, and the outcome
// bundle of a committed delegation.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::decision {

// LocalFallback: plain enumeration "off", "break_glass", "full", written by name.
extern const codec::Enum kLocalFallback;
extern const codec::Type t_local_fallback;

// ModeTransition: expected_epoch (u64), to (identity::DirectoryMode), local_fallback
// (optional), ack (optional text), issuer_kid (text); unknown keys refused.
extern const codec::Record kModeTransition;
extern const codec::Type t_mode_transition;

// ErrorBudgetSample: requests, errors, window_end_ms (u64 each), no relation checked.
extern const codec::Record kErrorBudgetSample;
extern const codec::Type t_error_budget_sample;

// CommitOutcomeBundle: a delegation's outcome (24 fields; result_ref and
// result_digest left out when none).
extern const codec::Record kCommitOutcomeBundle;
extern const codec::Type t_commit_outcome_bundle;

// StatisticalQuestion: question_id (text), kind (QuestionKind, 15 unit
// variants), safety (QuestionSafety, 5); unknown keys refused, all written.
extern const codec::Enum kQuestionKind, kQuestionSafety;
extern const codec::Type t_question_kind, t_question_safety;
extern const codec::Record kStatisticalQuestion;
extern const codec::Type t_statistical_question;

}  // namespace ov::protocol::decision

// ---- stop rules of topology rounds
namespace ov::protocol::decision {

// StopRule: tagged by "rule" inside its own map: max_rounds {n}, quorum {k, n},
// verifier_pass {max_rounds} (u8 each), budget, deadline (other entries dropped).
extern const codec::Enum kStopRule;
extern const codec::Type t_stop_rule;

}  // namespace ov::protocol::decision

// ---- decide requests, decision query requests and time windows
namespace ov::protocol::decision {

// DecideRequest: tenant_id, question (StatisticalQuestion), candidates
// (CandidateSource), feature_schema, head (nil when none), policy, params (at
// most 64 TypedParam), max_records (u16, nil when none), belief_as_of (at most
// 8 u64, left out when empty). kDecide: the Decide params {request}, map only.
extern const codec::Record kDecideRequest, kDecide;
extern const codec::Type t_decide_request;

// Queries of the decision evaluation and fitting operations, each read from a
// map or the exact sequence of its values: DecisionReceiptGetRequest
// {tenant_id, receipt_digest}, DecisionReceiptListRequest and
// DecisionReceiptTimelineRequest {tenant_id, after (nil when none), limit (u16)},
// DecisionJobStatusRequest {tenant_id, job_id}. RecordWindow {from_ms, to_ms}
// (u64 each, no order checked).
extern const codec::Record kDecisionReceiptGetRequest, kDecisionReceiptListRequest,
    kDecisionReceiptTimelineRequest, kDecisionJobStatusRequest, kRecordWindow;
extern const codec::Type t_decision_receipt_get_request, t_decision_receipt_list_request,
    t_decision_receipt_timeline_request, t_decision_job_status_request, t_record_window;

}  // namespace ov::protocol::decision
