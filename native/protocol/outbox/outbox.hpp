// The mutation outbox: the `MutationOutbox` request operation with its targets,
// positions and rewind targets, and the committed outbox records and leases
// that other operations carry.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::outbox {

// Parameters of Method::MutationOutbox: `op`, a MutationOutboxOp.
extern const codec::Record kMutationOutbox;

extern const codec::Enum kMutationOutboxOp;    // status | dead_letters | rewind, tagged by "op"
extern const codec::Enum kOutboxTarget;        // graph | native_store, tagged by "target"
extern const codec::Enum kNativeOutboxStore;   // agent_library | semantic_index | jobs | sql_catalog
extern const codec::Enum kNativeOutboxScope;   // tenant | semantic_binding | sql_resource, tagged by "scope"
extern const codec::Enum kRewindTarget;        // start | at, tagged by "to"
extern const codec::Record kOutboxPositionView;

extern const codec::Type t_mutation_outbox_op;
extern const codec::Type t_outbox_target;
extern const codec::Type t_native_outbox_store;
extern const codec::Type t_native_outbox_scope;
extern const codec::Type t_rewind_target;
extern const codec::Type t_outbox_position_view;

}  // namespace ov::protocol::outbox

namespace ov::protocol::outbox {

// The committed form of one outbox intent, and a record leased to a consumer.
extern const codec::Record kMutationOutboxRecord, kMutationOutboxLease;
extern const codec::Type t_mutation_outbox_record;  // MutationOutboxRecord
extern const codec::Type t_mutation_outbox_lease;   // MutationOutboxLease

}  // namespace ov::protocol::outbox
