// Agent assembly values that other domains carry: why a candidate component
// could not take a slot.
#pragma once

#include <cstdint>

#include "codec/schema.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/work/work.hpp"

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

// The two runs of fields a delegation run's final event (RunEvent) and the
// outcome bundle of its committed work item (decision's CommitOutcomeBundle)
// both hold, each in this order: the schema version, the delegation, its
// parties, the outcome and the work item; and the digests the run was bound
// to, the last event's sequence number, the run's completeness and the
// references it misses (an empty list when left out).
inline constexpr codec::Field kDelegationRunHeadFields[] = {
    {"schema_version", &codec::t_u16},
    {"delegation_id", &codec::t_str},
    {"delegator_id", &codec::t_str},
    {"selected_agent_id", &codec::t_str},
    {"executor_lease_actor", &codec::t_str},
    {"outcome", &codec::t_str},
    {"work_item_id", &codec::t_str},
};
inline constexpr codec::Field kDelegationRunBindingFields[] = {
    {"capability_digest", &codec::t_str},
    {"catalog_digest", &codec::t_str},
    {"policy_digest", &codec::t_str},
    {"model_digest", &codec::t_str},
    {"event_sequence", &codec::t_u64},
    {"completeness", &work::t_run_completion_state},
    {"missing_refs", &codec::t_str_list, codec::Presence::Default},
};

// ---- Candidates of an assembly decision: what was known of each, the premises
// those facts rest on, and where the candidates came from.

// published | retired | withdrawn (unit variants, written as the name).
extern const codec::Enum kCandidateLifecycle;
// Tagged inside its map by `provenance`: where a premise comes from (nine origins).
extern const codec::Enum kPremiseProvenance;
// subject, fact, class, provenance.
extern const codec::Record kPremiseRef;
// Eleven required fields: identity, lifecycle, the capped lists and the facts.
extern const codec::Record kCandidateFacts;
// Tagged inside its map by `source`: agent_library {kinds, classification_under}
// | graph {plan_digest} | declared {options_digest}.
extern const codec::Enum kCandidateSourceRecord;
// level (uncovered | components | declared_cost | declared_p95_latency), weight.
extern const codec::Record kWeightedLevel;

// Most premises behind one candidate's facts, candidates in one decision, and
// levels in one objective order.
inline constexpr std::uint32_t kPremisesLimit = 32;
inline constexpr std::uint32_t kCandidatesLimit = 64;
inline constexpr std::uint32_t kWeightedLevelsLimit = 8;

extern const codec::Type t_candidate_lifecycle;
extern const codec::Type t_premise_provenance;
extern const codec::Type t_premise_ref;
extern const codec::Type t_premise_ref_list;       // at most kPremisesLimit
extern const codec::Type t_candidate_facts;
extern const codec::Type t_candidate_facts_list;   // at most kCandidatesLimit
extern const codec::Type t_candidate_source_record;
extern const codec::Type t_weighted_level;
extern const codec::Type t_weighted_level_list;    // at most kWeightedLevelsLimit

// ---- Topology: plans, allowances, slot assignments, template facts, the
// topology part of a decision's policy and inputs.

// SlotPlan: node_id, width and rounds (u8), tokens (u64, left out when absent;
// a sequence may stop before it). Lists hold at most 6.
extern const codec::Record kSlotPlan;
extern const codec::Type t_slot_plan, t_slot_plans;

// SubagentFallback: tagged by "fallback" inside its own map: disabled, or
// token_budget {max_tokens}.
extern const codec::Enum kSubagentFallback;
extern const codec::Type t_subagent_fallback;

// SubagentAllowance: node_id, harness, max_children and max_depth (u8),
// max_tokens (u64, left out when absent), fallback. Lists hold at most 6.
extern const codec::Record kSubagentAllowance;
extern const codec::Type t_subagent_allowance, t_subagent_allowances;

// SlotAssignment: slot, component (a ComponentDependency). Lists hold at most 64.
extern const codec::Record kSlotAssignment;
extern const codec::Type t_slot_assignment, t_slot_assignments;

