// The causal questions, causal impact, risk propagation and root-cause search
// read and written as typed request operations: structural equations, named
// values, the causal mode, the risk models with their impact options, and the
// propagation model of the plan operator that shares their names.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "case_helpers.hpp"
#include "protocol/method.hpp"
#include "protocol/mining/mining.hpp"
#include "protocol/query/query.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

using ov::test::d;

// These cases go through check_methods, which takes no type argument; the plan-operator cases at
// the end pass query::t_op explicitly instead.
constexpr auto& check = ov::test::check_methods;

// A short alias, so each case reads as an operation name plus its params.
std::string body(const std::string& name, const std::string& params) { return method_body(name, params); }

// ---- causal questions ----

std::string estimate(const std::string& variables, const std::string& do_values, const std::string& mode) {
  // Fields are emitted as variables, do_values, mode, the order the byte-for-byte case shows as
  // the written form, so estimate's output can serve as the expected side of a case.
  return body("CausalEstimate", m({s("variables"), variables, s("do_values"), do_values, s("mode"), mode}));
}

// One equation as written: id, parents, bias, noise variance.
std::string equation(const std::string& id, const std::string& parents, double bias, double noise) {
  // Bias and noise always go through d(), so this helper yields only the written float form;
  // inputs that give them as integers are built by hand instead.
  return m({s("id"), s(id), s("parents"), parents, s("bias"), d(bias), s("noise_var"), d(noise)});
}

TEST(MiningCausal, DocumentedBodies) {
  // y has one parent, x, with weight 2, bias 0.5 and noise variance 1, all as doubles. vars wraps
  // it in a one-equation list, which most cases below expect back whatever shape they send.
  const std::string y = equation("y", a({a({s("x"), d(2)})}), 0.5, 1);
  const std::string vars = a({y});
  // The mode takes a bare name or a one-key map whose value is nil or an empty map. As an index, 1
  // is Observe and 0 (given here as an eight-byte zero) is Intervene. Equation field indexes run 0
  // id, 1 parents, 2 bias, 3 noise_var, so a uint 8 key of 2 still reaches bias, while keys 4 and
  // 9 are dropped. A float 32 weight of 2 and an integer 2 both come back as the double 2. In
  // do_values, str "a" and bin "a" collide, and the later value, 2, wins.
  check({
      // no equations, no intervention values, byte for byte
      {estimate("90", "80", s("Intervene")),
       "82a66d6574686f64ae43617573616c457374696d617465a6706172616d7383a97661726961626c657390a9646f5f76616c75"
       "657380a46d6f6465a9496e74657276656e65"},
      {estimate("90", "80", s("Observe")), estimate("90", "80", s("Observe"))},
      // the mode as a one-entry map by name (str or bin) or index, to nil or an empty map
      {estimate("90", "80", m({s("Observe"), "c0"})), estimate("90", "80", s("Observe"))},
      {estimate("90", "80", m({b("Observe"), "80"})), estimate("90", "80", s("Observe"))},
      {estimate("90", "80", m({"01", "c0"})), estimate("90", "80", s("Observe"))},
      {estimate("90", "80", m({"cf0000000000000000", "c0"})), estimate("90", "80", s("Intervene"))},
      // an equation by map in another key order, by index keys, or as its sequence: one record;
      // integer weights and biases become floats
      {estimate(a({m({s("noise_var"), "01", s("bias"), d(0.5), s("parents"), a({a({s("x"), "02"})}), s("id"), s("y")})}),
                "80", s("Intervene")),
       estimate(vars, "80", s("Intervene"))},
      {estimate(a({a({s("y"), a({a({b("x"), "ca40000000"})}), d(0.5), "01"})}), "80", s("Intervene")),
       estimate(vars, "80", s("Intervene"))},
      {estimate(a({m({"00", s("y"), "01", a({a({s("x"), "02"})}), "cc02", d(0.5), "cf0000000000000003", "01"})}), "80",
                s("Intervene")),
       estimate(vars, "80", s("Intervene"))},
      // keys that name no field (and indexes past the fourth) are dropped with their values
      {estimate(a({m({s("weight"), a({"c3"}), s("id"), s("y"), "04", "c0", s("parents"), a({a({s("x"), "02"})}),
                      s("bias"), d(0.5), "cc09", m({s("a"), "01"}), s("noise_var"), "01"})}),
                "80", s("Intervene")),
       estimate(vars, "80", s("Intervene"))},
      // equations keep their order, repeats and self-references; parents keep theirs
      {estimate(a({equation("a", a({a({s("a"), d(-1)}), a({s("b"), d(0)}), a({s("a"), d(1)})}), 0, -3), y}), "80",
                s("Observe")),
       estimate(a({equation("a", a({a({s("a"), d(-1)}), a({s("b"), d(0)}), a({s("a"), d(1)})}), 0, -3), y}), "80",
                s("Observe"))},
      // named values: ascending key order, the last of a repeated key kept, integers as floats
      {estimate("90", m({s("b"), d(1), s("a"), d(2)}), s("Intervene")),
       estimate("90", m({s("a"), d(2), s("b"), d(1)}), s("Intervene"))},
      {estimate("90", m({s("a"), "01", b("a"), "02"}), s("Intervene")), estimate("90", m({s("a"), d(2)}), s("Intervene"))},
      // non-finite values are carried bit for bit
      {estimate("90", m({s("x"), "cb7ff8000000000001"}), s("Observe")),
       estimate("90", m({s("x"), "cb7ff8000000000001"}), s("Observe"))},
      // params by field index, in any order
      {body("CausalEstimate", m({"02", s("Observe"), "00", "90", "01", "80"})), estimate("90", "80", s("Observe"))},
      {body("CausalCounterfactual", m({s("do_values"), m({s("x"), "01"}), s("actual"), m({s("y"), d(3)}),
                                       s("variables"), vars})),
       body("CausalCounterfactual", m({s("variables"), vars, s("actual"), m({s("y"), d(3)}), s("do_values"),
                                       m({s("x"), d(1)})}))},
  });
}

