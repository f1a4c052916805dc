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

// ---- decision inputs, declared and scored options
namespace ov::protocol::decision {

// DeclaredNumber {key, q32 (i64)}, DeclaredText {key, text}; DeclaredOption:
// option_id, classification (at most 16 texts), numbers (32), texts (8), the
// three lists empty when missing; t_declared_options holds at most 64 options.
extern const codec::Record kDeclaredNumber, kDeclaredText, kDeclaredOption;
extern const codec::Type t_declared_number, t_declared_text, t_declared_option, t_declared_options;
// ScoredOption: option_id, score (QuantisedValue), probability (a unit rational,
// absent when missing, written as nil); t_scored_options holds at most 64.
extern const codec::Record kScoredOption;
extern const codec::Type t_scored_option, t_scored_options;

// SolverIdentity: algorithm (depth_first_dual_ascent only), node_budget (u64).
extern const codec::Record kSolverIdentity;
extern const codec::Type t_solver_identity;
// At most 64 TypedParam: the params of a decide request and of statistical inputs.
extern const codec::Type t_typed_param_list;
// DecisionInputs: request, candidates (at most 64 CandidateFacts), ontology_digest,
// policy, policy_digest, catalog_digest, solver, templates (at most 8, empty when
// missing, always written), topology (none when missing, left out when none).
extern const codec::Record kDecisionInputs;
extern const codec::Type t_decision_inputs;

}  // namespace ov::protocol::decision