// TopologyPlan: class_iri, slots, stop (StopRule), lease (LeasePlan), allowances
// (empty when missing), makespan_ms (left out when absent). t_opt_topology_plan
// is nil when absent; a carrier chooses whether to leave it out.
extern const codec::Record kTopologyPlan;
extern const codec::Type t_topology_plan, t_opt_topology_plan;

// TemplateFacts: graph_id, entry_revision, definition_digest, shape
// (AgentGraphShape), topology (TopologyFacts, left out when absent). Lists hold
// at most 8.
extern const codec::Record kTemplateFacts;
extern const codec::Type t_template_facts, t_template_facts_list;

// TopologyPolicy: caps (TopologyCaps), token_budget_harnesses (at most 16 texts,
// empty when missing, always written).
extern const codec::Record kTopologyPolicy;
extern const codec::Type t_topology_policy, t_opt_topology_policy;

// TopologyInputs: schema_digest, admissions (at most 64 TopologyAdmission),
// verify_required_by (at most 8 texts), headroom (at most 8 CapacityHeadroom);
// the lists are empty when missing and always written.
extern const codec::Record kTopologyInputs;
extern const codec::Type t_topology_inputs, t_opt_topology_inputs;

// ---- assembly, coverage and guardrail requests

// LibraryCandidateScope: kinds (at most 16 component kinds), classification_under
// (free text, nil when none). t_template_param_kinds is that bounded kinds list.
extern const codec::Record kLibraryCandidateScope;
extern const codec::Type t_library_candidate_scope, t_template_param_kinds;
// Declared options are decision records; the declared candidate source holds them.
using decision::kDeclaredNumber, decision::kDeclaredText, decision::kDeclaredOption;
using decision::t_declared_number, decision::t_declared_text, decision::t_declared_option,
    decision::t_declared_options;
// CandidateSource, tagged by "source": agent_library {scope} | graph {graph,
// plan} | declared {options}.
extern const codec::Enum kCandidateSource;
extern const codec::Type t_candidate_source;

// TopologyCaps: max_width, max_depth, max_rounds (u8), max_tokens (u64, left out
// when none). TopologyRequirements: task_classes (at most 8), subtasks,
// per_agent_subtasks (u32), deadline_ms (u32, left out when none), caps, capacity.
extern const codec::Record kTopologyCaps, kTopologyRequirements;
extern const codec::Type t_topology_caps, t_topology_requirements;
// AssemblyConstraints: eight fields, every one defaulted and every one written.
// AssemblyRequirements: eight fields, every one defaulted; topology left out when none.
extern const codec::Record kAssemblyConstraints, kAssemblyRequirements;
extern const codec::Type t_assembly_constraints, t_assembly_requirements;

// The policy reference of a request belongs to the decision records.
using decision::kDecisionPolicyRef;
using decision::t_decision_policy_ref;
// SolverBudget: node_budget (u64), max_why_not_per_slot (u8), both required.
extern const codec::Record kSolverBudget;
extern const codec::Type t_solver_budget;
// AssemblyRequest: tenant_id, requirements, candidates, templates (at most 8
// agent-graph entry references, empty when missing), policy, solver (nil when none).
extern const codec::Record kAssemblyRequest;
extern const codec::Type t_assembly_request;
// CapabilityCoverageRequest: tenant_id, requirements, candidates (all required).
// GuardrailEntailmentRequest: tenant_id, task_iri (texts, both required).
extern const codec::Record kCapabilityCoverageRequest, kGuardrailEntailmentRequest;
extern const codec::Type t_capability_coverage_request, t_guardrail_entailment_request;
// Params of AgentAssemble, CapabilityCoverage and GuardrailEntailment: {request}, a map only.
extern const codec::Record kAgentAssemble, kCapabilityCoverage, kGuardrailEntailment;

// ---- Delegation: KgDelegateRequest (21 fields, absent optional values written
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
