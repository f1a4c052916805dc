// The request to delegate one command to an agent or an agent graph of the
// tenant's library. Every text (identifiers, the five digests, the idempotency
// key, kind, actor scope and purpose) is carried exactly as received; the
// scheduling bounds are taken at their full width with no check between fields.
#include "protocol/agent_library/agent_library.hpp"
#include "protocol/assembly/assembly.hpp"
#include "protocol/request_context.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

// The one schema version, written as the text "2".
constexpr Variant kSchemaVersions[] = {{"2", "V2"}};
constexpr Enum kSchemaVersion{"KgDelegateSchemaVersion", Repr::External, {}, {}, kSchemaVersions};
constexpr Type t_schema_version{.k = K::Enum, .enm = &kSchemaVersion};

// The target's body stands beside its tag: other keys there are skipped, and
// the sequence form holds the tag and exactly one body value.
constexpr Field kAgentTargetFields[] = {{"entry", &agent_library::t_agent_library_entry_ref}};
constexpr Field kGraphTargetFields[] = {{"graph", &agent_library::t_agent_graph_entry_ref}};
constexpr Record kAgentTarget{"Agent", "DelegationTarget", kAgentTargetFields, kSeqForm};
constexpr Record kGraphTarget{"Graph", "DelegationTarget", kGraphTargetFields, kSeqForm};
constexpr Variant kTargets[] = {
    {"agent", "Agent", Form::Struct, nullptr, &kAgentTarget},
    {"graph", "Graph", Form::Struct, nullptr, &kGraphTarget},
};

constexpr Type t_opt_f64{K::Opt, &t_f64};

// Absent optional values are written as nil: the request always has 21 entries.
// A sequence that ends right before `model_digest` leaves it none; the later
// optional fields still take their place in a sequence.
constexpr Field kRequestFields[] = {
    {"schema_version", &t_schema_version},
    {"context", &t_request_context},
    {"delegation_id", &t_str},
    {"run_id", &t_str},
    {"trace_id", &t_str},
    {"target", &t_delegation_target},
    {"input_ref", &t_str},
    {"command_digest", &t_str},
    {"capability_digest", &t_str},
    {"catalog_digest", &t_str},
    {"policy_digest", &t_str},
    {"model_digest", &t_opt_str, Presence::Default},
    {"idempotency_key", &t_str},
    {"kind", &t_str},
    {"actor_scope", &t_str},
    {"purpose", &t_str},
    {"work_item_id", &t_opt_str, Presence::Optional},
    {"priority", &t_i64},
    {"max_attempts", &t_u64},
    {"deadline_unix", &t_opt_f64, Presence::Optional},
    {"max_tenant_in_flight", &t_u64},
};

constexpr Field kParamsFields[] = {{"request", &t_kg_delegate_request}};

}  // namespace

constinit const Enum kDelegationTarget{"DelegationTarget", Repr::Internal, "target", {}, kTargets};
constinit const Type t_delegation_target{.k = K::Enum, .enm = &kDelegationTarget};
constinit const Record kKgDelegateRequest{"KgDelegateRequest", {}, kRequestFields};
constinit const Type t_kg_delegate_request{.k = K::Record, .rec = &kKgDelegateRequest};
// The params are a map only.
constinit const Record kKgDelegate{"KgDelegate", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::assembly
