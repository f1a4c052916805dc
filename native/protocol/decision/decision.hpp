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

// At most 64 TypedParam: the params of a decide request and of statistical inputs.
extern const codec::Type t_typed_param_list;

}  // namespace ov::protocol::decision

// ---- decision policies, policy references, decision inputs and records
namespace ov::protocol::decision {

// DecisionPolicyRef: tagged by "policy" inside its own map: default (other
// entries passed over) | pinned {component (ComponentDependency)}.
extern const codec::Enum kDecisionPolicyRef;
extern const codec::Type t_decision_policy_ref;

// UnknownCost: exclude_when_strict | rank_below_known (names).
extern const codec::Enum kUnknownCost;
extern const codec::Type t_unknown_cost;
// ObjectiveOrder: tagged by "order": lexicographic {levels} | weighted {weights},
// at most 8 of each.
extern const codec::Enum kObjectiveOrder;
extern const codec::Type t_objective_order;
// DecisionPolicy: 13 fields; statistical is written as nil when absent,
// topology left out when absent.
extern const codec::Record kDecisionPolicy;
extern const codec::Type t_decision_policy;

// SolverIdentity: algorithm (depth_first_dual_ascent), node_budget (u64).
extern const codec::Record kSolverIdentity;
extern const codec::Type t_solver_identity;
// TraceFidelity: tagged by "fidelity": full_step | truncated {dropped (u64)}.
extern const codec::Enum kTraceFidelity;
extern const codec::Type t_trace_fidelity;

// The classifications of a decision record (names, written by name).
extern const codec::Enum kDecisionQuestion, kResolutionKind, kEvidenceClass, kDerivationClass;
extern const codec::Type t_decision_question, t_resolution_kind, t_evidence_class, t_derivation_class;

// DecisionInputs: request, candidates, ontology_digest, policy, policy_digest,
// catalog_digest, solver, templates (empty when missing), topology (left out
// when absent).
extern const codec::Record kDecisionInputs;
extern const codec::Type t_decision_inputs;
// DecisionRecord: the sealed account of one assembly decision, 19 required fields.
extern const codec::Record kDecisionRecord;
extern const codec::Type t_decision_record;

}  // namespace ov::protocol::decision
