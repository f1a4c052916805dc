// Parameters of the seventeen operations of an explicit transaction, from
// `BeginTxn` to `Rollback`.
//
// Every record is read from a map only (never from the sequence of its values),
// refuses unknown keys and requires every key, also for an optional text: an
// absent graph, isolation or idempotency key is given as nil, not left out. The
// only exception is the `params` map of `TxnUql`, which reads as empty when its
// key is missing. Records are written with all their fields in declaration
// order, an absent optional text as nil.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::txn {

// Transaction control.
extern const codec::Record kBeginTxn, kCommit, kRollback;
// Node and edge writes.
extern const codec::Record kTxnAddNode, kTxnRemoveNode, kTxnAddEdge, kTxnRemoveEdge, kTxnCas;
// Embedding, blob and measurement writes.
extern const codec::Record kTxnAddEmbedding, kTxnBlobRef, kTxnAddMeasurement;
// Knowledge and query operations.
extern const codec::Record kTxnAxiom, kTxnConstruct, kTxnPlanWriteback, kTxnMaterializeBelief,
    kTxnUnifiedQuery, kTxnUql;

}  // namespace ov::protocol::txn
