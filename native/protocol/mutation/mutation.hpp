// Mutation batches: the identity of where a mutation lands, the domains and
// surfaces of its operations, version expectations, state descriptors,
// operation and maintenance envelopes, and the outbox intents a batch carries.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::mutation {

extern const codec::Enum kMutationSurface;
extern const codec::Enum kMutationDomain;
extern const codec::Type t_mutation_surface;
extern const codec::Type t_mutation_domain;
extern const codec::Record kMutationOperation;
extern const codec::Type t_mutation_operation;
extern const codec::Type t_mutation_operation_list;      // list of MutationOperation
extern const codec::Type t_mutation_scope;               // MutationScope
extern const codec::Type t_mutation_scope_identity_wire; // MutationScopeIdentityWire
extern const codec::Type t_mutation_batch;               // MutationBatch
extern const codec::Type t_mutation_outbox_intent_list;  // list of MutationOutboxIntent

}  // namespace ov::protocol::mutation
