// Write-back of change sets to their sources: the `WriteBack` operation and the
// records it carries (the change set with its authorisation decision, the report
// of an attempt to apply one, the observation made when reconciling afterwards).
//
// Every record is strict (unknown keys refused, every field required) and may
// arrive as the sequence of its values. Texts are any UTF-8, unbounded; digests
// are 64 lowercase hexadecimal characters; enumerations are written by name.
// Nothing is related to anything else: the codec carries what the caller says.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::ingest {

// WriteBackEffectStatus: "no_effect", "applied", "outcome_uncertain"; the field
// `effect_status` of attempts and observations.
extern const codec::Enum kWriteBackEffectStatus;
extern const codec::Type t_write_back_effect_status;

// WriteBackAuthorizationMode: "proposal_approval", "standing_policy", "manual_trigger".
// WriteBackAuthorizationDecision: mode, authorization_ref, decision_digest,
// input_digest, output_digest, authorized (6 fields).
extern const codec::Enum kWriteBackAuthorizationMode;
extern const codec::Type t_write_back_authorization_mode;
extern const codec::Record kWriteBackAuthorizationDecision;
extern const codec::Type t_write_back_authorization_decision;

// SourceChangeSet: the proposal of one change to a source entity (20 fields,
// `desired_patch` a JSON object and `field_provenance` a text map, both written
// in ascending key order).
extern const codec::Record kSourceChangeSet;
extern const codec::Type t_source_change_set;

// WriteBackMode: "dry_run", "apply". WriteBackOutcome: "dry_run_ready",
// "applied", "conflict", "rejected", "outcome_uncertain".
// WriteBackAttempt: the report of one attempt to apply a change set (14 fields).
extern const codec::Enum kWriteBackMode, kWriteBackOutcome;
extern const codec::Type t_write_back_mode, t_write_back_outcome;
extern const codec::Record kWriteBackAttempt;
extern const codec::Type t_write_back_attempt;

// ReconciliationObservation: what reconciling a change set's write-back found
// on the source (10 fields).
extern const codec::Record kReconciliationObservation;
extern const codec::Type t_reconciliation_observation;

// WriteBackOp: tagged by "op" inside its own map (create, get, record_attempt,
// record_reconciliation, receipts); the params of WriteBack hold it under "op".
extern const codec::Enum kWriteBackOp;
extern const codec::Type t_write_back_op;
extern const codec::Record kWriteBack;

}  // namespace ov::protocol::ingest
