// Mutation batches: the identity of where a mutation lands, the domains and
// surfaces of its operations, version expectations, state descriptors,
// operation and maintenance envelopes, and the outbox intents a batch carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "codec/schema.hpp"
#include "msgpack/digest.hpp"

namespace ov::protocol::mutation {

// ---- domains, surfaces and operations

extern const codec::Enum kMutationSurface;  // graph | transaction | ... | other (8 unit variants)
extern const codec::Enum kMutationDomain;   // graph_rows | ... | control_plane (14 unit variants)
extern const codec::Type t_mutation_surface;
extern const codec::Type t_mutation_domain;
extern const codec::Record kMutationOperation;
extern const codec::Type t_mutation_operation;
extern const codec::Type t_mutation_operation_list;      // list of MutationOperation, no cap

// Indexes of the domains that never own a native scope.
inline constexpr std::uint32_t kDomainGraphRows = 0, kDomainGraphSnapshot = 1, kDomainRdfDataset = 2;

// ---- identity texts, scopes and the scope identity

// Label and bound of each identity text kind.
inline constexpr std::string_view kTenantLabel = "mutation tenant";
inline constexpr std::string_view kLogicalNameLabel = "mutation logical name";
inline constexpr std::string_view kIncarnationLabel = "mutation incarnation";
inline constexpr std::size_t kTenantLimit = 255, kLogicalNameLimit = 1024, kIncarnationLimit = 4096;

// The basic text rules (empty, length, control characters, boundary white
// space): nullopt when `text` passes, else the message.
std::optional<std::string> check_mutation_identity_text(std::string_view text, std::size_t max_bytes,
                                                        std::string_view label);
// The text rules, then the name rules (path semantics, address-shaped text).
std::optional<std::string> check_mutation_identity_name(std::string_view text, std::size_t max_bytes,
                                                        std::string_view label);

// Texts that passed their kind's rules (str, or bin holding UTF-8).
extern const codec::Type t_mutation_tenant;
extern const codec::Type t_mutation_logical_name;
extern const codec::Type t_mutation_incarnation;

// Where a mutation lands: a graph, or a native resource of a domain.
struct ScopeView {
  bool native = false;
  std::uint32_t domain = 0;  // native scopes only: index into kMutationDomain
  std::string_view name;     // the graph or the resource
};

// The mutation-scope identity digest of tenant, scope and incarnation, or the
// refusal of a native scope whose domain cannot own one.
std::variant<mp::Digest32, std::string> compute_mutation_scope_digest(std::string_view tenant, const ScopeView& scope,
                                                                      std::string_view incarnation);

extern const codec::Enum kMutationScope;                 // internally tagged by "kind"
extern const codec::Type t_mutation_scope;               // MutationScope
extern const codec::Record kMutationScopeIdentityWire;
extern const codec::Type t_mutation_scope_identity_wire; // MutationScopeIdentityWire, digest checked

// ---- version expectations, state descriptors, envelopes, outbox intents

extern const codec::Enum kMutationVersionExpectation;    // graph(u64) | native(u64) | unversioned
extern const codec::Type t_mutation_version_expectation;
extern const codec::Record kMutationStateDescriptor;
extern const codec::Type t_mutation_state_descriptor;
extern const codec::Enum kVerifiedCapability;            // unversioned_system_mutation
extern const codec::Type t_verified_capabilities;        // ordered set of VerifiedCapability
extern const codec::Record kOperationEnvelope;
extern const codec::Record kMaintenanceEnvelope;
extern const codec::Enum kMutationEnvelope;              // operation | maintenance
extern const codec::Type t_mutation_envelope;
extern const codec::Record kMutationOutboxIntent;
extern const codec::Type t_mutation_outbox_intent;       // MutationOutboxIntent
extern const codec::Type t_mutation_outbox_intent_list;  // list of MutationOutboxIntent, no cap

// ---- the batch

extern const codec::Record kMutationBatch;
extern const codec::Type t_mutation_batch;               // MutationBatch

}  // namespace ov::protocol::mutation
