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

}  // namespace ov::protocol::evolution
