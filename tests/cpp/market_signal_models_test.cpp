// The FinanceSignalModels operation (Bayesian fusion, insider equilibrium) and
// the value types other domains carry from market data: quantised values,
// weighted levels, level values, dual entries, price sources and the cost
// statement; whole method bodies and single values, read from hex MessagePack
// and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/assembly/assembly.hpp"
#include "protocol/component/component.hpp"
#include "protocol/market/market.hpp"
#include "protocol/method.hpp"
#include "protocol/solver/solver.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::check_methods;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;
using ov::test::twice;

// A float32 input of the same value, such as 0xca 3f800000 for gap_var, is written back in this
// nine-byte float64 form, so it compares equal to the kOne case.
const std::string kTwo = "cb4000000000000000";   // 2.0
const std::string kHalf = "cb3fe0000000000000";  // 0.5
const std::string kOne = "cb3ff0000000000000";   // 1.0

// The eight insider inputs, in the order the canonical map and the sequence form use. gap_var may
// be nil or left out, and either way it is written back as nil. sigma_u given as nil is refused as
// a unit value where f64 is expected, and a field index of 8 is past the eight fields.
const Entries kInputs{{{"sigma_v", kTwo}, {"sigma_u", kOne}, {"gap_var", "c0"}, {"enforcement", kHalf},
                       {"surveillance_kappa", kHalf}, {"criminal_penalty", kOne}, {"civil_penalty_rate", kHalf},
                       {"horizon", kOne}}};
// One FusionPrior as a map of four fields. The same record given as a three-element sequence is
// refused by length, so the sequence form needs all four values in order.
const std::string kPrior = m({s("name"), s("rsi"), s("directional_accuracy"), kHalf, s("standalone_sharpe"), kOne,
                              s("pbo"), kHalf});
// directions maps names to i8 values: 0xff is -1 and 0x01 is +1. An int8 0xd0 0x9c is kept, and a
// uint8 0xcc 0x80 (128) is refused. Repeated names are not refused: if `a` is given as 1 and then
// as -1, the later value is kept and the result equals fuse.
const Entries kFuse{{{"prior", kHalf}, {"priors", a({kPrior})}, {"directions", m({s("a"), "ff", s("b"), "01"})},
                     {"min_sharpe", kHalf}, {"max_pbo", kHalf}, {"default_weight", kOne}, {"default_accuracy", kHalf}}};

// Wraps an operation as the single `op` field of a FinanceSignalModels method body. A second field
// such as `note` is refused, and an empty map reports `op` as missing.
std::string models(const std::string& op) { return method_body("FinanceSignalModels", m({s("op"), op})); }
// The operation is internally tagged: `op` names the variant and `request` holds its payload. The
// tag may also come after the request or as a variant index (0x01 selects insider_equilibrium).
// The whole operation may instead be a two-element sequence of name and request.
std::string op(const std::string& name, const std::string& request) {
  return m({s("op"), s(name), s("request"), request});
}
// steps is a u32 with a default of 0x0a (10). The u32 maximum 0xce ffffffff is written back
// unchanged, while -1 and the float 1.0 are refused.
std::string equilibrium(const std::string& inputs, const std::string& steps = "0a") {
  return op("insider_equilibrium", m({s("inputs"), inputs, s("steps"), steps}));
}

