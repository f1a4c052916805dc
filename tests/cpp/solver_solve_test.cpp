// The solve request: constraint bodies and terms, objective levels and
// coefficients, the model and the request with its optional configuration,
// read from hex MessagePack and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/solver/solver.hpp"
#include "protocol/work/work.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::one;
using ov::test::repeat;
using ov::test::s;
namespace solver = ov::protocol::solver;

// Canonical bodies of the seven shapes.
const std::string kTerm = m({s("var"), "01", s("coefficient"), "fd"});  // var 1, coefficient -3
// The smallest linear body: an empty term list (0x90), relation equal and rhs 0. Several inputs in
// index and sequence form in the first test canonicalise to exactly this value.
const std::string kLinearEmpty = one("linear", m({s("terms"), "90", s("relation"), s("equal"), s("rhs"), "00"}));
// One term, kTerm, under less_equal with rhs -5, which is the negative fixint 0xfb. It is also the
// expected output for the all-sequence linear input and is reused inside the full model.
const std::string kLinear = one("linear", m({s("terms"), a({kTerm}), s("relation"), s("less_equal"), s("rhs"), "fb"}));
// Antecedent 1 and consequent 2, both as positive fixints; the sequence form [1, 2] reads them in
// this field order.
const std::string kImplication = one("implication", m({s("antecedent"), "01", s("consequent"), "02"}));
// Unlike implication, the second field is a list of consequents, so the sequence form nests an
// array in slot 1.
const std::string kImpliesAny = one("implies_any", m({s("antecedent"), "01", s("consequents"), a({"02", "03"})}));
// Only one field, so its sequence form is a one-element array and two elements are refused.
const std::string kExactlyOne = one("exactly_one", m({s("vars"), a({"01", "02"})}));
// An empty vars list with k 1 is accepted. Nothing ties k to the list length.
const std::string kAtMost = one("at_most", m({s("vars"), "90", s("k"), "01"}));
// k is 65536, which needs the u32 marker 0xce. The u64-marked input of the same value is rewritten
// to this form, so the writer picks the narrowest width that fits.
const std::string kAtLeast = one("at_least", m({s("vars"), a({"01"}), s("k"), "ce00010000"}));
// Var 3 fixed to true (0xc3). The value must be a MessagePack boolean; the integer 1 is refused in
// BodyRefusals.
const std::string kFix = one("fix", m({s("var"), "03", s("value"), "c3"}));

// Each Case pairs an input with the canonical bytes expected back. The output is always a
// single-key map naming the variant by string, with string-keyed fields, whatever form came in:
// positional sequences, field keys by index in any order, a variant tag by index, or a name sent
// as a bin payload.
TEST(SolverSolveConstraint, BodiesInEveryShape) {
  // Worked trace: "81 00 93 90 …" is a one-entry map keyed by variant index 0, which is linear.
  // Its value is a three-element array read positionally as terms (empty), relation and rhs 5.
  // Likewise "81 06 92 03 c3" selects index 6, fix, with var 3 and true. The index may be a fixint
  // or a u64.
  const Case cases[] = {
      {kLinearEmpty, kLinearEmpty},
      {kLinear, kLinear},
      {one("linear", a({a({a({"01", "fd"})}), s("less_equal"), "fb"})), kLinear},  // sequence forms all the way down
      {one("linear", a({"90", one("equal", "c0"), "00"})), kLinearEmpty},
      {"81" "00" "93" "90" + s("equal") + "05", one("linear", m({s("terms"), "90", s("relation"), s("equal"), s("rhs"), "05"}))},
      {"81" "cf0000000000000000" "93" "90" "81" "02" "c0" "00", kLinearEmpty},  // indexes as u64 and fixint
      {kImplication, kImplication},
      {one("implication", a({"01", "02"})), kImplication},
      {one("implication", m({"01", "02", "00", "01"})), kImplication},  // field keys by index, any order
      {kImpliesAny, kImpliesAny},
      {one("implies_any", a({"01", a({"02", "03"})})), kImpliesAny},
      {kExactlyOne, kExactlyOne},
      {one("exactly_one", a({a({"01", "02"})})), kExactlyOne},
      {kAtMost, kAtMost},
      {kAtLeast, kAtLeast},
      {one("at_least", a({a({"01"}), "cf0000000000010000"})), kAtLeast},
      {kFix, kFix},
      {one("fix", a({"03", "c3"})), kFix},
      {"81" "c4" "03" "666978" "92" "03" "c3", kFix},  // variant name as bytes
      {"81" "06" "92" "03" "c3", kFix},
      // nothing relates positions, counts and lists
      {one("at_most", m({s("vars"), a({"01"}), s("k"), "09"})), one("at_most", m({s("vars"), a({"01"}), s("k"), "09"}))},
  };
  // Accepted forms and refusals for bodies both go through t_constraint_body, so one reader
  // defines both sides of the contract.
  check(solver::t_constraint_body, cases);
}

