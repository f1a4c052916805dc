// Where association mining draws its transactions from in the graph: the label
// of the transaction nodes, the direction of their edges, optionally the
// relation to follow and the node field naming an item, and a limit (0: none).
//
// The record is lenient about keys: names it does not know and field indexes
// past its five are skipped with their values, whatever those hold. Everything
// but `node_label` has a default, also off the end of the sequence form.
// `direction` is "out" when left out; an explicit nil is refused like any
// non-text. The canonical form leaves out absent texts and a zero limit, and
// always writes `direction`.
#include "protocol/ingest/ingest.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;

namespace {

constexpr Field kTransactionSourceFields[] = {
    {"node_label", &t_str},
    // "out" when left out; nil itself is refused by the text reader.
    {.name = "direction", .type = &t_str, .presence = Presence::Default, .preset = "\xa3" "out"},
    {"item_field", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"relation", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"limit", &t_usize, Presence::Default, Skip::IfZero},
};

}  // namespace

constinit const Record kTransactionSource{"TransactionSource", {}, kTransactionSourceFields, kSeqForm};
constinit const Type t_transaction_source{.k = K::Record, .rec = &kTransactionSource};
constinit const Type t_opt_transaction_source{K::Opt, &t_transaction_source};

}  // namespace ov::protocol::ingest
