// A mutation batch: one atomic mutation with the envelope that authorises it,
// the identity of its scope, the version it expects, an optional fencing token
// and authoritative state, its operations and its outbox intents.
#include "codec/node.hpp"
#include "protocol/access/access.hpp"
#include "protocol/mutation/mutation.hpp"

namespace ov::protocol::mutation {

using namespace ov::codec;

namespace {

// ---- version expectation and state descriptor

constexpr Variant kVersionExpectations[] = {
    {"graph", "Graph", Form::Newtype, &t_u64},
    {"native", "Native", Form::Newtype, &t_u64},
    {"unversioned", "Unversioned"},
};

// No relation between the two versions is enforced; the texts are not checked.
constexpr Field kStateDescriptorFields[] = {
    {"algorithm", &t_str},
    {"digest", &t_str},
    {"source_graph_version", &t_u64},
    {"target_graph_version", &t_u64},
};

// ---- envelopes

constexpr Variant kCapabilities[] = {{"unversioned_system_mutation", "UnversionedSystemMutation"}};
constexpr Type t_verified_capability{.k = K::Enum, .enm = &kVerifiedCapability};

// The capability set is ordered by the enumeration and holds each member once;
// with a single member, a repeat is simply dropped.
bool capability_set(Node& list, Ctx&) {
  if (list.kids.size() > 1) list.kids.resize(1);
  return true;
}

constexpr Type t_method_id{.k = K::Id, .n = 255, .label = "method id"};
constexpr Type t_schema_id{.k = K::Id, .n = 1024, .label = "schema id"};
constexpr Type t_resource_id{.k = K::Id, .n = 1024, .label = "resource id"};
constexpr Type t_idempotency_key{.k = K::Id, .n = 1024, .label = "idempotency key"};

constexpr Field kOperationEnvelopeFields[] = {
    {"authority", &access::t_authority_context},
    {"method", &t_method_id},
    {"method_schema_id", &t_schema_id},
    {"method_schema_digest", &t_hex32},
    {"canonical_payload_digest", &t_hex32},
    {"serving_principal", &t_str},
    {"verified_capabilities", &t_verified_capabilities},
};

constexpr Field kMaintenanceEnvelopeFields[] = {
    {"serving_principal", &t_str},
    {"kind", &t_resource_id},
    {"subject", &t_resource_id},
    {"maintenance_key", &t_idempotency_key},
};

constexpr Type t_operation_envelope{.k = K::Record, .rec = &kOperationEnvelope};
constexpr Type t_maintenance_envelope{.k = K::Record, .rec = &kMaintenanceEnvelope};

constexpr Variant kEnvelopes[] = {
    {"operation", "Operation", Form::Newtype, &t_operation_envelope},
    {"maintenance", "Maintenance", Form::Newtype, &t_maintenance_envelope},
};

// ---- the batch

constexpr Type t_opt_state_descriptor{.k = K::Opt, .sub = &t_mutation_state_descriptor};

// Absent options are left out when written.
constexpr Field kBatchFields[] = {
    {"schema_version", &t_u16},
    {"batch_id", &t_str},
    {"envelope", &t_mutation_envelope},
    {"identity", &t_mutation_scope_identity_wire},
    {"placement_epoch", &t_u64},
    {"version_expectation", &t_mutation_version_expectation},
    {"fencing_token", &t_opt_u64, Presence::Optional, Skip::IfAbsent},
    {"authoritative_state", &t_opt_state_descriptor, Presence::Optional, Skip::IfAbsent},
    {"operations", &t_mutation_operation_list},
    {"outbox", &t_mutation_outbox_intent_list},
    {"created_at_ms", &t_u64},
};

}  // namespace

constinit const Enum kMutationVersionExpectation{"MutationVersionExpectation", Repr::External, {}, {},
                                                 kVersionExpectations};
constinit const Type t_mutation_version_expectation{.k = K::Enum, .enm = &kMutationVersionExpectation};
constinit const Record kMutationStateDescriptor{"MutationStateDescriptor", {}, kStateDescriptorFields};
constinit const Type t_mutation_state_descriptor{.k = K::Record, .rec = &kMutationStateDescriptor};

constinit const Enum kVerifiedCapability{"VerifiedCapability", Repr::External, {}, {}, kCapabilities};
constinit const Type t_verified_capabilities{.k = K::List, .sub = &t_verified_capability, .check = &capability_set};
constinit const Record kOperationEnvelope{"OperationEnvelope", {}, kOperationEnvelopeFields};
constinit const Record kMaintenanceEnvelope{"MaintenanceEnvelope", {}, kMaintenanceEnvelopeFields};
constinit const Enum kMutationEnvelope{"MutationEnvelope", Repr::External, {}, {}, kEnvelopes};
constinit const Type t_mutation_envelope{.k = K::Enum, .enm = &kMutationEnvelope};

// Every field is read as it comes; no rule relates one field to another.
constinit const Record kMutationBatch{"MutationBatch", {}, kBatchFields};
constinit const Type t_mutation_batch{.k = K::Record, .rec = &kMutationBatch};

}  // namespace ov::protocol::mutation
