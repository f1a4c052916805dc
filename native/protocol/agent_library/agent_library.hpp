// The agent library: the mutation context that opens every mutating request of
// the library and of the domains that share its records (agent components,
// connector packs, decision commits), library entries, agent graphs, agent
// templates and the three operations that publish, retire and inspect them.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::agent_library {

// AgentLibraryMutationContext: 14 fields, all written; expected_revision and
// trace_id may be left out of the map form (nil when none), never off the
// sequence form. Carried under the key "context".
extern const codec::Record kAgentLibraryMutationContext;
extern const codec::Type t_agent_library_mutation_context;

// ---- library entries and the AgentLibrary operation

// AgentLibraryEntryDraft: 19 fields, all written; a missing `runtime` takes the
// default runtime contract, a missing `instantiated_from` is none (nil), also
// off the end of a sequence of 17 or 18 values.
extern const codec::Record kAgentLibraryEntryDraft;
extern const codec::Type t_agent_library_entry_draft;

// AgentLibraryEntryRef: tenant_id, agent_id, entry_revision, definition_digest,
// source_revision, source_revision_digest, actor_scope, purpose_id,
// policy_digest (all required).
extern const codec::Record kAgentLibraryEntryRef;
extern const codec::Type t_agent_library_entry_ref;

// AgentLibraryStatusKind: publish | retire, a unit variant written as its name.
extern const codec::Enum kAgentLibraryStatusKind;
extern const codec::Type t_agent_library_status_kind;

// The requests of AgentLibraryOp: publish (context, entry), retire (context,
// agent_id), status (context, agent_id, kind).
extern const codec::Record kAgentLibraryPublishRequest, kAgentLibraryRetireRequest, kAgentLibraryStatusRequest;
extern const codec::Type t_agent_library_publish_request, t_agent_library_retire_request,
    t_agent_library_status_request;

// AgentLibraryOp: publish, retire, current, history, status, tagged by
// "operation" inside its own map (or by the first element of its sequence),
// the payload fields beside the tag.
extern const codec::Enum kAgentLibraryOp;
extern const codec::Type t_agent_library_op;

// Parameters of Method::AgentLibrary: `op`, an AgentLibraryOp.
extern const codec::Record kAgentLibrary;

// ---- agent templates: definitions, instantiation and the AgentTemplate operation

// TemplateParam: name, replaces, kind (a component kind), required (a boolean),
// summary; all required. AgentTemplateDraft: template_id, version, base (a
// library entry draft), params (a list of TemplateParam, uncapped), tenant_id,
// actor_scope, purpose_id, policy_digest (plain text); all required.
extern const codec::Record kTemplateParam, kAgentTemplateDraft;
extern const codec::Type t_template_param, t_agent_template_draft;

// A bindings map: binding name to ComponentDependency, names unique (the later
// of two equal names wins), written in ascending byte order. The template node
// kind of an agent graph carries one as well.
extern const codec::Type t_component_bindings;

// AgentTemplateInstantiateRequest: tenant_id, template_id, entry_revision (nil
// when none, positional in the sequence form), agent_id, bindings (empty when
// missing). TemplateInstanceRef: template_id, entry_revision, definition_digest,
// bindings; all required. A library entry draft carries the reference under
// "instantiated_from" (t_opt_template_instance_ref: nil when none).
extern const codec::Record kAgentTemplateInstantiateRequest, kTemplateInstanceRef;
extern const codec::Type t_agent_template_instantiate_request, t_template_instance_ref,
    t_opt_template_instance_ref;

// AgentTemplateStatusKind: publish | retire. The publish, retire and status
// requests open with the mutation context under "context".
extern const codec::Enum kAgentTemplateStatusKind;
extern const codec::Type t_agent_template_status_kind;
extern const codec::Record kAgentTemplatePublishRequest, kAgentTemplateRetireRequest, kAgentTemplateStatusRequest;

// AgentTemplateOp: publish, retire, current, history, status, instantiate,
// tagged by "op" inside its own map; keys beside the tag that the operation
// does not declare are skipped. The params of the AgentTemplate operation hold
// it under "op".
extern const codec::Enum kAgentTemplateOp;
extern const codec::Type t_agent_template_op;
extern const codec::Record kAgentTemplate;

}  // namespace ov::protocol::agent_library

