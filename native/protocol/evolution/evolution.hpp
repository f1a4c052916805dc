// Policy evolution and trajectories: so far the records a delegated work item's
// outcome carries, its artifact references and the outcome extension.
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

}  // namespace ov::protocol::evolution
