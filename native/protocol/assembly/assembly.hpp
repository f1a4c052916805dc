// Agent assembly values that other domains carry: why a candidate component
// could not take a slot.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::assembly {

// Violation: thirteen kinds tagged by "violation" inside the record of their
// payload fields (map), or the kind followed by the payload values (sequence).
extern const codec::Enum kViolation;
extern const codec::Type t_violation;

// The records a delegation run leaves: ReceiptNode (eleven fields, result_ref left
// out when none, properties as a bin), LangfuseObservationRef (observation_id,
// digest) and RunEvent (25 fields, three optional references left out when none).
extern const codec::Record kReceiptNode;
extern const codec::Type t_receipt_node;
extern const codec::Record kLangfuseObservationRef;
extern const codec::Type t_langfuse_observation_ref;
extern const codec::Record kRunEvent;
extern const codec::Type t_run_event;

// Delegation (as1): KgDelegateRequest (21 fields, absent optional values written
// as nil), its target DelegationTarget tagged by "target" inside its own map
// ("agent" with `entry`, "graph" with `graph`), the KgDelegate params (map only),
// and OutcomeFidelity, the six ways an outcome evaluation saw a run.
extern const codec::Enum kDelegationTarget;
extern const codec::Type t_delegation_target;
extern const codec::Record kKgDelegateRequest;
extern const codec::Type t_kg_delegate_request;
extern const codec::Record kKgDelegate;
extern const codec::Enum kOutcomeFidelity;
extern const codec::Type t_outcome_fidelity;

}  // namespace ov::protocol::assembly