// Each operation is read back in canonical form, together with the other shapes that must collapse
// to the same bytes.
TEST(FinanceSignalModelsParams, Operations) {
  // The reference insider body, pinned just below to literal bytes. It holds the map fields in
  // declared order, with gap_var as nil.
  const std::string canonical = models(equilibrium(kInputs.map()));
  // The reference fuse body. Its directions are already in ascending key order, so the reordered
  // and duplicated inputs below must produce exactly these bytes.
  const std::string fuse = models(op("bayes_fuse", kFuse.map()));
  // The insider request's params, byte for byte: gap_var as nil, steps 10.
  EXPECT_EQ(canonical,
            method_body("FinanceSignalModels",
                        "81a26f70" "82a26f70b3696e73696465725f657175696c69627269756d" "a772657175657374"
                        "82a6696e70757473" "88a77369676d615f76" + kTwo + "a77369676d615f75" + kOne +
                            "a76761705f766172c0" "ab656e666f7263656d656e74" + kHalf +
                            "b27375727665696c6c616e63655f6b61707061" + kHalf + "b06372696d696e616c5f70656e616c7479" +
                            kOne + "b2636976696c5f70656e616c74795f72617465" + kHalf + "a7686f72697a6f6e" + kOne +
                            "a573746570730a"));
  // Each case pairs an input with the bytes expected back or with an error. sigma_v given as the
  // integer 2 is written back as the float 2.0. Also accepted are: a sequence of inputs, request
  // before op, op as a variant index, and the [name, request] array. The last three cases fail
  // inside the payload: an i8 overflow, a short prior and a missing directions field.
  check_methods({
      {canonical, canonical},
      // sigma_v given as the integer 2; gap_var absent; the keys in another order.
      {models(equilibrium(kInputs.with("sigma_v", "02").without("gap_var").reversed().map())), canonical},
      {models(equilibrium(kInputs.seq())), canonical},
      {models(equilibrium(kInputs.with("gap_var", "ca3f800000").map())),
       models(equilibrium(kInputs.with("gap_var", kOne).map()))},
      {models(m({s("request"), m({s("inputs"), kInputs.map(), s("steps"), "0a"}), s("op"), s("insider_equilibrium")})),
       canonical},
      {models(m({s("op"), "01", s("request"), m({s("inputs"), kInputs.map(), s("steps"), "0a"})})), canonical},
      {models(a({s("insider_equilibrium"), m({s("inputs"), kInputs.map(), s("steps"), "0a"})})), canonical},
      {models(equilibrium(kInputs.map(), "ceffffffff")), models(equilibrium(kInputs.map(), "ceffffffff"))},
      // Directions are written in ascending key order; -100 as 0xd0 0x9c.
      {fuse, fuse},
      {models(op("bayes_fuse", kFuse.with("directions", m({s("b"), "01", s("a"), "ff"})).map())), fuse},
      {models(op("bayes_fuse", kFuse.with("directions", m({s("a"), "01", s("a"), "ff", s("b"), "01"})).map())), fuse},
      {models(op("bayes_fuse", kFuse.with("directions", m({s("c"), "d09c"})).map())),
       models(op("bayes_fuse", kFuse.with("directions", m({s("c"), "d09c"})).map()))},
      {models(op("bayes_fuse", kFuse.seq())), fuse},
      {models(m({s("request"), kFuse.map(), s("op"), s("bayes_fuse")})), fuse},
      {models(op("bayes_fuse", kFuse.with("directions", m({s("a"), "cc80"})).map())),
       err("invalid value: integer `128`, expected i8")},
      {models(op("bayes_fuse", kFuse.with("priors", a({a({s("rsi"), kHalf, kOne})})).map())),
       err("invalid length 3, expected struct FusionPrior with 4 elements")},
      {models(op("bayes_fuse", kFuse.without("directions").map())), err("missing field `directions`")},
  });
}

