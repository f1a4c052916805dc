// Decisions: the Decide, DecisionCommit, DecisionLog and RetireSealedRecord
// operations with the decision and statistical decision records they carry
// (policies, inputs, options, outcomes, abstentions, evaluations, calibration,
// risk, audit draws, trial logs, replay and attribution requests), and the
// records other domains carry: directory-mode transitions with their
// local-fallback mode, error-budget samples, commit outcome bundles, stop rules,
// statistical questions.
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

// ---- stop rules of topology rounds

// StopRule: tagged by "rule" inside its own map: max_rounds {n}, quorum {k, n},
// verifier_pass {max_rounds} (u8 each), budget, deadline (other entries dropped).
extern const codec::Enum kStopRule;
extern const codec::Type t_stop_rule;

// ---- statistical outcomes, calibration, risk, audit, trials, attribution, explanations

// RiskStatement: method (learn_then_test | conformal_risk_control), epsilon,
// delta (unit rationals), n_calibration (u64); all required, unknown keys refused.
extern const codec::Enum kRiskControlMethod;
extern const codec::Record kRiskStatement;
extern const codec::Type t_risk_control_method, t_risk_statement;

// CalibrationStatement: method (conformal | temperature | vector | dirichlet |
// isotonic | none), alpha, coverage_lower, coverage_upper (optional unit
// rationals, written as nil when absent), n_calibration (u64), synthetic (bool).
extern const codec::Enum kCalibrationMethod;
extern const codec::Record kCalibrationStatement;
extern const codec::Type t_calibration_method, t_calibration_statement, t_opt_calibration_statement;

// AuditDraw: inclusion_probability (unit rational), sampled (bool).
extern const codec::Record kAuditDraw;
extern const codec::Type t_audit_draw, t_opt_audit_draw;

// TrialLog: declared, searched (u32 each) of a replay.
extern const codec::Record kTrialLog;
extern const codec::Type t_trial_log;

// Direction map: text to i8, kept in key order; a repeated key takes the later value.
extern const codec::Type t_direction_map;

// StatisticalOutcome: tagged by "outcome": acted {option_id, propensity,
// prediction_set (<= 64), risk}, explored {option_id, propensity}, advisory
// {scores (<= 64), calibrated}, abstained {reasons (<= 64)}; unknown keys refused.
extern const codec::Enum kStatisticalOutcome;
extern const codec::Type t_statistical_outcome;

// LinearExplanation: option_id (text), contributions (<= 32 QuantisedValue).
extern const codec::Record kLinearExplanation;
extern const codec::Type t_linear_explanation, t_opt_linear_explanation;

// OutcomeAggregateRequest: tenant_id, question_id (optional, always written),
// window (RecordWindow), attribution (optional SlateAttributionRequest, left out
// when none). SlateAttributionRequest: graph_digest, method (shapley | additive).
extern const codec::Enum kSlateAttributionMethod;
extern const codec::Record kSlateAttributionRequest, kOutcomeAggregateRequest;
extern const codec::Type t_slate_attribution_method, t_slate_attribution_request,
    t_outcome_aggregate_request;

// How a candidate is evaluated: EvalMode, tagged by "mode": off_policy | replay
// {spec}. ReplaySpec: folds (WalkForward: train, test, step, purge, embargo, u32
// each), budget (SharedCap), env (policy_independent | policy_dependent), refit
// (RefitSpec {head_kind, optimiser}, nil when none), trials (TrialLog), incumbent
// (EvalCandidate, nil when none), supersedes (text, nil when none); all seven
// always written. EvalCandidate, tagged by "candidate": draft_artifact {sha256,
// length} | published_head {head (ComponentDependency)}. HeadKind:
// weighted_features | listwise_logistic | option_attention. OptimiserSpec:
// max_iterations (u32), tolerance (QuantisedValue), seed (u64).
extern const codec::Enum kHeadKind, kReplayEnv, kEvalCandidate, kEvalMode;
extern const codec::Record kWalkForward, kOptimiserSpec, kRefitSpec, kReplaySpec;
extern const codec::Type t_head_kind, t_replay_env, t_eval_candidate, t_eval_mode, t_walk_forward,
    t_optimiser_spec, t_refit_spec, t_replay_spec;

// ---- decide requests, decision query requests and time windows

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

// ---- decision inputs, declared and scored options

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

// ---- decision outcomes, abstention resolutions, outcome evaluations; decision
// commits, decision-log operations, sealed-record retirement

// AbstainReason: tagged by "reason" inside its own map; ten variants, the last
// (insufficient_confidence) without fields. t_abstain_reasons holds at most 64.
extern const codec::Enum kAbstainReason;
extern const codec::Type t_abstain_reason, t_abstain_reasons;
// DecisionOutcome: tagged by "outcome": solved {graph_digest, slots, certificate,
// topology (left out when absent)} | abstained {reasons}.
extern const codec::Enum kDecisionOutcome;
extern const codec::Type t_decision_outcome;