// The error texts are compared exactly, so a change in message wording fails these cases even when
// the accept or refuse outcome is the same.
TEST(SolverSolveConstraint, BodyRefusals) {
  // Rules shown here: seven variants, so indexes run 0 to 6. Index 0 or 6 written as u16, u32 or
  // i8 is refused as a type error, not a range error. Arrays that are too short and too long give
  // different messages. A repeated field is reported before its value is examined. Names are
  // case-sensitive, and a non-UTF-8 name is echoed with a replacement character. Integer fields
  // keep their exact ranges: u32 for vars and i64 for rhs. Even an integral float such as 1.0 is
  // refused.
  const Case cases[] = {
      {s("linear"), err("invalid type: unit variant, expected struct variant")},
      {one("fix", m({s("var"), "03", s("value"), "01"})), err("invalid type: integer `1`, expected a boolean")},
      {one("at_least", m({s("vars"), a({"01", "02"})})), err("missing field `k`")},
      {one("at_least", m({s("vars"), a({"01"}), s("k"), "01", s("weight"), "02"})),
       err("unknown field `weight`, expected `vars` or `k`")},
      {one("exactly_one", m({s("vars"), a({"01"}), s("vars"), a({"02"})})), err("duplicate field `vars`")},
      // a repeated key is refused before its value is read
      {one("exactly_one", m({s("vars"), a({"01"}), s("vars"), "05"})), err("duplicate field `vars`")},
      {one("implication", a({"01"})), err("invalid length 1, expected struct variant ConstraintBody::Implication with 2 elements")},
      {one("implication", a({"01", "02", "03"})), err("invalid length 3, expected 2 elements in sequence")},
      {one("linear", a({"90", s("equal")})), err("invalid length 2, expected struct variant ConstraintBody::Linear with 3 elements")},
      {one("implies_any", "90"), err("invalid length 0, expected struct variant ConstraintBody::ImpliesAny with 2 elements")},
      {one("exactly_one", "90"), err("invalid length 0, expected struct variant ConstraintBody::ExactlyOne with 1 element")},
      {one("exactly_one", a({"90", "90"})), err("invalid length 2, expected 1 element in sequence")},
      {one("at_most", "91" "90"), err("invalid length 1, expected struct variant ConstraintBody::AtMost with 2 elements")},
      {one("at_least", "91" "90"), err("invalid length 1, expected struct variant ConstraintBody::AtLeast with 2 elements")},
      {one("fix", "91" "01"), err("invalid length 1, expected struct variant ConstraintBody::Fix with 2 elements")},
      {"81" "07" "80", err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {"81" "cd0000" "93" "90" + s("equal") + "05", err("invalid type: integer `0`, expected variant identifier")},
      {"81" "ff" "80", err("invalid type: integer `-1`, expected variant identifier")},
      {"81" "ce00000006" "92" "03" "c3", err("invalid type: integer `6`, expected variant identifier")},
      {"81" "d006" "92" "03" "c3", err("invalid type: integer `6`, expected variant identifier")},
      {"81" "cfffffffffffffffff" "80",
       err("invalid value: integer `18446744073709551615`, expected variant index 0 <= i < 7")},
      {"c4" "03" "666978", err("invalid type: byte array, expected string or map")},
      {"c0", err("invalid type: unit value, expected string or map")},
      {"82" + s("linear") + "80" + s("fix") + "80", err("invalid value: map, expected map with a single key")},
      {"80", err("invalid value: map, expected map with a single key")},
      {"05", err("invalid type: integer `5`, expected string or map")},
      {"91" + s("fix"), err("invalid type: sequence, expected string or map")},
      {one("Fix", a({"03", "c3"})), err("unknown variant `Fix`, expected one of `linear`, `implication`, `implies_any`, "
                                        "`exactly_one`, `at_most`, `at_least`, `fix`")},
      {"81" "c4" "02" "ff66" "80", err("unknown variant `\xef\xbf\xbd" "f`, expected one of `linear`, `implication`, "
                                       "`implies_any`, `exactly_one`, `at_most`, `at_least`, `fix`")},
      {one("fix", "05"), err("invalid type: integer `5`, expected struct variant")},
      {one("fix", "c0"), err("invalid type: unit value, expected struct variant")},
      {one("fix", m({"02", "c3"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {one("linear", m({"03", "c3"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {one("exactly_one", m({"01", "90"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {one("fix", m({"cd0000", "03"})), err("invalid type: integer `0`, expected field identifier")},
      // field values
      {one("fix", a({"ff", "c3"})), err("invalid value: integer `-1`, expected u32")},
      {one("fix", a({"cf0000000100000000", "c3"})), err("invalid value: integer `4294967296`, expected u32")},
      {one("fix", a({"cb3ff0000000000000", "c3"})), err("invalid type: floating point `1.0`, expected u32")},
      {one("exactly_one", a({"05"})), err("invalid type: integer `5`, expected a sequence")},
      {one("exactly_one", a({a({"01", "ff"})})), err("invalid value: integer `-1`, expected u32")},
      {one("linear", a({"90", s("equal"), "cf8000000000000000"})),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {one("linear", a({"90", s("equal"), s("1")})), err("invalid type: string \"1\", expected i64")},
      {one("linear", a({"c0", s("equal"), "00"})), err("invalid type: unit value, expected a sequence")},
      {one("linear", a({"90", "02", "00"})), err("invalid type: integer `2`, expected string or map")},
  };
  // The same reader as the accepting test, now fed only inputs that must fail.
  check(solver::t_constraint_body, cases);
}

// Terms are read as a plain list, so both the per-term rules and the list rules are covered here.
TEST(SolverSolveConstraint, TermsAndRelations) {
  // Coefficients are rewritten to their narrowest encoding. The i8-marked -3 (d0fd) becomes fixint
  // fd. The i64-marked -128 becomes d080. i64 max stays u64-marked, because a non-negative value
  // takes an unsigned marker. A term key may arrive as bin, and field indexes 0 and 1 may come in
  // either order.
  const Case terms[] = {
      {"90", "90"},
      {a({kTerm, kTerm}), a({kTerm, kTerm})},
      {a({a({"01", "fd"})}), a({kTerm})},
      {a({m({"01", "fd", "00", "01"})}), a({kTerm})},
      {a({m({"c4" "03" "766172", "01", s("coefficient"), "d0fd"})}), a({kTerm})},  // key as bytes, i8 value
      {a({a({"01", "d3ffffffffffffff80"})}), a({m({s("var"), "01", s("coefficient"), "d080"})})},
      {a({a({"01", "cf7fffffffffffffff"})}), a({m({s("var"), "01", s("coefficient"), "cf7fffffffffffffff"})})},
      {a({a({"01"})}), err("invalid length 1, expected struct Term with 2 elements")},
      {a({a({"01", "02", "03"})}), err("invalid length 3, expected 2 elements in sequence")},
      {a({"05"}), err("invalid type: integer `5`, expected struct Term")},
      {a({m({s("var"), "01", s("weight"), "02"})}), err("unknown field `weight`, expected `var` or `coefficient`")},
      {a({m({s("var"), "01"})}), err("missing field `coefficient`")},
      {a({m({s("var"), "01", s("var"), "02"})}), err("duplicate field `var`")},
      {a({m({"02", "01"})}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({m({"cd0000", "01"})}), err("invalid type: integer `0`, expected field identifier")},
      {a({a({"01", "cb0000000000000000"})}), err("invalid type: floating point `0.0`, expected i64")},
      {"80", err("invalid type: map, expected a sequence")},
  };
  // Only the list-level reader is exercised here; bodies embed these lists under their terms
  // field.
  check(solver::t_term_list, terms);

  // Relation is an enum of three unit variants. It accepts a bare name, or a single-key map whose
  // value is nil or an empty map. The key may be an index (1 is greater_equal) or a bin name. A
  // bare bin name is refused, and so is any other content such as 1 or an empty array.
  const Case relations[] = {
      {s("less_equal"), s("less_equal")},
      {one("less_equal", "c0"), s("less_equal")},
      {one("less_equal", "80"), s("less_equal")},
      {"81" "01" "c0", s("greater_equal")},
      {"81" "c4" "05" "657175616c" "80", s("equal")},
      {one("less_equal", "01"), err("invalid type: integer `1`, expected unit")},
      {s("equals"), err("unknown variant `equals`, expected one of `less_equal`, `greater_equal`, `equal`")},
      {"81" "03" "c0", err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"02", err("invalid type: integer `2`, expected string or map")},
      {"c4" "05" "657175616c", err("invalid type: byte array, expected string or map")},  // a bare name as bytes
      {"80", err("invalid value: map, expected map with a single key")},
      {one("equal", "90"), err("invalid type: sequence, expected unit")},
  };
  // Relations are checked on their own, apart from the linear bodies that carry them.
  check(solver::t_constraint_relation, relations);
}

// A spec pairs a label string with a body; its field order is label, then body.
TEST(SolverSolveConstraint, LabelledSpecs) {
  // The canonical spec used as the expected output for every accepting case below.
  const std::string spec = m({s("label"), s("c"), s("body"), kFix});
  // The label may arrive as a bin payload if its bytes are valid UTF-8. A non-UTF-8 bin is an
  // invalid value, while an integer is an invalid type. Field indexes 1 then 0 are accepted and
  // reordered on output.
  const Case cases[] = {
      {spec, spec},
      {a({s("c"), kFix}), spec},
      {a({"c4" "01" "63", kFix}), spec},
      {m({"01", kFix, "00", s("c")}), spec},
      {a({s("c")}), err("invalid length 1, expected struct ConstraintSpec with 2 elements")},
      {m({s("label"), s("c")}), err("missing field `body`")},
      {m({s("label"), s("c"), s("body"), kFix, s("weight"), "01"}), err("unknown field `weight`, expected `label` or `body`")},
      {a({"01", kFix}), err("invalid type: integer `1`, expected a string")},
      {a({"c4" "01" "ff", kFix}), err("invalid value: byte array, expected a string")},
      {"05", err("invalid type: integer `5`, expected struct ConstraintSpec")},
  };
  // Spec errors carry the struct name ConstraintSpec, which the model test relies on when a
  // constraint list holds a non-spec.
  check(solver::t_constraint_spec, cases);
}

// Objective terms and levels.
const std::string kKnown = m({s("var"), "07", s("coefficient"), one("known", "fd")});
// The coefficient here is the unit variant unknown, written canonically as a bare string. kKnown's
// coefficient is the newtype variant known carrying -3.
const std::string kUnknown = m({s("var"), "00", s("coefficient"), s("unknown")});

// The coefficient is a two-variant enum: known wraps an i64, and unknown carries nothing.
TEST(SolverSolveObjective, Coefficients) {
  // The variant index may be a fixint or the u8 form cc00. By contrast, u16 cd0000 is refused as a
  // variant identifier, here and in BodyRefusals. For example, "81 00 d1fffd" is index 0 with an
  // i16 -3, and it is written back as known with fixint fd. A bare "known" is refused because the
  // variant needs a payload.
  const Case cases[] = {
      {one("known", "fd"), one("known", "fd")},
      {one("known", "05"), one("known", "05")},
      {"81" "00" "d1fffd", one("known", "fd")},
      {s("unknown"), s("unknown")},
      {one("unknown", "c0"), s("unknown")},
      {one("unknown", "80"), s("unknown")},
      {"81" "01" "c0", s("unknown")},
      {"81" "cc00" "05", one("known", "05")},
      {"81" "c4" "05" "6b6e6f776e" "05", one("known", "05")},
      {s("known"), err("invalid type: unit variant, expected newtype variant")},
      {one("unknown", "00"), err("invalid type: integer `0`, expected unit")},
      {"82" + s("known") + "01" + s("unknown") + "c0", err("invalid value: map, expected map with a single key")},
      {"81" "02" "05", err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {one("known", "c0"), err("invalid type: unit value, expected i64")},
      {one("known", "cf8000000000000000"), err("invalid value: integer `9223372036854775808`, expected i64")},
      {s("Known"), err("unknown variant `Known`, expected `known` or `unknown`")},
      {one("unknown", "90"), err("invalid type: sequence, expected unit")},
      {"81" "cd0000" "05", err("invalid type: integer `0`, expected variant identifier")},
      {"c4" "07" "756e6b6e6f776e", err("invalid type: byte array, expected string or map")},
      {"05", err("invalid type: integer `5`, expected string or map")},
  };
  // Coefficients are checked directly; objective terms embed them under coefficient.
  check(solver::t_objective_coefficient, cases);
}

// Levels are read as a list of label-and-terms records, each term pairing a var with a
// coefficient.
TEST(SolverSolveObjective, Levels) {
  // A level with one known and one unknown term, in canonical form, used as an expected output.
  const std::string main = m({s("label"), s("main"), s("terms"), a({kKnown, kUnknown})});
  // The same label with an empty term list; the sequence input [main, []] canonicalises to it.
  const std::string empty = m({s("label"), s("main"), s("terms"), "90"});
  // Both levels and terms accept positional sequences, and an unknown written as a map with an
  // empty map value collapses to the bare string. A term's var of 65536 is kept in its u32 form,
  // and a label of x is kept even though no model is present.
  const Case cases[] = {
      {"90", "90"},
      {a({a({s("main"), "90"})}), a({empty})},
      {a({main, empty}), a({main, empty})},
      {a({a({s("main"), a({a({"07", one("known", "fd")}), a({"00", one("unknown", "80")})})})}), a({main})},
      {a({m({"01", "90", "00", s("main")})}), a({empty})},
      // nothing checks a term's position against the variables
      {a({a({s("x"), a({a({"ce00010000", s("unknown")})})})}),
       a({m({s("label"), s("x"), s("terms"), a({m({s("var"), "ce00010000", s("coefficient"), s("unknown")})})})})},
      {a({m({s("label"), s("main"), s("terms"), "90", s("weight"), "01"})}),
       err("unknown field `weight`, expected `label` or `terms`")},
      {a({a({s("main")})}), err("invalid length 1, expected struct ObjectiveLevelSpec with 2 elements")},
      {a({a({s("main"), "90", "90"})}), err("invalid length 3, expected 2 elements in sequence")},
      {a({"05"}), err("invalid type: integer `5`, expected struct ObjectiveLevelSpec")},
      {a({m({"02", "90"})}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({a({"05", "90"})}), err("invalid type: integer `5`, expected a string")},
      {a({a({"c4" "01" "ff", "90"})}), err("invalid value: byte array, expected a string")},
      {a({m({s("label"), s("main")})}), err("missing field `terms`")},
      {a({a({s("main"), a({s("known")})})}), err("invalid type: string \"known\", expected struct ObjectiveTerm")},
      {a({a({s("main"), a({a({"00", s("known")})})})}), err("invalid type: unit variant, expected newtype variant")},
      {a({a({s("main"), a({a({"00"})})})}), err("invalid length 1, expected struct ObjectiveTerm with 2 elements")},
      {a({a({s("main"), a({m({s("var"), "00", s("weight"), "00"})})})}),
       err("unknown field `weight`, expected `var` or `coefficient`")},
      {a({a({s("main"), a({a({"ff", s("unknown")})})})}), err("invalid value: integer `-1`, expected u32")},
      {"80", err("invalid type: map, expected a sequence")},
  };
  // Levels are checked as a whole list, so errors from nested terms and coefficients surface
  // through this entry point.
  check(solver::t_objective_level_spec_list, cases);
}

// A decision policy's objective order: levels of kinds, or weighted levels, at most 8 of each.
TEST(SolverSolveObjective, OrderOfLevels) {
  namespace dec = ov::protocol::decision;
  // One weighted level: the kind components with weight 3. Weights are u64, so -1 is refused at
  // the end of the cases.
  const std::string level = m({s("level"), s("components"), s("weight"), "03"});
  // 0x98 is a fixarray of exactly eight, the largest count accepted; 0x99 in the cases below has
  // nine.
  const std::string lex8 = m({s("order"), s("lexicographic"), s("levels"), "98" + repeat(s("uncovered"), 8)});
  // Eight weighted levels, the maximum for the weighted variant too.
  const std::string weighted8 = m({s("order"), s("weighted"), s("weights"), "98" + repeat(level, 8)});
  // ObjectiveOrder is tagged inside the map by its order key. The tag may follow the levels, and
  // in sequence form the tag comes first. Each variant has its own field set, so weighted with
  // levels is an unknown field. The ninth-element cases end in nil, yet the count alone is
  // reported. Tags may be an index or a bin name but not a map. Level kinds are four unit
  // variants; index 3 is declared_p95_latency.
  const Case cases[] = {
      {lex8, lex8},
      {m({s("levels"), "98" + repeat(s("uncovered"), 8), s("order"), s("lexicographic")}), lex8},
      {weighted8, weighted8},
      {a({s("weighted"), "98" + repeat(a({s("components"), "03"}), 8)}), weighted8},
      {a({s("lexicographic"), "90"}), m({s("order"), s("lexicographic"), s("levels"), "90"})},
      {m({s("order"), s("lexicographic"), s("levels"), a({"81" "03" "c0"})}),
       m({s("order"), s("lexicographic"), s("levels"), a({s("declared_p95_latency")})})},
      // a ninth element is refused before any element is read
      {m({s("order"), s("lexicographic"), s("levels"), "99" + repeat(s("uncovered"), 8) + "c0"}),
       err("collection exceeds 8 items")},
      {m({s("order"), s("weighted"), s("weights"), "99" + repeat(level, 8) + "c0"}), err("collection exceeds 8 items")},
      {m({s("order"), s("lexicographic"), s("levels"), "80"}),
       err("invalid type: map, expected an array containing at most 8 items")},
      {m({s("order"), s("weighted"), s("levels"), "90"}), err("unknown field `levels`, expected `weights`")},
      {m({s("order"), s("lexicographic")}), err("missing field `levels`")},
      {m({s("levels"), "90"}), err("missing field `order`")},
      {m({s("order"), s("lexicographic"), s("order"), s("lexicographic")}), err("duplicate field `order`")},
      {"90", err("missing field `order`")},
      // the tag by index or as bytes; other kinds of tag are refused
      {m({s("order"), "01", s("weights"), "90"}), m({s("order"), s("weighted"), s("weights"), "90"})},
      {m({s("order"), "c4" "08" "7765696768746564", s("weights"), "90"}), m({s("order"), s("weighted"), s("weights"), "90"})},
      {m({s("order"), "02", s("levels"), "90"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("order"), "cd0000", s("levels"), "90"}), err("invalid type: integer `0`, expected variant identifier")},
      {m({s("order"), one("weighted", "c0"), s("weights"), "90"}), err("invalid type: map, expected variant identifier")},
      {m({s("order"), s("lex"), s("levels"), "90"}), err("unknown variant `lex`, expected `lexicographic` or `weighted`")},
      {a({s("lexicographic"), "90", "01"}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("lexicographic")}), err("invalid length 0, expected struct variant ObjectiveOrder::Lexicographic with 1 element")},
      {a({s("weighted")}), err("invalid length 0, expected struct variant ObjectiveOrder::Weighted with 1 element")},
      {s("lexicographic"), err("invalid type: string \"lexicographic\", expected internally tagged enum ObjectiveOrder")},
      {m({s("order"), s("lexicographic"), s("levels"), a({"03"})}), err("invalid type: integer `3`, expected string or map")},
      {m({s("order"), s("lexicographic"), s("levels"), a({"81" "04" "c0"})}),
       err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({s("order"), s("lexicographic"), s("levels"), a({s("cost")})}),
       err("unknown variant `cost`, expected one of `uncovered`, `components`, `declared_cost`, `declared_p95_latency`")},
      {m({s("order"), s("weighted"), s("weights"), a({a({s("components"), "ff"})})}),
       err("invalid value: integer `-1`, expected u64")},
  };
  // The objective order lives in the decision domain, so its reader comes from dec rather than
  // solver.
  check(dec::t_objective_order, cases);
}

// A model with one variable "x" and nothing else, written canonically.
const std::string kModelX = m({s("variables"), a({s("x")}), s("constraints"), "90", s("objective"), "90"});
// A model with no variables, constraints or objective levels. The three-empty-arrays sequence form
// canonicalises to it.
const std::string kModelEmpty = m({s("variables"), "90", s("constraints"), "90", s("objective"), "90"});

// A model is three lists in a fixed field order: variables, constraints, objective.
TEST(SolverSolveModel, Models) {
  // Variables include a repeated x and an empty name, and the model is still accepted and written
  // back unchanged. Nothing here checks names for uniqueness or non-emptiness.
  const std::string full = m({s("variables"), a({s("x"), s("x"), s("")}),
                              s("constraints"), a({m({s("label"), s("c"), s("body"), kLinear}),
                                                   m({s("label"), s("d"), s("body"), kImpliesAny})}),
                              s("objective"), a({m({s("label"), s("main"), s("terms"), a({kKnown})})})});
  // The positional form needs exactly three elements. Field indexes may come in any order, such as
  // 2, 1, 0, and a variable name may be a bin payload. Errors from nested constraint specs surface
  // unchanged.
  const Case cases[] = {
      {kModelEmpty, kModelEmpty},
      {a({"90", "90", "90"}), kModelEmpty},
      {kModelX, kModelX},
      {m({"02", "90", "01", "90", "00", a({"c4" "01" "78"})}), kModelX},
      {full, full},
      {m({s("variables"), "90", s("constraints"), "90", s("objective"), "90", s("budget"), "00"}),
       err("unknown field `budget`, expected one of `variables`, `constraints`, `objective`")},
      {m({s("objective"), "90"}), err("missing field `variables`")},
      {m({s("variables"), "90", s("objective"), "90"}), err("missing field `constraints`")},
      {m({s("variables"), "90", s("constraints"), "90"}), err("missing field `objective`")},
      {a({"90", "90"}), err("invalid length 2, expected struct ModelSpec with 3 elements")},
      {a({"90", "90", "90", "90"}), err("invalid length 4, expected 3 elements in sequence")},
      {m({"03", "90"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {a({a({"01"}), "90", "90"}), err("invalid type: integer `1`, expected a string")},
      {a({s("x"), "90", "90"}), err("invalid type: string \"x\", expected a sequence")},
      {a({"90", a({"05"}), "90"}), err("invalid type: integer `5`, expected struct ConstraintSpec")},
      {"c0", err("invalid type: unit value, expected struct ModelSpec")},
  };
  // Models are checked alone here; the request test then wraps kModelX.
  check(solver::t_model_spec, cases);
}

// A configuration in its canonical map form; values as hex.
std::string config(const std::string& budget, const std::string& leaves, const std::string& denominator,
                   const std::string& gap) {
  // The first three arguments are hex MessagePack integers, placed as given. gap is decimal text,
  // stored as the string field accepted_gap, which holds an i128 in canonical decimal.
  return m({s("node_budget"), budget, s("max_certificate_leaves"), leaves, s("bound_denominator"), denominator,
            s("accepted_gap"), s(gap)});
}

// Config is optional: omitting it and sending nil both canonicalise to an explicit nil.
TEST(SolverSolveModel, RequestsCarryTheirConfigurationAsRead) {
  // The canonical request without a configuration; config is still written, as nil.
  const std::string none = m({s("model"), kModelX, s("config"), "c0"});
  // Builds a request around kModelX with whatever configuration bytes are supplied, valid or not.
  const auto with = [](const std::string& cfg) { return m({s("model"), kModelX, s("config"), cfg}); };
  // All zero counts and a negative gap are accepted and echoed. The reader checks only types and
  // widths, not the certificate's ranges.
  const std::string zeros = config("00", "00", "00", "-12");
  // The largest i128, 2^127 - 1, is accepted. One more, tested at the end, is refused.
  const std::string max_gap = "170141183460469231731687303715884105727";
  // Worked example: d000, cc01 and cd0002 are 0, 1 and 2 in wider markers and come back as
  // fixints. The gap may be a bin with valid UTF-8. A duplicate is caught across forms, once by
  // name and once by index. max_certificate_leaves is u32, while the others are u64. A canonical
  // decimal has no plus sign, no leading zero, no -0, no spaces, no fraction, is not empty, and
  // fits i128.
  const Case cases[] = {
      {m({s("model"), kModelX}), none},
      {none, none},
      {a({kModelX}), none},
      {a({kModelX, "c0"}), none},
      {m({"00", kModelX}), none},
      // out of the certificate's ranges, and carried unchanged
      {with(zeros), with(zeros)},
      {a({kModelX, a({"00", "00", "00", s("-12")})}), with(zeros)},
      {with(config("cfffffffffffffffff", "ceffffffff", "cfffffffffffffffff", max_gap)),
       with(config("cfffffffffffffffff", "ceffffffff", "cfffffffffffffffff", max_gap))},
      {with(a({"d000", "cc01", "cd0002", "c4" "01" "30"})), with(config("00", "01", "02", "0"))},
      // the request's own refusals
      {"90", err("invalid length 0, expected struct SolveRequest with 2 elements")},
      {a({kModelX, "c0", "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("model"), kModelX, s("config"), "c0", s("config"), "c0"}), err("duplicate field `config`")},
      {m({s("model"), kModelX, "00", kModelX}), err("duplicate field `model`")},  // one field by name, then by index
      {m({s("config"), "c0"}), err("missing field `model`")},
      {m({s("model"), kModelX, s("budget"), "c0"}), err("unknown field `budget`, expected `model` or `config`")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({"cd0000", kModelX}), err("invalid type: integer `0`, expected field identifier")},
      {s("x"), err("invalid type: string \"x\", expected struct SolveRequest")},
      // the configuration's
      {with("05"), err("invalid type: integer `5`, expected struct SolverConfigSpec")},
      {with(a({"01", "01", "01"})), err("invalid length 3, expected struct SolverConfigSpec with 4 elements")},
      {with(a({"01", "01", "01", s("0"), "c0"})), err("invalid length 5, expected 4 elements in sequence")},
      {with(m({s("node_budget"), "01", s("max_certificate_leaves"), "01", s("bound_denominator"), "01"})),
       err("missing field `accepted_gap`")},
      {with(m({s("budget"), "01"})),
       err("unknown field `budget`, expected one of `node_budget`, `max_certificate_leaves`, `bound_denominator`, "
           "`accepted_gap`")},
      {with(m({"04", "01"})), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {with(a({"ff", "01", "01", s("0")})), err("invalid value: integer `-1`, expected u64")},
      {with(a({"cb3ff0000000000000", "01", "01", s("0")})), err("invalid type: floating point `1.0`, expected u64")},
      {with(a({"01", "cf0000000100000000", "01", s("0")})), err("invalid value: integer `4294967296`, expected u32")},
      {with(a({"01", "01", "ff", s("0")})), err("invalid value: integer `-1`, expected u64")},
      {with(a({"01", "01", "01", "00"})), err("invalid type: integer `0`, expected a string")},
      {with(a({"01", "01", "01", "c4" "01" "ff"})), err("invalid value: byte array, expected a string")},
      {with(a({"01", "01", "01", s("+1")})), err("not a canonical decimal i128: +1")},
      {with(a({"01", "01", "01", s("007")})), err("not a canonical decimal i128: 007")},
      {with(a({"01", "01", "01", s("-0")})), err("not a canonical decimal i128: -0")},
      {with(a({"01", "01", "01", s("")})), err("not a canonical decimal i128: ")},
      {with(a({"01", "01", "01", s(" 1")})), err("not a canonical decimal i128:  1")},
      {with(a({"01", "01", "01", s("1.5")})), err("not a canonical decimal i128: 1.5")},
      {with(a({"01", "01", "01", s("170141183460469231731687303715884105728")})),
       err("not a canonical decimal i128: 170141183460469231731687303715884105728")},
  };
  // The request is the outermost reader, so these cases cover model and configuration errors as
  // they surface through it.
  check(solver::t_solve_request, cases);
}

// Small values other domains carry: the reasons of an abstained outcome (at most 64,
// counted before any is read) and a run's completeness (read like a relation).
TEST(SolverSolveShared, AbstainReasonsAndRunCompleteness) {
  namespace dec = ov::protocol::decision;
  // One reason record in canonical form, repeated to build the 64-item list.
  const std::string reason = m({s("reason"), s("insufficient_confidence")});
  // 0xdc is an array16 header with an explicit count. A count of 64 is accepted. A count of 65 is
  // refused on the count, even though its elements are only nils.
  const Case reasons[] = {
      {"90", "90"},
      {"dc0040" + repeat(reason, 64), "dc0040" + repeat(reason, 64)},
      {"dc0041" + repeat("c0", 65), err("collection exceeds 64 items")},
      {"80", err("invalid type: map, expected an array containing at most 64 items")},
  };
  // Abstain reasons belong to the decision domain and share the bounded-collection message used by
  // the objective order.
  check(dec::t_abstain_reasons, reasons);

  // Completeness is three unit variants read like a relation. A map value of nil or an empty map
  // is accepted, index 2 is reconciling, and any content is refused.
  const Case states[] = {
      {s("complete"), s("complete")},
      {one("degraded", "c0"), s("degraded")},
      {"81" "02" "80", s("reconciling")},
      {one("complete", "01"), err("invalid type: integer `1`, expected unit")},
      {"81" "03" "c0", err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {s("done"), err("unknown variant `done`, expected one of `complete`, `degraded`, `reconciling`")},
  };
  // This reader comes from the work domain, the third domain this file draws on.
  check(ov::protocol::work::t_run_completion_state, states);
}

}  // namespace
