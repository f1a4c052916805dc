// The records a delegation run leaves behind, carried in a committed work
// item's outcome: its receipt nodes, the observations it names in the outside
// tracing service, and its final run event. Identifiers, digests and the event
// kind are opaque texts; the node properties are bytes kept as they came.
#include "protocol/assembly/assembly.hpp"
#include "protocol/work/work.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Variant kReceiptKinds[] = {{"run_trace"}, {"tool_call"}, {"outcome_evaluation"}};
constexpr Enum kReceiptKind{"ReceiptNodeKind", Repr::External, {}, {}, kReceiptKinds};
constexpr Type t_receipt_kind{.k = K::Enum, .enm = &kReceiptKind};

// A node without a result reference is written with ten entries; a sequence
// that ends right before it leaves it none.
constexpr Field kReceiptNodeFields[] = {
    {"node_id", &t_str},
    {"kind", &t_receipt_kind},
    {"delegation_id", &t_str},
    {"work_item_id", &t_str},
    {"run_id", &t_str},
    {"fence_token", &t_u64},
    {"result_ref", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"outbox_id", &t_str},
    {"payload_ref", &t_str},
    {"payload_digest", &t_str},
    {"properties_msgpack", &t_bin},
};
constexpr Field kObservationFields[] = {
    {"observation_id", &t_str},
    {"digest", &t_str},
};
// The three optional references are left out when none (22 to 25 entries);
// `missing_refs` is always written. A sequence that ends right before any of
// the four takes their defaults (none, the empty list) up to the next required
// field.
constexpr Field kRunEventOwnFields[] = {
    {"run_id", &t_str},
    {"fence_token", &t_u64},
    {"outbox_id", &t_str},
    {"result_ref", &t_opt_str, Presence::Default, Skip::IfAbsent},
};
constexpr Field kRunEventTailFields[] = {
    {"kind", &t_str},
    {"tool_call_ref", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"outcome_ref", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"payload_digest", &t_str},
    {"timestamp_ms", &t_u64},
    {"cursor_token", &t_str},
    {"carrier_digest", &t_str},
};
constexpr auto kRunEventFields =
    join_fields(kDelegationRunHeadFields, kRunEventOwnFields, kDelegationRunBindingFields, kRunEventTailFields);

}  // namespace

constinit const Record kReceiptNode{"ReceiptNode", {}, kReceiptNodeFields};
constinit const Type t_receipt_node{.k = K::Record, .rec = &kReceiptNode};
constinit const Record kLangfuseObservationRef{"LangfuseObservationRef", {}, kObservationFields};
constinit const Type t_langfuse_observation_ref{.k = K::Record, .rec = &kLangfuseObservationRef};
constinit const Record kRunEvent{"RunEvent", {}, kRunEventFields};
constinit const Type t_run_event{.k = K::Record, .rec = &kRunEvent};

}  // namespace ov::protocol::assembly
