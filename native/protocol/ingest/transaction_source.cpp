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

#include "codec/node.hpp"
#include "msgpack/error.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;

namespace {

// `direction` is held as an optional text so that a left-out key can be told
// from a given one; nil itself is refused with the text reader's message.
bool refuse_nil_direction(Node& value, Ctx& c) {
  if (value.t != Node::Nil) return true;
  return c.err.fail(mp::invalid_type(mp::Unexpected::of(mp::Unexpected::Unit), "a string"));
}

constexpr Type t_direction{.k = K::Opt, .sub = &t_str, .check = refuse_nil_direction};

// Only a left-out direction reaches this as nil.
bool default_direction_out(Node& rec, Ctx&) {
  Node& direction = rec.kids[1];
  if (direction.t == Node::Nil) {
    direction.t = Node::Str;
    direction.s = "out";
  }
  return true;
}

constexpr Field kTransactionSourceFields[] = {
    {"node_label", &t_str},
    {"direction", &t_direction, Presence::Default},
    {"item_field", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"relation", &t_opt_str, Presence::Default, Skip::IfAbsent},
    {"limit", &t_usize, Presence::Default, Skip::IfZero},
};

}  // namespace

constinit const Record kTransactionSource{"TransactionSource", {}, kTransactionSourceFields, kSeqForm,
                                          default_direction_out};
constinit const Type t_transaction_source{.k = K::Record, .rec = &kTransactionSource};
constinit const Type t_opt_transaction_source{K::Opt, &t_transaction_source};

}  // namespace ov::protocol::ingest
