// Governance requests: changes held for approval (`GovernedChange`), mutations
// applied under a multi-signature rule (`ApplyMultisigMutation`) and control
// leases (`IssueControlLease`, `TransitionControlLease`, `GetControlLease`,
// `ListControlLeases`).
//
// Every value is carried, never judged: texts may be empty, integers take their
// whole range, and nothing relates one field to another (a threshold to the
// signatures offered, a lease's three times to each other or to a clock). What
// the values mean is for whoever executes the request.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::governance {

// ---- governed changes

// GovernedProposal: change_id, kind, target, digest, justification (texts),
// proposal_ttl_ms, window_ms (u64). Map or 7-element sequence, all required.
extern const codec::Record kGovernedProposal;
extern const codec::Type t_governed_proposal;
// GovernedApproval: change_id, digest (texts). Map or 2-element sequence.
extern const codec::Record kGovernedApproval;
extern const codec::Type t_governed_approval;
// GovernedActor: agent_id (text), parties (list of texts, order and repeats
// kept), delegated (bool), scopes (set of texts, ascending, repeats dropped).
extern const codec::Record kGovernedActor;
extern const codec::Type t_governed_actor;

// propose {request} | approve {request} | revoke {change_id} | get {change_id} |
// list, tagged by "op" inside its own map, or [name, payload values...].
extern const codec::Enum kGovernedChangeOp;
extern const codec::Type t_governed_change_op;

// Parameters of Method::GovernedChange: `op` and an optional `actor`, left out
// of the written map when there is none.
extern const codec::Record kGovernedChange;

// ---- multi-signature mutations

// Parameters of Method::ApplyMultisigMutation: signatures (list of texts),
// threshold (usize), mutation_type and query (texts).
extern const codec::Record kApplyMultisigMutation;

// ---- control leases

// A lease's state (active | consumed | revoked | expired) and the final states
// a transition may name (consumed | revoked | expired); unit enumerations read
// from the name or a one-entry map, written as the name.
extern const codec::Enum kControlLeaseStatus, kControlLeaseFinalStatus;
extern const codec::Type t_control_lease_status, t_control_lease_final_status;

// A JSON object (a lease's grant, a listing's grant filter): a map only ("a
// map"), read by the plain JSON rule (a later repeated key wins, non-finite
// numbers become null, the first key of each map a str), written in ascending
// key order.
extern const codec::Type t_json_object;

// The records under the `request` key of the lease operations.
extern const codec::Record kIssueControlLeaseRequest, kTransitionControlLeaseRequest, kListControlLeasesRequest;

// Parameters of the four lease operations: `request` for issue, transition and
// listing; `tenant` and `lease_id` directly for GetControlLease.
extern const codec::Record kIssueControlLease, kTransitionControlLease, kGetControlLease, kListControlLeases;

}  // namespace ov::protocol::governance