// AbstentionResolution: record_id, resolution_id, option_id (texts) and resolver,
// an AbstentionResolver tagged by "resolver": human | model {producer, prompt_digest}.
extern const codec::Enum kAbstentionResolver;
extern const codec::Type t_abstention_resolver;
extern const codec::Record kAbstentionResolution;
extern const codec::Type t_abstention_resolution;

// DecisionOutcomeEvaluation: record_id, evaluation_id, class (EvidenceClass),
// selected_agent, lease_holder, fidelity (OutcomeFidelity), success (optional
// bool, written as nil when absent). OutcomeEvaluation names its producer instead
// of a record.
extern const codec::Record kDecisionOutcomeEvaluation, kOutcomeEvaluation;
extern const codec::Type t_decision_outcome_evaluation, t_outcome_evaluation;

// RetireSealedRecord params: request {tenant, node_id, digest, reason,
// retired_at_ms, idempotency_key, retired_by (the empty text when missing)}.
extern const codec::Record kRetireSealedRecordRequest, kRetireSealedRecord;
extern const codec::Type t_retire_sealed_record_request;

// DecisionCommit params: request {context (AgentLibraryMutationContext), record
// (DecisionRecord), expected_catalog_digest}.
extern const codec::Record kDecisionCommitRequest, kDecisionCommit;
extern const codec::Type t_decision_commit_request;

// DecisionLog params: op, a DecisionLogOp tagged by "op" inside its own map:
// commit | evaluate | get | aggregate | compact | verify | resolve | learn.
extern const codec::Enum kDecisionLogOp;
extern const codec::Type t_decision_log_op;
extern const codec::Record kDecisionLog;

// ---- decision policies, policy references, record classifications and decision records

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

// TraceFidelity: tagged by "fidelity": full_step | truncated {dropped (at most 16 texts)}.
extern const codec::Enum kTraceFidelity;
extern const codec::Type t_trace_fidelity;

// SolverIdentity: algorithm (depth_first_dual_ascent), node_budget (u64).
extern const codec::Record kSolverIdentity;
extern const codec::Type t_solver_identity;

// The classifications of a decision record (names, written by name).
extern const codec::Enum kDecisionQuestion, kResolutionKind, kEvidenceClass, kDerivationClass;
extern const codec::Type t_decision_question, t_resolution_kind, t_evidence_class, t_derivation_class;

// DecisionInputs: request, candidates, ontology_digest, policy, policy_digest,
// catalog_digest, solver, templates (empty when missing), topology (left out
// when absent).
extern const codec::Record kDecisionInputs;
extern const codec::Type t_decision_inputs;
// DecisionRecord: the sealed account of one assembly decision, 19 required fields.
// The premises of a decision or statistical decision record: at most 1024.
extern const codec::Type t_record_premises;
extern const codec::Record kDecisionRecord;
extern const codec::Type t_decision_record;

// ---- statistical decision records: exploration, policy, inputs, the record
// itself and the labelled items of decision learning

// ExplorationBudget: fraction (unit rational), spend_at_risk_micros (u64),
// questions (at most 16 texts); all required.
// ExplorationRecord: seed_commitment, revealed_seed (nil when none, always
// written), budget_digest.
// ColdStart, tagged by "mode": deterministic_only | advisory_uncalibrated |
// explore {budget}.
extern const codec::Record kExplorationBudget, kExplorationRecord;
extern const codec::Enum kColdStart;
extern const codec::Type t_exploration_budget, t_exploration_record, t_opt_exploration_record, t_cold_start;

// StatisticalPolicy: alpha, epsilon, delta (unit rationals), n_min, min_support
// (u64), min_ess (QuantisedValue), min_outcome_fidelity (full_step | tool_calls |
// final_output), tenant_public_features (bool), audit_sample (unit rational),
// approved_commit_principals (at most 64 texts, empty when missing),
// compact_after_ms and drop_blob_after_ms (nil when none); all 12 always written.
extern const codec::Enum kMinOutcomeFidelity;
extern const codec::Record kStatisticalPolicy;
extern const codec::Type t_min_outcome_fidelity, t_statistical_policy, t_opt_statistical_policy;

// FeatureMatrixRef, tagged by "matrix": inline {candidate_ids (64), feature_names
// (32), scale, values (2048 i64)} | blob {sha256, length (u64), rows, columns (u32)}.
// BeliefSliceInputs: as_of_ms (u64), values (at most 2048 i64; empty when missing).
// StatisticalInputs: feature_schema, head (nil when none), policy, policy_digest,
// params (at most 64 TypedParam), classification_rules, feature_matrix,
// shortlist (ShortlistProvenance), exploration, belief_slices (at most 8, left
// out when empty).
extern const codec::Enum kFeatureMatrixRef;
extern const codec::Record kBeliefSliceInputs, kStatisticalInputs;
extern const codec::Type t_feature_matrix_ref, t_belief_slice_inputs, t_statistical_inputs;

