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

// A list of ComponentDependency: any length, order and repetitions kept.
extern const codec::Type t_component_dependency_list;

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

// Status selectors, unit variants written as their names:
// AgentLibraryStatusKind publish | retire; AgentComponentStatusKind publish |
// retire | withdraw | republish.
extern const codec::Enum kAgentLibraryStatusKind, kAgentComponentStatusKind;
extern const codec::Type t_agent_library_status_kind, t_agent_component_status_kind;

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