// Refusals at each layer: the method body, the op enum, the request struct and the InsiderInputs
// fields. Each message names the layer that failed; for example, a sequence in place of the body
// gives `expected struct variant Method::FinanceSignalModels`.
TEST(FinanceSignalModelsParams, Refusals) {
  // A valid request, so each case below fails only in the part it changes.
  const std::string request = m({s("inputs"), kInputs.map(), s("steps"), "0a"});
  // A variant index past 1, a name differing only in case, and a uint16-encoded 1 (0xcd 0x0001)
  // are all refused; the last is refused as not a variant identifier. An empty array reports `op`
  // missing. The [name, payload] array must hold exactly one payload. Among the inputs, a
  // five-element sequence is short by length, a nine-element one is long, and gap_var given twice
  // is a duplicate even when its first value is nil.
  check_methods({
      {models(m({s("op"), "02", s("request"), request})),
       err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {models(m({s("op"), s("Bayes_fuse")})),
       err("unknown variant `Bayes_fuse`, expected `bayes_fuse` or `insider_equilibrium`")},
      {models(m({s("op"), "cd0001"})), err("invalid type: integer `1`, expected variant identifier")},
      {models(m({s("op"), s("bayes_fuse")})), err("missing field `request`")},
      {models(m({s("op"), s("insider_equilibrium"), s("request"), request, s("note"), "01"})),
       err("unknown field `note`, expected `request`")},
      {models(m({s("op"), s("insider_equilibrium"), s("request"), request, "01", "01"})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {models(m({s("op"), s("insider_equilibrium"), s("op"), s("bayes_fuse")})), err("duplicate field `op`")},
      {models(m({s("request"), request})), err("missing field `op`")},
      {models("90"), err("missing field `op`")},
      {models(a({s("bayes_fuse")})),
       err("invalid length 0, expected struct variant FinanceSignalModelsOp::BayesFuse with 1 element")},
      {models(a({s("insider_equilibrium"), request, "c0"})), err("invalid length 2, expected 1 element in sequence")},
      {models(s("bayes_fuse")), err("invalid type: string \"bayes_fuse\", expected internally tagged enum FinanceSignalModelsOp")},
      {method_body("FinanceSignalModels", a({m({s("op"), s("bayes_fuse")})})),
       err("invalid type: sequence, expected struct variant Method::FinanceSignalModels")},
      {method_body("FinanceSignalModels", m({s("op"), equilibrium(kInputs.map()), s("note"), "01"})),
       err("unknown field `note`, expected `op`")},
      {method_body("FinanceSignalModels", m({"01", "01"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("FinanceSignalModels", "80"), err("missing field `op`")},
      // The equilibrium request and its inputs.
      {models(equilibrium(kInputs.map(), "ff")), err("invalid value: integer `-1`, expected u32")},
      {models(equilibrium(kInputs.map(), kOne)), err("invalid type: floating point `1.0`, expected u32")},
      {models(op("insider_equilibrium", m({s("steps"), "0a"}))), err("missing field `inputs`")},
      {models(op("insider_equilibrium", m({s("inputs"), kInputs.map()}))), err("missing field `steps`")},
      {models(op("insider_equilibrium", m({s("inputs"), kInputs.map(), s("step"), "0a"}))),
       err("unknown field `step`, expected `inputs` or `steps`")},
      {models(op("insider_equilibrium", m({s("inputs"), kInputs.map(), "02", "0a"}))),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {models(op("insider_equilibrium", a({kInputs.map()}))),
       err("invalid length 1, expected struct InsiderEquilibriumRequest with 2 elements")},
      {models(op("insider_equilibrium", s("x"))), err("invalid type: string \"x\", expected struct InsiderEquilibriumRequest")},
      {models(equilibrium(a({kTwo, kOne}))), err("invalid length 3, expected struct InsiderInputs with 8 elements")},
      {models(equilibrium(a({kTwo}))), err("invalid length 1, expected struct InsiderInputs with 8 elements")},
      {models(equilibrium("95" + kInputs.values(5))), err("invalid length 5, expected struct InsiderInputs with 8 elements")},
      {models(equilibrium(kInputs.seq_plus(kOne, 1))), err("invalid length 9, expected 8 elements in sequence")},
      // gap_var twice, the first time nil.
      {models(equilibrium(twice(kInputs, "gap_var", kOne))), err("duplicate field `gap_var`")},
      {models(equilibrium(kInputs.without("horizon").map())), err("missing field `horizon`")},
      {models(equilibrium(kInputs.with("sigma_u", s("x")).map())), err("invalid type: string \"x\", expected f64")},
      {models(equilibrium(kInputs.with("sigma_u", "c0").map())), err("invalid type: unit value, expected f64")},
      {models(equilibrium(kInputs.keyed("horizon", "08"))), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {models(equilibrium(kInputs.keyed("horizon", s("Horizon")))),
       err("unknown field `Horizon`, expected " + kInputs.names())},
      {models(equilibrium(s("x"))), err("invalid type: string \"x\", expected struct InsiderInputs")},
  });
}

// ---- value types carried by other domains

TEST(MarketValueTypes, QuantisedAndLevels) {
  namespace sv = ov::protocol::solver;
  // The worked examples.
  const std::string q32 = "82a57363616c65a3713332a576616c7565fb";
  // A weighted level whose weight is the uint16 300 (0xcd 0x012c), kept in that form on output.
  const std::string weighted = "82a56c6576656cad6465636c617265645f636f7374a6776569676874cd012c";
  // A level value whose known field is decimal text rather than an integer, followed by an
  // unknown_selected count.
  const std::string level = "82a56b6e6f776ea32d3132b0756e6b6e6f776e5f73656c656374656403";
  // A dual entry whose row is an unsigned integer and whose numerator is text.
  const std::string dual = "82a3726f7702a96e756d657261746f72a3313030";
  // The scale is an externally tagged unit enum (pico, q32). It may be a bare name, a one-entry
  // map with a nil value, or a variant index (0x01 maps to q32). value is an i64, so a float 1.0
  // is refused. The [scale, value] sequence needs exactly two elements.
  check(sv::t_quantised_value, {
      {q32, q32},
      {a({s("q32"), "fb"}), q32},
      {m({s("scale"), m({"01", "c0"}), s("value"), "fb"}), q32},
      {m({s("scale"), "01", s("value"), "fb"}), err("invalid type: integer `1`, expected string or map")},
      {m({s("scale"), b("q32"), s("value"), "fb"}), err("invalid type: byte array, expected string or map")},
      {m({s("scale"), m({s("q32"), "c0", s("pico"), "c0"}), s("value"), "fb"}),
       err("invalid value: map, expected map with a single key")},
      {m({s("scale"), m({"02", "c0"}), s("value"), "fb"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("scale"), s("q64"), s("value"), "fb"}), err("unknown variant `q64`, expected `pico` or `q32`")},
      {"80", err("missing field `scale`")},
      {a({s("q32")}), err("invalid length 1, expected struct QuantisedValue with 2 elements")},
      {a({s("q32"), "fb", "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("scale"), s("q32"), s("value"), "cb3ff0000000000000"}), err("invalid type: floating point `1.0`, expected i64")},
      {m({"c0", s("q32")}), err("invalid type: unit value, expected field identifier")},
      {m({s("scale"), s("q32"), "02", "00"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
  });
  // The nine-item payload: nil elements are invalid weighted levels, so getting the bound error
  // instead of a type error shows that the count in the 0x99 header is judged first.
  std::string nine;
  for (int k = 0; k < 9; ++k) nine += "c0";
  // Eight copies of weighted under an array header for eight: the largest list that is accepted,
  // and it is written back unchanged.
  const std::string eight = ov::test::header(false, 8) + [&] {
    std::string x;
    for (int k = 0; k < 8; ++k) x += weighted;
    return x;
  }();
  // WeightedLevelList holds at most eight items, and refusing nil repeats that bound in its
  // message. level is an externally tagged enum of four variants. uncovered is a unit variant, so
  // a value of 5 for it is refused, and index 4 is past the end.
  check(ov::protocol::assembly::t_weighted_level_list, {
      {a({weighted}), a({weighted})},
      {eight, eight},
      // Nine items fail before any is read.
      {"99" + nine, err("collection exceeds 8 items")},
      {"c0", err("invalid type: unit value, expected an array containing at most 8 items")},
      {a({m({s("level"), m({s("uncovered"), "05"}), s("weight"), "00"})}), err("invalid type: integer `5`, expected unit")},
      {a({m({s("level"), m({"04", "c0"}), s("weight"), "00"})}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
  });
  // The i128 maximum and minimum as decimal text. Both are written back unchanged, and one past
  // the maximum is refused.
  const std::string max = s("170141183460469231731687303715884105727");
  const std::string min = s("-170141183460469231731687303715884105728");
  // known must be canonical decimal text. A leading zero, a plus sign, negative zero, an empty
  // string, a trailing space and values past the i128 range are each refused by value. A bare
  // integer is refused by type.
  check(sv::t_level_value_list, {
      {a({level}), a({level})},
      {a({m({s("known"), max, s("unknown_selected"), "00"}), m({s("known"), min, s("unknown_selected"), "00"})}),
       a({m({s("known"), max, s("unknown_selected"), "00"}), m({s("known"), min, s("unknown_selected"), "00"})})},
      {a({m({s("known"), "05", s("unknown_selected"), "00"})}), err("invalid type: integer `5`, expected a string")},
      {a({m({s("known"), s("05"), s("unknown_selected"), "00"})}), err("not a canonical decimal i128: 05")},
      {a({m({s("known"), s("+5"), s("unknown_selected"), "00"})}), err("not a canonical decimal i128: +5")},
      {a({m({s("known"), s("-0"), s("unknown_selected"), "00"})}), err("not a canonical decimal i128: -0")},
      {a({m({s("known"), s(""), s("unknown_selected"), "00"})}), err("not a canonical decimal i128: ")},
      {a({m({s("known"), s("5 "), s("unknown_selected"), "00"})}), err("not a canonical decimal i128: 5 ")},
      {a({m({s("known"), s("170141183460469231731687303715884105728"), s("unknown_selected"), "00"})}),
       err("not a canonical decimal i128: 170141183460469231731687303715884105728")},
      {a({m({s("unknown_selected"), "00"})}), err("missing field `known`")},
  });
  // row is a u32, so -1 is refused. A one-element sequence is too short for the two fields, and a
  // string is not a list.
  check(sv::t_dual_entry_list, {
      {a({dual}), a({dual})},
      {a({m({s("row"), "ff", s("numerator"), s("1")})}), err("invalid value: integer `-1`, expected u32")},
      {a({a({"02"})}), err("invalid length 1, expected struct DualEntry with 2 elements")},
      {s("x"), err("invalid type: string \"x\", expected a sequence")},
  });
}

// PriceSource is internally tagged by `source` and has three variants, which the index bound 3
// confirms.
TEST(MarketValueTypes, PriceSources) {
  namespace cp = ov::protocol::component;
  // publisher carries nothing, so extra entries in its map are dropped. Its sequence form,
  // however, must hold the name alone.
  const std::string publisher = m({s("source"), s("publisher")});
  // connector_pack carries connector and entry_digest. An empty digest is kept as an empty string.
  const std::string pack = m({s("source"), s("connector_pack"), s("connector"), s("c"), s("entry_digest"), s("")});
  // The operator variant carries one reference, which its [name, reference] sequence form must
  // supply exactly once.
  const std::string op = m({s("source"), s("operator"), s("reference"), s("r")});
  // The index 0x01 selects connector_pack. Leaving out entry_digest, adding an unknown entry to
  // connector_pack, repeating the tag or naming an unknown source are each refused. An empty array
  // reports `source` missing, like an empty map.
  check(cp::t_price_source, {
      {m({s("source"), s("publisher"), s("x"), a({"01"})}), publisher},
      {a({s("publisher"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("source"), "01", s("connector"), s("c"), s("entry_digest"), s("")}), pack},
      {a({s("connector_pack"), s("c"), s("")}), pack},
      {m({s("source"), s("connector_pack"), s("connector"), s("c")}), err("missing field `entry_digest`")},
      {m({s("source"), s("connector_pack"), s("connector"), s("c"), s("entry_digest"), s(""), s("x"), "01"}),
       err("unknown field `x`, expected `connector` or `entry_digest`")},
      {a({s("connector_pack"), s("c")}), err("invalid length 1, expected struct variant PriceSource::ConnectorPack with 2 elements")},
      {a({s("operator"), s("r")}), op},
      {a({s("operator")}), err("invalid length 0, expected struct variant PriceSource::Operator with 1 element")},
      {a({s("operator"), s("r"), s("s")}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("reference"), s("r")}), err("missing field `source`")},
      {m({s("source"), s("vendor")}), err("unknown variant `vendor`, expected one of `publisher`, `connector_pack`, `operator`")},
      {m({s("source"), "03"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {m({s("source"), s("publisher"), s("source"), s("publisher")}), err("duplicate field `source`")},
      {"90", err("missing field `source`")},
      {s("publisher"), err("invalid type: string \"publisher\", expected internally tagged enum PriceSource")},
  });
  // CostQuality is a unit enum of four variants. Its one-entry map form accepts nil or an empty
  // map as the value and is written back as the bare name. The index 0x01 selects estimated, while
  // `true` as the value is refused.
  check(cp::t_cost_quality, {
      {m({s("estimated"), "c0"}), s("estimated")},
      {m({s("estimated"), "80"}), s("estimated")},
      {m({"01", "c0"}), s("estimated")},
      {m({s("estimated"), "c3"}), err("invalid type: boolean `true`, expected unit")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {b("estimated"), err("invalid type: byte array, expected string or map")},
      {s("guessed"), err("unknown variant `guessed`, expected one of `measured`, `estimated`, `declared`, `unavailable`")},
  });
  // The cost statement: a per-call price of 1000 and no token prices.
  const std::string cost = "86a8" "63757272656e6379" + s("USD") + "af7065725f63616c6c5f6d6963726f73cd03e8"
                           "b5696e7075745f7065725f6d746f6b5f6d6963726f73c0"
                           "b66f75747075745f7065725f6d746f6b5f6d6963726f73c0" "ac70726963655f736f75726365" + publisher +
                           "a77175616c697479a8" "6465636c61726564";
  // Only the required fields were given, so both token prices are written back as nil. A
  // per_call_micros of 0 keeps its one-byte form.
  const std::string zero = m({s("currency"), s("USD"), s("per_call_micros"), "00", s("input_per_mtok_micros"), "c0",
                              s("output_per_mtok_micros"), "c0", s("price_source"), publisher, s("quality"), s("declared")});
  // A per_call_micros of 0xcd 0x03e8 (1000) stays in its uint16 form. Missing fields are checked
  // before unknown ones: with currency absent, a `note` entry still gives missing currency. Unlike
  // the other records, a non-text key gives `unexpected map key`, an unknown name lists no
  // expected fields, and a sequence is refused outright.
  check(cp::t_cost_facts, {
      {cost, cost},
      {m({s("quality"), s("declared"), s("price_source"), publisher, s("per_call_micros"), "cd03e8", s("currency"), s("USD")}),
       cost},
      {m({s("per_call_micros"), "00", s("currency"), s("USD"), s("price_source"), publisher, s("quality"), s("declared")}),
       zero},
      // Source and quality are reported missing before the currency.
      {m({s("price_source"), publisher, s("per_call_micros"), "00"}), err("missing field `quality`")},
      {m({s("per_call_micros"), "00"}), err("missing field `price_source`")},
      {m({s("price_source"), publisher, s("quality"), s("declared"), s("note"), "01"}), err("missing field `currency`")},
      {m({s("currency"), s("USD"), s("price_source"), publisher, s("quality"), s("declared"), s("note"), "01"}),
       err("unknown field `note`")},
      {m({s("currency"), s("USD"), s("price_source"), publisher, s("quality"), s("declared"), "05", "01"}),
       err("unexpected map key")},
      {m({s("currency"), s("USD"), s("per_call_micros"), "ff", s("price_source"), publisher, s("quality"), s("declared")}),
       err("invalid value: integer `-1`, expected u64")},
      {a({s("USD")}), err("invalid type: sequence, expected struct CostFacts")},
  });
}

}  // namespace
