// Agent components: the reference to a published component that other domains
// carry, the kind of component it names, the records of connector packs, and
// the model behind a pack item with what evaluations measured of it.
#pragma once

#include <string_view>

#include "codec/schema.hpp"

namespace ov::protocol::component {

// TemplateParamKind: the 21 component kinds, unit variants written as their names.
extern const codec::Enum kTemplateParamKind;
extern const codec::Type t_template_param_kind;

// ComponentDependency: component_id, kind, definition_digest (all required).
extern const codec::Record kComponentDependency;
extern const codec::Type t_component_dependency;
// A list of them: any length, order and repetitions kept.
extern const codec::Type t_component_dependency_list;

// PackEntryKind: the 12 kinds of pack item; ToolMode: condensed | verbose.
extern const codec::Enum kPackEntryKind, kToolMode;
extern const codec::Type t_pack_entry_kind, t_tool_mode;

// PackSection: offset, length (u64), sha256 (digest).
// PackRef: uri, kind. PackHeadRef: binding_revision, pack_digest (digest).
// PackArchiveRef: blob_digest (text), length, sha256 (digest). PackProducer: name, version.
extern const codec::Record kPackSection, kPackRef, kPackHeadRef, kPackArchiveRef, kPackProducer;
extern const codec::Type t_pack_section, t_pack_ref, t_pack_head_ref, t_pack_archive_ref, t_pack_producer;

// DeclaredCost: currency, then three optional amounts in micro-units (written as nil
// when none). DeclaredLatency: p50_ms, p95_ms (u32).
extern const codec::Record kDeclaredCost, kDeclaredLatency;
extern const codec::Type t_declared_cost, t_declared_latency;

// ObservationRef: evaluation_id, digest (texts). As a measured fact's
// `evaluation_run_ref` (t_evaluation_run_ref) both texts also pass the component
// text rule: 1 to 4096 bytes, no surrounding white space, no control character.
extern const codec::Record kObservationRef;
extern const codec::Type t_observation_ref, t_evaluation_run_ref;

// ProficiencyLevel: low | medium | high. StoppingBehaviour: stops_early |
// balanced | over_verifies. Unit variants written as their names.
extern const codec::Enum kProficiencyLevel, kStoppingBehaviour;
extern const codec::Type t_proficiency_level, t_stopping_behaviour;

// MeasuredFact over each level: value, evaluation_run_ref (both required).
extern const codec::Record kMeasuredProficiency, kMeasuredStoppingBehaviour;
extern const codec::Type t_measured_proficiency, t_measured_stopping_behaviour;

// PackModelFacts: provider, model_identity, context_window_tokens,
// max_output_tokens (required), three optional capabilities (written as nil when
// not declared) and two optional measured facts (left out when absent); the keys
// contextWindowTokens, shellProficiency and stoppingBehaviour are read as aliases.
extern const codec::Record kPackModelFacts;
extern const codec::Type t_pack_model_facts;

// PackAnnotations: five lists of at most 64 texts, four optional hints, the
// contract version, cost, latency, model facts, SDK contract pin and tool mode;
// every field defaulted, all 15 written.
extern const codec::Record kPackAnnotations;
extern const codec::Type t_pack_annotations;

// PackEntry: kind, uri, name, media_type, body (required); input_schema,
// output_schema (nil when none), annotations, references (at most 64); all 9 written.
extern const codec::Record kPackEntry;
extern const codec::Type t_pack_entry;

// ---- pointers of learning writes and the open-weight policy capability

// PointerRef, internally tagged by "pointer": adapter {graph} | generation {logical}.
// PointerMovement, internally tagged by "movement": activate {target,
// receipt_digest} | rollback (unit). All texts unchecked.
extern const codec::Enum kPointerRef, kPointerMovement;
extern const codec::Type t_pointer_ref, t_pointer_movement;

// ControlSetting: enabled (bool, false by default), scope (optional resource id).
// PolicyControls: capture, train, promote (each a default setting when absent).
// OpenWeightPolicyCapability: provider (resource id), endpoint_ref (opaque id),
// four digests and an optional adapter digest, artifact_destination_ref (opaque
// id), logprobs (evolution::LogprobSupport), controls, probed_at_ms; all 11 written.
extern const codec::Record kControlSetting, kPolicyControls, kOpenWeightPolicyCapability;
extern const codec::Type t_control_setting, t_policy_controls, t_open_weight_policy_capability;

// ---- agent components: the operation, its requests, the draft and its facts

// The component text rule: 1 to 4096 bytes, no white space at either end, no
// control character. `check_agent_component_text` fails with "agent component
// {label} is invalid", never quoting the text.
bool agent_component_text_ok(std::string_view text);
bool check_agent_component_text(std::string_view label, std::string_view text, ov::mp::Err& e);

// ModalityFacts: input, output (text lists, empty when absent). PromptMode:
// static | dynamic. ToolEffect: read | write. ToolsetTransport: mcp | function | skill.
extern const codec::Record kModalityFacts;
extern const codec::Type t_modality_facts;
extern const codec::Enum kPromptMode, kToolEffect, kToolsetTransport;
extern const codec::Type t_prompt_mode, t_tool_effect, t_toolset_transport;

// PriceSource: tagged by "source": publisher | connector_pack {connector,
// entry_digest} | operator {reference}. CostQuality: measured | estimated |
// declared | unavailable. CostFacts: the four fields of DeclaredCost in the same
// map, then price_source and quality; a map only, all six always written.
extern const codec::Enum kPriceSource, kCostQuality;
extern const codec::Type t_price_source, t_cost_quality;
extern const codec::Record kCostFacts;
extern const codec::Type t_cost_facts;

// AgentComponentFacts: tagged by "facts": model_profile | system_prompt | tool |
// toolset | opaque; unknown keys beside the tag are skipped.
extern const codec::Enum kAgentComponentFacts;
extern const codec::Type t_agent_component_facts;

// ComponentProvenance: tagged by "origin": native | source_package {package_id,
// package_version} | mcp_server {server, upstream_name}.
extern const codec::Enum kComponentProvenance;
extern const codec::Type t_component_provenance;

// AgentComponentDraft: 20 fields, all written.
extern const codec::Record kAgentComponentDraft;
extern const codec::Type t_agent_component_draft;

// The requests of the AgentComponent operation and the status kind.
extern const codec::Enum kAgentComponentStatusKind;
extern const codec::Type t_agent_component_status_kind;
extern const codec::Record kAgentComponentPublishRequest, kAgentComponentRetireRequest,
    kAgentComponentStatusRequest, kAgentComponentSearchRequest, kAgentComponentContentRequest;
extern const codec::Type t_agent_component_publish_request, t_agent_component_retire_request,
    t_agent_component_status_request, t_agent_component_search_request, t_agent_component_content_request;

// AgentComponentOp: tagged by "op"; the params of the AgentComponent operation: {op}.
extern const codec::Enum kAgentComponentOp;
extern const codec::Type t_agent_component_op;
extern const codec::Record kAgentComponent;

}  // namespace ov::protocol::component