// BeliefPoint: as_of_ms (u64), probabilities (at most 64 QuantisedValue; nil when none).
extern const codec::Record kBeliefPoint;
extern const codec::Type t_belief_point;

// StatisticalDecisionRecord: 22 fields; calibration, explanation, audit and
// nl_binding nil when none; logging_propensities (at most 64 unit rationals)
// always written; belief (at most 8 BeliefPoint) left out when empty.
extern const codec::Record kStatisticalDecisionRecord;
extern const codec::Type t_statistical_decision_record;

// LabelledItem: item_id, recorded_at_ms, class_key, candidate_ids, features
// (i64), label (ItemLabel, tagged by "label": gold {acceptable, source} |
// logged {executed, logging_propensities, propensity_source, pinned,
// commit_principal, evaluation}), audit_inclusion (unit rational, nil when none).
extern const codec::Enum kGoldLabelSource, kPropensitySource, kItemLabel;
extern const codec::Record kLabelledItem;
extern const codec::Type t_gold_label_source, t_propensity_source, t_item_label, t_labelled_item;

// ---- decision learning: fit requests, dataset sources, labelled datasets

// At most 2048 signed 64-bit integers (64 candidates by 32 features): the
// features of a labelled item, the values of an inline feature matrix and of a
// belief slice.
extern const codec::Type t_feature_values;

// LoggedOutcome: executed, logging_propensities (at most 64 unit rationals),
// propensity_source, pinned, commit_principal, evaluation; the payload of the
// `logged` item label, its fields beside the tag.
extern const codec::Record kLoggedOutcome;
extern const codec::Type t_logged_outcome;

// LabelledDataset: schema_version (u16), feature_schema_digest, feature_names (at
// most 32), scale (QuantisedScale), items (at most 4096 LabelledItem), synthetic.
// DatasetSource, tagged by "source": inline {dataset} | logged {question_id}.
extern const codec::Record kLabelledDataset;
extern const codec::Enum kDatasetSource;
extern const codec::Type t_labelled_items, t_labelled_dataset, t_dataset_source;

// LabelRegime, tagged by "regime": full_label {gold_set_digest} | bandit_label
// (other entries passed over). DecisionFitRequest: tenant_id, idempotency_key,
// head_kind, feature_schema, policy, label_regime, window, optimiser, source; all
// nine required. DecisionFitOp, tagged by "op": submit {request} | status
// {request (DecisionJobStatusRequest)}. kDecisionFit: the DecisionFit params {op},
// map only.
extern const codec::Enum kLabelRegime, kDecisionFitOp;
extern const codec::Record kDecisionFitRequest, kDecisionFit;
extern const codec::Type t_label_regime, t_decision_fit_request, t_decision_fit_op;

// ---- decision evaluation and the requests of learning writes

// AdapterFitRequest: graph, space_digest (texts), question_id (nil when none,
// may be left out), window (RecordWindow), rank (u8), max_gain_q16 (i32),
// holdout_per_mille (u16), min_eval_items (u32). GenerationEvalRequest: logical,
// active_graph, active_space, shadow_graph, shadow_space (texts), items (at most
// 1024 GenerationEvalItem), top_k (u16), min_eval_items (u32), max_score_psi_q16
// (i64). GenerationEvalItem: record_id, active_q16 and shadow_q16 (at most 4096
// i32 each).
extern const codec::Record kAdapterFitRequest, kGenerationEvalRequest, kGenerationEvalItem;
extern const codec::Type t_adapter_fit_request, t_generation_eval_request, t_generation_eval_item;

// OffPolicyEstimator: ips | clipped_ips | snips | switch | doubly_robust (names).
// DecisionEvalRequest: tenant_id, idempotency_key, candidate (EvalCandidate),
// policy, estimators (at most 8), gold_set_digest (nil when none), window,
// source (DatasetSource), mode (EvalMode, off_policy when missing); all nine
// always written. DecisionEvalOp, tagged by "op": submit | status | receipt |
// receipts | timeline, each {request}. kDecisionEval: the params {op}, map only.
extern const codec::Enum kOffPolicyEstimator, kDecisionEvalOp;
extern const codec::Record kDecisionEvalRequest, kDecisionEval;
extern const codec::Type t_off_policy_estimator, t_decision_eval_request, t_decision_eval_op;

// ValidationInputs: n_groups, n_test_groups, purge_window, embargo, n_trials (u32
// each), performance (lists of f64, integers taken as floats); all required, no
// relation checked, no list bounded. The validation of a backtest draft.
extern const codec::Record kValidationInputs;
extern const codec::Type t_validation_inputs;

}  // namespace ov::protocol::decision
