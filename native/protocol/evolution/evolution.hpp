// Policy evolution and trajectories: the trajectory operations, the
// policy-evolution operations and stored records with the payloads they carry
// (captures and rewards, training runs with their methods, model policy
// versions, evaluations), and the records a delegated work item's outcome
// carries (artifact references and the outcome extension).
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::evolution {

// OutcomeArtifactRef: artifact_ref, digest, kind (texts), size_bytes (u64), classification (text).
extern const codec::Record kOutcomeArtifactRef;
extern const codec::Type t_outcome_artifact_ref;

// TerminalOutcomeExtension: outcome_bundle (decision::CommitOutcomeBundle), receipt_nodes
// (list of assembly::ReceiptNode, empty when absent), run_event (assembly::RunEvent).
extern const codec::Record kTerminalOutcomeExtension;
extern const codec::Type t_terminal_outcome_extension;

// LogprobSupport: chosen_token (bool, required), top_k (u16, 0 by default),
// auxiliary_draws (bool, false by default); all three written.
extern const codec::Record kLogprobSupport;
extern const codec::Type t_logprob_support;

// ---- Training runs, model policy versions, training methods and policy evaluations.
// The open-weight policy capability with its controls stands in component/
// (component::t_open_weight_policy_capability); its LogprobSupport is above.

// TrainingMethod, tagged by "method": sft | dpo | grpo | klpo {estimator: KlEstimator}.
extern const codec::Enum kTrainingMethod;
extern const codec::Type t_training_method;
// KlEstimator, tagged by "estimator": sampled_token | top_k {k: u16} | binary |
// full_vocabulary | monte_carlo {draws: u16}.
extern const codec::Enum kKlEstimator;
extern const codec::Type t_kl_estimator;
// AdapterSpec, tagged by "adapter": lora {rank: u16}.
extern const codec::Enum kAdapterSpec;
extern const codec::Type t_adapter_spec;

// TrainingOutput: artifact_digest (32-byte digest), artifact_ref (opaque id).
extern const codec::Record kTrainingOutput;
extern const codec::Type t_training_output;
// TrainingRunStatus, tagged by "status": succeeded {output: TrainingOutput} | failed | cancelled.
extern const codec::Enum kTrainingRunStatus;
extern const codec::Type t_training_run_status;
// TrainingRun: capability_id, work_item_id, base_version_id (opaque ids),
// input_capture_ids (at most 256 opaque ids), method, adapter, trainer_image_digest,
// hyperparameters_digest, resources (capacity::ResourceObservation, zeros when
// absent), status, log (optional storage::HeldBlobRef); all eleven written.
extern const codec::Record kTrainingRun;
extern const codec::Type t_training_run;

// ModelPolicyVersion: checkpoint_digest, adapter_digest (optional), tokenizer_digest,
// artifact_ref (opaque id), parent_version_id (optional opaque id), origin
// (provenance::VersionOrigin); all six written, absent ones as nil.
extern const codec::Record kModelPolicyVersion;
extern const codec::Type t_model_policy_version;

// EvaluationMetrics: eight required integers (ppm rates and latencies u32, cost and GPU seconds u64).
extern const codec::Record kEvaluationMetrics;
extern const codec::Type t_evaluation_metrics;
// EvaluationSafety: passed | failed. EvaluationVerdict: accepted | rejected (unit variants).
extern const codec::Enum kEvaluationSafety, kEvaluationVerdict;
extern const codec::Type t_evaluation_safety, t_evaluation_verdict;
// PolicyEvaluation: version_id, baseline_version_id (optional), evaluation_set_digest,
// evaluator_digest, metrics, safety, verdict, report (optional storage::HeldBlobRef).
extern const codec::Record kPolicyEvaluation;
extern const codec::Type t_policy_evaluation;
// NamedEvaluator: principal, role (optional texts), expires_at_ms (u64). The optional
// form is the `evaluator` field of a decision-log commit: written as nil when none.
extern const codec::Record kNamedEvaluator;
extern const codec::Type t_named_evaluator, t_opt_named_evaluator;

// ---- trajectories, policy captures and rewards, the policy-evolution operations

// RewardEvidence: independent_verifier | rubric | self_reported (unit variants).
// RewardRecord: value_micros (i64), verifier_id (resource id), verifier_digest
// (32-byte hex digest), evidence; `t_opt_reward_record`: nil when absent.
extern const codec::Enum kRewardEvidence;
extern const codec::Type t_reward_evidence;
extern const codec::Record kRewardRecord;
extern const codec::Type t_reward_record, t_opt_reward_record;

// CaptureCompletion: terminal | truncated | aborted. CaptureTraceFidelity: full | redacted.
// PolicyCapture: capability_id, sampler_version_id, trajectory_id (opaque ids),
// trajectory_steps, completion, token_count, policy_token_count (u32s), token_ids,
// log_q, action_mask (storage::HeldBlobRef), sampler_top_k, auxiliary_draws
// (optional refs), reward (optional RewardRecord), purpose (resource id),
// trace_fidelity, captured_at_ms (u64); all 16 written.
extern const codec::Enum kCaptureCompletion, kCaptureTraceFidelity;
extern const codec::Type t_capture_completion, t_capture_trace_fidelity;
extern const codec::Record kPolicyCapture;
extern const codec::Type t_policy_capture;

// Params of StartTrajectory (props_msgpack), AppendStep (traj_id, action_msgpack,
// reward, state_ref, next_state_ref, t), DiscountedReturn (traj_id, gamma) and
// BestTrajectory (traj_ids, gamma); plain texts, opaque bytes, any float.
extern const codec::Record kStartTrajectory, kAppendStep, kDiscountedReturn, kBestTrajectory;

// PolicyRecordGetRequest: record_id (opaque id).
// PolicyEvolutionOp, tagged by "op", each holding `request`: put_capability
// (component::OpenWeightPolicyCapability) | commit_capture (PolicyCapture) |
// register_model_policy_version (ModelPolicyVersion) | commit_training_run
// (TrainingRun) | commit_policy_evaluation (PolicyEvaluation) | get
// (PolicyRecordGetRequest). kPolicyEvolution: the params {op}.
extern const codec::Record kPolicyRecordGetRequest;
extern const codec::Type t_policy_record_get_request;
extern const codec::Enum kPolicyEvolutionOp;
extern const codec::Type t_policy_evolution_op;
extern const codec::Record kPolicyEvolution;

// PolicyEvolutionRecord, tagged by "kind", each holding `record`: capability |
// capture | model_policy_version | training_run | policy_evaluation (the same
// payloads as the operations above). StoredPolicyRecord: record_id, tenant_id,
// recorded_by (plain texts), recorded_at_ms (u64), record. kPolicyEvolutionStore:
// the params {request: StoredPolicyRecord}.
extern const codec::Enum kPolicyEvolutionRecord;
extern const codec::Type t_policy_evolution_record;
extern const codec::Record kStoredPolicyRecord;
extern const codec::Type t_stored_policy_record;
extern const codec::Record kPolicyEvolutionStore;

}  // namespace ov::protocol::evolution