TEST(MiningCausal, Refusals) {
  // eq has an empty parent list, bias 0 and noise 1; it is used only where the equations are
  // wrongly given as a map.
  const std::string eq = equation("y", "90", 0, 1);
  // one() places a single equation in an Observe estimate with no intervention values, so any
  // refusal comes from the equation itself.
  const auto one = [](const std::string& equation_hex) { return estimate(a({equation_hex}), "80", s("Observe")); };
  // parents() fixes id, bias and noise_var, with bias and noise as integer 0, which are accepted,
  // so only the parent list can fail.
  const auto parents = [](const std::string& list) {
    return estimate(a({m({s("id"), s("y"), s("parents"), list, s("bias"), "00", s("noise_var"), "00"})}), "80",
                    s("Observe"));
  };
  // A field identifier must be a name or a small unsigned index: a uint 16 zero or an int 8 of -1
  // is refused even where its value would name a real field. A bare mode refuses lowercase names,
  // integers, bin and nil, although a bin name is accepted as a map key. A map mode refuses
  // emptiness, a value of 0 and index 2. Equation sequences of 3 and of 5 elements are both
  // refused, with different wording.
  check({
      {body("CausalEstimate", a({"90", "80", s("Observe")})),
       err("invalid type: sequence, expected struct variant Method::CausalEstimate")},
      {body("CausalCounterfactual", "c0"), err("invalid type: unit value, expected struct variant Method::CausalCounterfactual")},
      {body("CausalEstimate", m({s("variables"), "90", s("do_values"), "80"})), err("missing field `mode`")},
      {body("CausalEstimate", m({s("do_values"), "80"})), err("missing field `variables`")},
      {body("CausalCounterfactual", m({s("variables"), "90", s("do_values"), "80"})), err("missing field `actual`")},
      {body("CausalCounterfactual", m({s("variables"), "90", s("actual"), "80"})), err("missing field `do_values`")},
      {body("CausalEstimate", m({s("variables"), "90", s("do_values"), "80", s("mode"), s("Observe"), s("weight"), "01"})),
       err("unknown field `weight`, expected one of `variables`, `do_values`, `mode`")},
      {body("CausalCounterfactual", m({s("do"), "80"})),
       err("unknown field `do`, expected one of `variables`, `actual`, `do_values`")},
      {body("CausalEstimate", m({"03", "c0"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {body("CausalEstimate", m({"cd0000", "90"})), err("invalid type: integer `0`, expected field identifier")},
      {body("CausalEstimate", m({s("mode"), s("Observe"), s("mode"), s("Observe")})), err("duplicate field `mode`")},
      // the mode
      {estimate("90", "80", s("intervene")), err("unknown variant `intervene`, expected `Intervene` or `Observe`")},
      {estimate("90", "80", "01"), err("invalid type: integer `1`, expected string or map")},
      {estimate("90", "80", b("Observe")), err("invalid type: byte array, expected string or map")},
      {estimate("90", "80", "c0"), err("invalid type: unit value, expected string or map")},
      {estimate("90", "80", m({s("Intervene"), "00"})), err("invalid type: integer `0`, expected unit")},
      {estimate("90", "80", m({"02", "c0"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {estimate("90", "80", "80"), err("invalid value: map, expected map with a single key")},
      // the named values
      {estimate("90", a({s("a")}), s("Observe")), err("invalid type: sequence, expected a map")},
      {estimate("90", "c0", s("Observe")), err("invalid type: unit value, expected a map")},
      {estimate("90", m({s("a"), s("1")}), s("Observe")), err("invalid type: string \"1\", expected f64")},
      {estimate("90", m({"01", d(1)}), s("Observe")), err("invalid type: integer `1`, expected a string")},
      // the equations
      {estimate("c0", "80", s("Observe")), err("invalid type: unit value, expected a sequence")},
      {estimate(m({s("y"), eq}), "80", s("Observe")), err("invalid type: map, expected a sequence")},
      {one(s("y")), err("invalid type: string \"y\", expected struct StructuralEquationWire")},
      {one(m({s("id"), s("y"), s("parents"), "90", s("bias"), "00"})), err("missing field `noise_var`")},
      {one(m({s("id"), s("y"), s("parents"), "90"})), err("missing field `bias`")},
      {one(m({s("parents"), "90", s("bias"), "00", s("noise_var"), "00"})), err("missing field `id`")},
      {one(m({s("id"), s("y"), "00", s("z")})), err("duplicate field `id`")},
      {one(m({"d0ff", s("y")})), err("invalid type: integer `-1`, expected field identifier")},
      {one(a({s("y"), "90", "00"})), err("invalid length 3, expected struct StructuralEquationWire with 4 elements")},
      {one(a({s("y"), "90", "00", "00", "00"})), err("invalid length 5, expected 4 elements in sequence")},
      {one(a({s("y"), "90", s("b"), "00"})), err("invalid type: string \"b\", expected f64")},
      {one(a({"c0", "90", "00", "00"})), err("invalid type: unit value, expected a string")},
      // a parent is exactly a name and a weight
      {parents("c0"), err("invalid type: unit value, expected a sequence")},
      {parents(a({a({s("x")})})), err("invalid length 1, expected a tuple of size 2")},
      {parents(a({a({s("x"), "01", "02"})})), err("invalid length 3, expected 2 elements in sequence")},
      {parents(a({m({s("x"), "01"})})), err("invalid type: map, expected a tuple of size 2")},
      {parents(a({a({"01", "01"})})), err("invalid type: integer `1`, expected a string")},
  });
}

// MineCausalImpact has six fields, all defaulted: empty series and control, index 0, an empty
// series_id, and false for writeback and as_claim.
TEST(MiningCausalImpact, BodiesAndRefusals) {
  const Entries defaults{{{"series", "90"}, {"control", "90"}, {"intervention_index", "00"}, {"series_id", "a0"},
                          {"writeback", "c2"}, {"as_claim", "c2"}}};
  // impact() encodes an Entries set as the params map, so each expected body is the defaults with
  // only the entries under test replaced.
  const auto impact = [](const Entries& e) { return body("MineCausalImpact", e.map()); };
  // Integers and float 32 values in series and control come back as doubles (01 becomes 1, ff
  // becomes -1). A bin series_id comes back as str, and key 05 sets as_claim, the sixth field.
  // intervention_index is a usize: 4294967296 passes, but -1 and the float 3.0 are refused. Field
  // names must match exactly, including case and a trailing space.
  check({
      // an empty map is all defaults, every entry written
      {body("MineCausalImpact", "80"), impact(defaults)},
      {body("MineCausalImpact", m({s("intervention_index"), "cd012c"})), impact(defaults.with("intervention_index", "cd012c"))},
      {body("MineCausalImpact", m({s("series"), a({"01", "ca3f800000", d(-0.5)}), s("control"), a({"ff"}),
                                   s("series_id"), b("s1"), "05", "c3"})),
       impact(defaults.with("series", a({d(1), d(1), d(-0.5)})).with("control", a({d(-1)}))
                  .with("series_id", s("s1")).with("as_claim", "c3"))},
      // the index need not fall inside the series
      {body("MineCausalImpact", m({s("series"), a({"01"}), s("intervention_index"), "cf0000000100000000"})),
       impact(defaults.with("series", a({d(1)})).with("intervention_index", "cf0000000100000000"))},
      {body("MineCausalImpact", a({})), err("invalid type: sequence, expected struct variant Method::MineCausalImpact")},
      {body("MineCausalImpact", m({s("Series"), "90"})),
       err("unknown field `Series`, expected one of `series`, `control`, `intervention_index`, `series_id`, "
           "`writeback`, `as_claim`")},
      {body("MineCausalImpact", m({s("series "), "90"})),
       err("unknown field `series `, expected one of `series`, `control`, `intervention_index`, `series_id`, "
           "`writeback`, `as_claim`")},
      {body("MineCausalImpact", m({"06", "c2"})), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {body("MineCausalImpact", m({s("intervention_index"), "ff"})), err("invalid value: integer `-1`, expected usize")},
      {body("MineCausalImpact", m({s("intervention_index"), d(3)})),
       err("invalid type: floating point `3.0`, expected usize")},
      {body("MineCausalImpact", m({s("series_id"), "c0"})), err("invalid type: unit value, expected a string")},
      {body("MineCausalImpact", m({s("writeback"), "c0"})), err("invalid type: unit value, expected a boolean")},
      {body("MineCausalImpact", m({s("series"), "c0"})), err("invalid type: unit value, expected a sequence")},
      {body("MineCausalImpact", m({s("control"), a({s("1")})})), err("invalid type: string \"1\", expected f64")},
      {body("MineCausalImpact", m({s("as_claim"), "c2", s("as_claim"), "c2"})), err("duplicate field `as_claim`")},
  });
}

// ---- risk propagation ----

const Entries kRiskDefaults{{{"nodes", "90"}, {"seed", "90"}, {"edges", "90"}, {"damping", "cb3feb333333333333"},
                             {"tolerance", "cb3e112e0be826d695"}, {"max_iterations", "64"},
                             {"model", "81a46b696e64a57368617265"}, {"writeback", "c2"}, {"as_claim", "c2"}}};

// risk() writes all nine fields from an Entries set; given kRiskDefaults, it produces the
// all-default body.
std::string risk(const Entries& e) { return body("MineRiskPropagation", e.map()); }
// risk_model() sets only the model and leaves the other eight fields at their defaults, so every
// model case compares against kRiskDefaults with model replaced.
std::string risk_model(const std::string& model) {
  return body("MineRiskPropagation", m({s("model"), model}));
}

// An impact model as written: the tag, then the eight options.
std::string impact_model(const std::string& kind, const std::string& hops = "08", const std::string& samples = "cd07d0",
                         const std::string& rng_seed = "00", const std::string& top_paths = "0a",
                         const std::string& attribute = "c2", const std::string& assess = "90",
                         const std::string& scope = "a0", const std::string& as_of = "00") {
  // The nine-entry map is the tag followed by eight options in a fixed order. Its default
  // arguments reproduce the byte-for-byte noisy_or model below, so an impact model given with
  // fewer options must match this form with the rest defaulted.
  return "89" + s("kind") + s(kind) + s("hops") + hops + s("samples") + samples + s("rng_seed") + rng_seed +
         s("top_paths") + top_paths + s("attribute_seeds") + attribute + s("assess") + assess + s("scope") + scope +
         s("as_of_ms") + as_of;
}

// Field indexes run from 0 nodes to 8 as_claim, so keys 05, 07 and 08 set max_iterations,
// writeback and as_claim. A damping of 7 passes and is written as a double. Node names given as
// bin come back as str, seed integers become doubles, an edge weight of integer 1 becomes 1.0, and
// -0.0 keeps its sign.
TEST(MiningRiskPropagation, DocumentedBodies) {
  // The model carries its tag under kind; as an index, 0 is share, 1 noisy_or and 2
  // independent_cascade. share keeps only its tag and discards anything beside it, even an
  // ill-typed hops list. The impact models take option indexes from 0 hops to 7 as_of_ms and skip
  // unknown names and index 8. In sequence form they take the tag first, then options by position.
  // A hops of 4294967295, the u32 maximum, is kept.
  check({
      // every field at its default, byte for byte
      {body("MineRiskPropagation", "80"),
       "82a66d6574686f64b34d696e655269736b50726f7061676174696f6ea6706172616d7389a56e6f64657390a47365656490a565646765"
       "7390a764616d70696e67cb3feb333333333333a9746f6c6572616e6365cb3e112e0be826d695ae6d61785f697465726174696f6e7364"
       "a56d6f64656c81a46b696e64a57368617265a977726974656261636bc2a861735f636c61696dc2"},
      {body("MineRiskPropagation", m({s("max_iterations"), "cd03e8", s("damping"), "07"})),
       risk(kRiskDefaults.with("max_iterations", "cd03e8").with("damping", d(7)))},
      {body("MineRiskPropagation", m({s("nodes"), a({b("a"), s("b")}), s("seed"), a({"01"}),
                                      s("edges"), a({a({s("a"), s("b"), "01"}), a({s("a"), s("z"), d(-0.0)})})})),
       risk(kRiskDefaults.with("nodes", a({s("a"), s("b")})).with("seed", a({d(1)}))
                .with("edges", a({a({s("a"), s("b"), d(1)}), a({s("a"), s("z"), d(-0.0)})})))},
      // the one-edge list of the documentation, byte for byte after its key
      {body("MineRiskPropagation", m({s("edges"), a({a({s("a"), s("b"), "01"})})})),
       risk(kRiskDefaults.with("edges", "9193a161a162cb3ff0000000000000"))},
      {body("MineRiskPropagation", m({"08", "c3", "07", "c3", "05", "00"})),
       risk(kRiskDefaults.with("max_iterations", "00").with("writeback", "c3").with("as_claim", "c3"))},
      // share drops what stands beside its tag
      {risk_model(m({s("kind"), s("share"), s("hops"), "03"})), risk(kRiskDefaults)},
      {risk_model(m({s("hops"), a({"c0"}), b("kind"), b("share")})), risk(kRiskDefaults)},
      {risk_model(m({s("kind"), "00"})), risk(kRiskDefaults)},
      {risk_model(a({s("share")})), risk(kRiskDefaults)},
      // the impact models take every option at its default, byte for byte
      {risk_model(m({s("kind"), s("noisy_or")})),
       risk(kRiskDefaults.with("model",
                               "89a46b696e64a86e6f6973795f6f72a4686f707308a773616d706c6573cd07d0a8726e675f7365656400"
                               "a9746f705f70617468730aaf6174747269627574655f7365656473c2a6617373657373"
                               "90a573636f7065a0a861735f6f665f6d7300"))},
      {risk_model(m({s("kind"), "02"})), risk(kRiskDefaults.with("model", impact_model("independent_cascade")))},
      {risk_model(m({s("kind"), "cc01"})), risk(kRiskDefaults.with("model", impact_model("noisy_or")))},
      // the options beside the tag, in any order; integer keys are option indexes; names and
      // indexes the options do not know are skipped
      {risk_model(m({s("scope"), b("team"), s("kind"), s("noisy_or"), "00", "03", s("assess"), a({s("x"), b("y")}),
                     s("attribute_seeds"), "c3", s("as_of_ms"), "cf0000010000000000", s("extra"), m({"01", "02"}),
                     "08", "c0", s("rng_seed"), "cd0100"})),
       risk(kRiskDefaults.with("model", impact_model("noisy_or", "03", "cd07d0", "cd0100", "0a", "c3",
                                                     a({s("x"), s("y")}), s("team"), "cf0000010000000000")))},
      // the sequence form: tag first, then the options in order, the rest defaulted
      {risk_model(a({s("independent_cascade"), "02", "cd01f4"})),
       risk(kRiskDefaults.with("model", impact_model("independent_cascade", "02", "cd01f4")))},
      {risk_model(a({"01", "00", "00", "00", "00", "c3", "90", s(""), "00"})),
       risk(kRiskDefaults.with("model", impact_model("noisy_or", "00", "00", "00", "00", "c3")))},
      {risk_model(m({s("kind"), s("noisy_or"), s("hops"), "ce" "ffffffff"})),
       risk(kRiskDefaults.with("model", impact_model("noisy_or", "ceffffffff")))},
  });
}

TEST(MiningRiskPropagation, Refusals) {
  // The field list quoted by every unknown-field refusal of MineRiskPropagation.
  const std::string nine =
      "one of `nodes`, `seed`, `edges`, `damping`, `tolerance`, `max_iterations`, `model`, `writeback`, `as_claim`";
  const std::string kinds = "one of `share`, `noisy_or`, `independent_cascade`";
  // The model must be a map or sequence carrying its tag: a bare string, integer or nil is
  // refused, and an empty map or sequence reports a missing kind. Invalid UTF-8 in a bin tag is
  // reported with the replacement character. share in sequence form refuses anything after its
  // tag, and an impact sequence of a tag plus nine options is refused. A field named once by name
  // and once by index, like hops and 00, counts as a duplicate.
  check({
      {body("MineRiskPropagation", a({})), err("invalid type: sequence, expected struct variant Method::MineRiskPropagation")},
      {body("MineRiskPropagation", m({s("seeds"), "90"})), err("unknown field `seeds`, expected " + nine)},
      {body("MineRiskPropagation", m({s("iterations"), "01"})), err("unknown field `iterations`, expected " + nine)},
      {body("MineRiskPropagation", m({s("Model"), "c0"})), err("unknown field `Model`, expected " + nine)},
      {body("MineRiskPropagation", m({"09", "c0"})), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {body("MineRiskPropagation", m({s("model"), m({s("kind"), s("share")}), "06", s("share")})), err("duplicate field `model`")},
      {body("MineRiskPropagation", m({s("max_iterations"), "ff"})), err("invalid value: integer `-1`, expected usize")},
      {body("MineRiskPropagation", m({s("tolerance"), "c0"})), err("invalid type: unit value, expected f64")},
      {body("MineRiskPropagation", m({s("as_claim"), "c0"})), err("invalid type: unit value, expected a boolean")},
      {body("MineRiskPropagation", m({s("nodes"), "c0"})), err("invalid type: unit value, expected a sequence")},
      {body("MineRiskPropagation", m({s("nodes"), a({"01"})})), err("invalid type: integer `1`, expected a string")},
      // edges are exactly two names and a weight
      {body("MineRiskPropagation", m({s("edges"), a({a({s("a"), s("b")})})})),
       err("invalid length 2, expected a tuple of size 3")},
      {body("MineRiskPropagation", m({s("edges"), a({a({s("a"), s("b"), "01", "02"})})})),
       err("invalid length 4, expected 3 elements in sequence")},
      {body("MineRiskPropagation", m({s("edges"), a({m({s("a"), s("b")})})})),
       err("invalid type: map, expected a tuple of size 3")},
      {body("MineRiskPropagation", m({s("edges"), a({a({s("a"), s("b"), s("w")})})})),
       err("invalid type: string \"w\", expected f64")},
      // the model: a map or a sequence holding its tag
      {risk_model("c0"), err("invalid type: unit value, expected internally tagged enum RiskModel")},
      {risk_model(s("share")), err("invalid type: string \"share\", expected internally tagged enum RiskModel")},
      {risk_model("01"), err("invalid type: integer `1`, expected internally tagged enum RiskModel")},
      {risk_model(m({s("hops"), "03"})), err("missing field `kind`")},
      {risk_model("80"), err("missing field `kind`")},
      {risk_model("90"), err("missing field `kind`")},
      {risk_model(m({s("kind"), s("share"), b("kind"), s("share")})), err("duplicate field `kind`")},
      {risk_model(m({s("kind"), s("Share")})), err("unknown variant `Share`, expected " + kinds)},
      {risk_model(m({s("kind"), b("cascade")})), err("unknown variant `cascade`, expected " + kinds)},
      {risk_model(m({s("kind"), "c403" "6eff72"})), err("unknown variant `n\xef\xbf\xbdr`, expected " + kinds)},
      {risk_model(m({s("kind"), "03"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {risk_model(m({s("kind"), "cd0001"})), err("invalid type: integer `1`, expected variant identifier")},
      {risk_model(m({s("kind"), "c0"})), err("invalid type: unit value, expected variant identifier")},
      {risk_model(a({s("share"), "01"})), err("invalid length 1, expected 0 elements in sequence")},
      // the options
      {risk_model(m({s("kind"), s("noisy_or"), s("hops"), "cf0000000100000000"})),
       err("invalid value: integer `4294967296`, expected u32")},
      {risk_model(m({s("kind"), s("noisy_or"), s("samples"), "ff"})), err("invalid value: integer `-1`, expected u32")},
      {risk_model(m({s("kind"), s("noisy_or"), s("top_paths"), d(1)})),
       err("invalid type: floating point `1.0`, expected u32")},
      {risk_model(m({s("kind"), s("noisy_or"), s("rng_seed"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {risk_model(m({s("kind"), s("noisy_or"), s("attribute_seeds"), a({s("a")})})),
       err("invalid type: sequence, expected a boolean")},
      {risk_model(m({s("kind"), s("noisy_or"), s("assess"), "c3"})), err("invalid type: boolean `true`, expected a sequence")},
      {risk_model(m({s("kind"), s("noisy_or"), s("scope"), "c0"})), err("invalid type: unit value, expected a string")},
      {risk_model(m({s("kind"), s("noisy_or"), s("hops"), "01", "00", "02"})), err("duplicate field `hops`")},
      {risk_model(m({s("kind"), s("noisy_or"), "d001", "02"})), err("invalid type: integer `1`, expected field identifier")},
      {risk_model(a({s("noisy_or"), "00", "00", "00", "00", "c2", "90", s(""), "00", "00"})),
       err("invalid length 9, expected 8 elements in sequence")},
  });
}

// ---- root cause ----

TEST(MiningRootCause, BodiesAndRefusals) {
  // Root-cause search has eight defaulted fields, among them an empty symptom and a max_hops of 5.
  const Entries defaults{{{"nodes", "90"}, {"scores", "90"}, {"edges", "90"}, {"symptom", "a0"}, {"max_hops", "05"},
                          {"decay", "cb3feb333333333333"}, {"writeback", "c2"}, {"as_claim", "c2"}}};
  // root() encodes an Entries set as MineRootCause params, and eight is the field list its
  // unknown-field refusal quotes.
  const auto root = [](const Entries& e) { return body("MineRootCause", e.map()); };
  const std::string eight =
      "one of `nodes`, `scores`, `edges`, `symptom`, `max_hops`, `decay`, `writeback`, `as_claim`";
  // Key 07 is as_claim. A decay of integer 1 comes back as 1.0, a max_hops of 0 is accepted, and a
  // bin symptom comes back as str. The lengths of nodes and scores and the edge ends are not
  // checked against one another, and the edge weight's bytes pass through unchanged.
  check({
      // every field at its default, byte for byte
      {body("MineRootCause", "80"),
       "82a66d6574686f64ad4d696e65526f6f744361757365a6706172616d7388a56e6f64657390a673636f72657390a565646765739"
       "0a773796d70746f6da0a86d61785f686f707305a56465636179cb3feb333333333333a977726974656261636bc2a861735f636c61696dc2"},
      {body("MineRootCause", m({"07", "c3", s("decay"), "01", s("max_hops"), "00", s("symptom"), b("db")})),
       root(defaults.with("as_claim", "c3").with("decay", d(1)).with("max_hops", "00").with("symptom", s("db")))},
      // nothing relates the lists: scores, nodes and edge ends are independent
      {body("MineRootCause", m({s("scores"), a({"01", "02"}), s("nodes"), a({s("a")}),
                                s("edges"), a({a({s("x"), s("y"), "cb7ff0000000000000"})})})),
       root(defaults.with("nodes", a({s("a")})).with("scores", a({d(1), d(2)}))
                .with("edges", a({a({s("x"), s("y"), "cb7ff0000000000000"})})))},
      {body("MineRootCause", a({})), err("invalid type: sequence, expected struct variant Method::MineRootCause")},
      {body("MineRootCause", m({s("max_hop"), "05"})), err("unknown field `max_hop`, expected " + eight)},
      {body("MineRootCause", m({"08", "c2"})), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {body("MineRootCause", m({s("max_hops"), "ff"})), err("invalid value: integer `-1`, expected usize")},
      {body("MineRootCause", m({s("symptom"), "c0"})), err("invalid type: unit value, expected a string")},
      {body("MineRootCause", m({s("decay"), s("x")})), err("invalid type: string \"x\", expected f64")},
      {body("MineRootCause", m({s("edges"), a({a({s("a"), s("b"), "01", "01"})})})),
       err("invalid length 4, expected 3 elements in sequence")},
      {body("MineRootCause", m({s("edges"), a({s("a")})})), err("invalid type: string \"a\", expected a tuple of size 3")},
      {body("MineRootCause", m({s("writeback"), "c2", "06", "c2"})), err("duplicate field `writeback`")},
  });
}

// ---- the propagation model of the plan operator ----

TEST(MiningPropagateModel, NamesOfThePlanOperator) {
  // op() wraps a model in a Propagate operator whose other fields stay fixed, so each case varies
  // only the model. Unlike RiskModel, this model is either a bare name or a one-key map from a
  // variant name to its fields.
  const auto op = [](const std::string& model) {
    return "81" + s("Propagate") + m({s("model"), model, s("rel"), "c0", s("dir"), s("In"), s("edge_preds"), "90",
                                      s("hops"), "01", s("default_transmission"), d(1)});
  };
  // The written form of cascade: keyed by its name, with samples before seed.
  const std::string cascade = "81" + s("cascade") + m({s("samples"), "05", s("seed"), "07"});
  // As a variant index, 1 is cascade, and the refusal of 2 shows that only 0 and 1 exist. As field
  // indexes, 0 is samples and 1 is seed, while unknown names and other indexes, such as 02 and 07,
  // are skipped. noisy_or takes nil or an empty map but not a sequence, and a bare name must be
  // str, not bin. cascade requires samples, refuses a samples value above u32, and refuses an
  // empty sequence.
  const Case cases[] = {
      {op(m({b("cascade"), m({b("seed"), "07", s("extra"), "01", b("samples"), "05"})})), op(cascade)},
      {op(m({"cf0000000000000001", m({"cc01", "07", "02", a({}), "00", "05"})})), op(cascade)},
      {op(m({b("noisy_or"), "80"})), op(s("noisy_or"))},
      {op(m({b("Noisy\xff"), "c0"})), err("unknown variant `Noisy\xef\xbf\xbd`, expected `noisy_or` or `cascade`")},
      {op(b("noisy_or")), err("invalid type: byte array, expected string or map")},
      {op(s("share")), err("unknown variant `share`, expected `noisy_or` or `cascade`")},
      {op(m({s("cascade"), "c3"})), err("invalid type: boolean `true`, expected struct variant")},
      {op(m({s("cascade"), "80"})), err("missing field `samples`")},
      {op(m({s("cascade"), m({s("seed"), "07"})})), err("missing field `samples`")},
      {op(m({s("cascade"), "90"})), err("invalid length 0, expected struct variant PropagateModel::Cascade with 2 elements")},
      {op(m({s("cascade"), m({"d000", "07"})})), err("invalid type: integer `0`, expected field identifier")},
      {op(m({s("noisy_or"), "90"})), err("invalid type: sequence, expected unit")},
      // Only one-byte and eight-byte unsigned indexes name a variant or a field.
      {op(m({"02", "c0"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {op(m({"cd0001", m({s("samples"), "05", s("seed"), "07"})})),
       err("invalid type: integer `1`, expected variant identifier")},
      {op(m({s("cascade"), m({"cd0000", "05"})})), err("invalid type: integer `0`, expected field identifier")},
      {op(m({s("cascade"), m({"07", a({"01"}), s("samples"), "05", s("seed"), "07"})})), op(cascade)},
      {op(m({s("cascade"), m({s("samples"), "05", s("seed"), "07"}), s("noisy_or"), "c0"})),
       err("invalid value: map, expected map with a single key")},
      {op("80"), err("invalid value: map, expected map with a single key")},
      {op(m({s("cascade"), m({s("samples"), "cf0000000100000000", s("seed"), "07"})})),
       err("invalid value: integer `4294967296`, expected u32")},
  };
  // These cases are checked against the plan-operator type rather than the method type.
  ov::test::check(ov::protocol::query::t_op, cases);
}

}  // namespace
