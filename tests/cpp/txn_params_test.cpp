// The transaction operations read and written as a typed request operation, the
// form in which other records (the operations of a mutation batch) nest them.
#include <gtest/gtest.h>

#include <string>

#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::roundtrip;
using ov::test::s;

// Wraps params in a two-entry map of `method` and `params`. This is the shape in which a request
// operation is read, and the order in which the expected outputs write it.
std::string op(const std::string& name, const std::string& params) {
  return "82" + s("method") + s(name) + s("params") + params;
}

// Each expected body shows the canonical writing of one operation. BeginTxn's params come out with
// `graph` before `isolation`, Rollback's index-0 key comes out as `txn_id`, and a byte array given
// as a u8 array or as text comes out as bin. The embedding numbers 1 and 2.0 come out as 32-bit
// floats (ca), and the UQL Num 1 comes out as a float 64.
TEST(TxnMethod, CanonicalBodiesOfTheFamily) {
  // Each case pairs an encoded input with either the expected hex output or the text "error: "
  // followed by the message.
  const Case cases[] = {
      {op("BeginTxn", "82" + s("isolation") + "c0" + s("graph") + s("g1")),
       "82a66d6574686f64a8426567696e54786ea6706172616d7382a567726170"
       "68a26731a969736f6c6174696f6ec0"},
      {op("Rollback", "8100" + s("t1")),
       "82a66d6574686f64a8526f6c6c6261636ba6706172616d7381a67478"
       "6e5f6964a27431"},
      {op("TxnAddNode", "84" + s("txn_id") + s("t1") + s("node_id") + s("n") + s("properties_msgpack") + "91cc80" +
                            s("graph") + "c0"),
       "82a66d6574686f64aa54786e4164644e6f6465a6706172616d7384a6747"
       "86e5f6964a27431a76e6f64655f6964a16eb270726f706572746965735f"
       "6d73677061636bc40180a56772617068c0"},
      {op("TxnCas", "85" + s("txn_id") + s("t1") + s("node_id") + s("n") + s("conditions_msgpack") + "c40180" +
                        s("updates_msgpack") + s("\x81\xa1x\x01") + s("graph") + "c0"),
       "82a66d6574686f64a654786e436173a6706172616d7385a674786e5f6964"
       "a27431a76e6f64655f6964a16eb2636f6e646974696f6e735f6d736770"
       "61636bc40180af757064617465735f6d73677061636bc40481a17801a5"
       "6772617068c0"},
      {op("TxnAddEmbedding", "84" + s("txn_id") + s("t1") + s("node_id") + s("n1") + s("embedding") + "9201cb4000000000000000" +
                                 s("graph") + "c0"),
       "82a66d6574686f64af54786e416464456d62656464696e67a670617261"
       "6d7384a674786e5f6964a27431a76e6f64655f6964a26e31a9656d6265"
       "6464696e6792ca3f800000ca40000000a56772617068c0"},
      {op("TxnUql", "83" + s("txn_id") + s("t1") + s("text") + s("q") + s("params") + "81" + s("k") + "81" + s("Num") + "01"),
       "82a66d6574686f64a654786e55716ca6706172616d7383a674786e5f6964"
       "a27431a474657874a171a6706172616d7381a16b81a34e756dcb3ff0000000000000"},
      // The parameter map may be left out; nil is refused in its place.
      {op("TxnUql", "82" + s("txn_id") + s("t1") + s("text") + s("q")),
       op("TxnUql", "83" + s("txn_id") + s("t1") + s("text") + s("q") + s("params") + "80")},
      {op("TxnUql", "83" + s("txn_id") + s("t1") + s("text") + s("q") + s("params") + "c0"),
       "error: invalid type: unit value, expected a map"},
      // Params are a map only.
      {op("Commit", "92" + s("t1") + "c0"), "error: invalid type: sequence, expected struct variant Method::Commit"},
      {op("TxnMaterializeBelief", "82" + s("txn_id") + s("t1") + s("node_id") + s("n")), "error: missing field `graph`"},
  };
  // The input is streamed on failure, so a failing case can be told apart from its neighbours.
  for (const Case& c : cases) EXPECT_EQ(roundtrip(ov::protocol::t_method, c.in), c.out) << c.in;
}

// TxnUnifiedQuery and TxnPlanWriteback nest a plan record. The plan is accepted positionally as
// well as by name, and is always written as a map.
TEST(TxnMethod, PlanCarryingOperations) {
  // The canonical plan is a one-entry map of `ops` to an empty array (90).
  const std::string plan = "81" + s("ops") + "90";
  // The first input gives the plan as an array holding one empty array, the positional form of
  // `ops`. It is written back as `plan`, with `txn_id` moved first. An empty plan map lacks `ops`,
  // and `graph` is not a field of TxnUnifiedQuery.
  const Case cases[] = {
      {op("TxnUnifiedQuery", "82" + s("plan") + "9190" + s("txn_id") + s("t1")),
       op("TxnUnifiedQuery", "82" + s("txn_id") + s("t1") + s("plan") + plan)},
      {op("TxnPlanWriteback", "85" + s("txn_id") + s("t1") + s("plan") + plan + s("anchor_id") + s("a") +
                                  s("relationship") + s("r") + s("graph") + "c0"),
       op("TxnPlanWriteback", "85" + s("txn_id") + s("t1") + s("plan") + plan + s("anchor_id") + s("a") +
                                  s("relationship") + s("r") + s("graph") + "c0")},
      {op("TxnUnifiedQuery", "82" + s("txn_id") + s("t1") + s("plan") + "80"), "error: missing field `ops`"},
      {op("TxnUnifiedQuery", "82" + s("txn_id") + s("t1") + s("graph") + "c0"),
       "error: unknown field `graph`, expected `txn_id` or `plan`"},
  };
  // The same round trip against `t_method` as above, with the input streamed on failure.
  for (const Case& c : cases) EXPECT_EQ(roundtrip(ov::protocol::t_method, c.in), c.out) << c.in;
}

}  // namespace