// ---- agent graphs: node kinds, entry references, slot topology, graph
// definitions and the AgentGraph operation; the runtime contract of an entry
// with its model settings, retry policy and usage limits.
namespace ov::protocol::agent_library {

// AgentGraphNodeKind: agent {agent_id, definition_digest}, template {template_id,
// definition_digest, bindings (text -> ComponentDependency, ascending, later
// duplicate wins)}, graph {graph_id, shape_digest}, decision {decision}, and the
// unit variants fanout, join, end. Unknown payload keys are skipped.
extern const codec::Enum kAgentGraphNodeKind;
extern const codec::Type t_agent_graph_node_kind;

// AgentGraphEntryRef: tenant_id, graph_id, entry_revision (u64), definition_digest,
// actor_scope, purpose_id, policy_digest, composed_work_ceiling (u64); all required.
extern const codec::Record kAgentGraphEntryRef;
extern const codec::Type t_agent_graph_entry_ref;

// SlotRole: parent | child | peer | aggregator | verifier.
extern const codec::Enum kSlotRole;
extern const codec::Type t_slot_role;

// SlotTopology: node_id, role, min_width, max_width, max_rounds (u8), p95_ms (u32),
// tokens (u64) and harness (text) left out when absent, lease (at most 6 lease
// demands, empty when missing). A sequence may stop after max_rounds.
extern const codec::Record kSlotTopology;
extern const codec::Type t_slot_topology, t_slot_topologies;

// TopologyFacts: class_iri, depth (u8), slots (at most 6), stop (decision::StopRule).
// Carriers hold it as an optional field left out when absent (t_opt_topology_facts).
extern const codec::Record kTopologyFacts;
extern const codec::Type t_topology_facts, t_opt_topology_facts;

// AgentGraphEdge: from, to, condition (optional ComponentDependency, written as nil).
// AgentGraphNode: node_id, kind, deps_contract, output_contract (optional, nil).
// AgentGraphShape: entry_node, nodes, edges (unbounded lists), max_iterations (u32).
// AgentGraphDraft: graph_id, version, shape, tenant_id, actor_scope, purpose_id,
// policy_digest, synthesis_evidence (optional, nil), topology (left out when absent).
extern const codec::Record kAgentGraphEdge, kAgentGraphNode, kAgentGraphShape, kAgentGraphDraft;
extern const codec::Type t_agent_graph_edge, t_agent_graph_node, t_agent_graph_shape, t_agent_graph_draft;

// AgentGraphStatusKind: publish | retire.
extern const codec::Enum kAgentGraphStatusKind;
extern const codec::Type t_agent_graph_status_kind;

// Requests: publish {context, graph}, retire {context, graph_id}, status
// {context, graph_id, kind}; unknown keys refused.
extern const codec::Record kAgentGraphPublishRequest, kAgentGraphRetireRequest, kAgentGraphStatusRequest;

// AgentGraphOp: tagged by "op" inside its own map (keys beside the tag that the
// operation does not declare are skipped): publish, retire, current, history, status.
extern const codec::Enum kAgentGraphOp;
extern const codec::Type t_agent_graph_op;

// The AgentGraph operation's params: the single field `op`, a map only.
extern const codec::Record kAgentGraph;

// AgentModelSettings: temperature_milli, top_p_milli, max_output_tokens (u32),
// seed (u64), parallel_tool_calls (bool), stop_sequences (required texts),
// request_timeout_ms (u32); optional ones nil when not set, all 7 written.
// AgentRetryPolicy: model_retries, output_retries (u16, required).
// AgentUsageLimits: request_limit (u32), input_tokens_limit, output_tokens_limit
// (u64), tool_calls_limit (u32); all optional, all written.
extern const codec::Record kAgentModelSettings, kAgentRetryPolicy, kAgentUsageLimits;
extern const codec::Type t_agent_model_settings, t_agent_retry_policy, t_agent_usage_limits;

// AgentOutputMode: text | tool | native | prompted. AgentPromptMode: static | dynamic.
extern const codec::Enum kAgentOutputMode, kAgentPromptMode;
extern const codec::Type t_agent_output_mode, t_agent_prompt_mode;

// AgentRuntimeContract: deps_contract, output_contract, output_mode (optional),
// output_validator_refs, toolset_refs (component lists), model_settings,
// retry_policy, usage_limits, prompt_mode (optional); all 9 written.
extern const codec::Record kAgentRuntimeContract;
extern const codec::Type t_agent_runtime_contract;

}  // namespace ov::protocol::agent_library
