// The semantic-index operation and the records it carries: what a caller asks
// of a binding and under which authority. Like the stage records, they are
// carried, never acted on.
#pragma once

#include "codec/schema.hpp"
#include "protocol/work/work.hpp"

// ---- sx1: SemanticIndex params, SemanticIndexOp, SemanticQueueClass

namespace ov::protocol::semantic {

// Parameters of Method::SemanticIndex: the single field `op`, read from a map only.
extern const codec::Record kSemanticIndex;

// SemanticIndexOp: 22 operations tagged by "op" inside their own map (or first in
// the sequence form), each operation's fields beside the tag: binding life cycle,
// source admission, stage leases and completions, binding, manifest and
// generation look-ups.
extern const codec::Enum kSemanticIndexOp;
extern const codec::Type t_semantic_index_op;

// SemanticQueueClass: "fast" | "medium" | "slow_heavy", written by name. It is
// the work-item queue class, held by `claim_stage_leases` and `stage_status`
// under "queue_class".
inline constexpr const codec::Enum& kSemanticQueueClass = work::kQueueClass;
extern const codec::Type t_semantic_queue_class;

}  // namespace ov::protocol::semantic
