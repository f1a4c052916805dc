// Records that other domains embed: typed query parameters with their unit
// rationals, why-not records with their violations, the list paging query, the
// market scan filter with its timeframe, and the shared cap with its quantised value.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/access/shared_cap.hpp"
#include "protocol/assembly/assembly.hpp"
#include "protocol/market/market.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "protocol/solver/solver.hpp"

namespace {

namespace ql = ov::protocol::query_lang;
using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::repeat;
using ov::test::s;

// ---- typed parameters

// A typed value in its canonical form and a parameter holding it.
std::string typed(const std::string& kind, const std::string& content) {
  // Builds a typed value as a map with the type tag first and the content second, the order every
  // expected output uses.
  return m({s("type"), s(kind), s("value"), content});
}
// Builds a TypedParam map with name then value. The name is plain text, so an empty name is
// accepted.
std::string param(const std::string& name, const std::string& value) { return m({s("name"), s(name), s("value"), value}); }

// Kind names quoted by unknown-variant refusals, in index order. So in the sequence form index 1
// reads as int and index 5 as rational, and index 6 is out of range.
const std::string kKinds = "one of `bool`, `int`, `text`, `iri`, `iri_list`, `rational`";

// A TypedParam reads from a map keyed by name or by field index (name 0, value 1), with fields in
// any order, or from a two-element sequence. Every accepted form is written back as the
// name-then-value map.
TEST(TypedParam, MapAndSequenceFormsReadTheSame) {
  // The canonical form that each successful int case in this test expects.
  const std::string int5 = param("p", typed("int", "05"));
  // A bin is accepted where text is expected: the bin key at index 0 reads as the name "p". A lone
  // 0xff byte, which is not valid UTF-8, is refused as an invalid value rather than a wrong type.
  // Short sequences report the struct with 2 elements, while a third element is reported as "2
  // elements in sequence", so the surplus is noticed only after both fields are read.
  const Case cases[] = {
      {int5, int5},
      {a({s("p"), a({s("int"), "05"})}), int5},
      {a({s("p"), a({"01", "05"})}), int5},  // in the sequence form a position names the kind
      {m({"01", typed("int", "05"), "00", "c40170"}), int5},
      {m({s("value"), a({s("int"), "05"}), s("name"), s("p")}), int5},
      {param("", typed("bool", "c3")), param("", typed("bool", "c3"))},
      {param("p", typed("text", "c40178")), param("p", typed("text", s("x")))},
      {param("p", typed("iri", s(""))), param("p", typed("iri", s("")))},
      {m({s("name"), s("p")}), err("missing field `value`")},
      {m({s("value"), typed("int", "05")}), err("missing field `name`")},
      {"80", err("missing field `name`")},
      {m({s("name"), s("p"), s("name"), "c0"}), err("duplicate field `name`")},
      {m({s("nam"), s("p")}), err("unknown field `nam`, expected `name` or `value`")},
      {m({"02", s("p")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({"cd0000", s("p")}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("name"), "c401ff"}), err("invalid value: byte array, expected a string")},
      {m({s("name"), "01"}), err("invalid type: integer `1`, expected a string")},
      {"90", err("invalid length 0, expected struct TypedParam with 2 elements")},
      {a({s("p")}), err("invalid length 1, expected struct TypedParam with 2 elements")},
      {a({s("p"), typed("int", "05"), "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct TypedParam")},
  };
  check(ql::t_typed_param, cases);
}

// TypedValue is adjacently tagged. The tag and content may arrive in either order, and unknown
// keys are passed over with their values even after both are seen. Missing-field checks run only
// once the whole map is read, so a map holding content and an unknown key still reports the
// missing type.
TEST(TypedValue, TagAndContentInEitherOrder) {
  // Canonical bool-true value that most accepted cases reduce to.
  const std::string t = typed("bool", "c3");
  // Recognised keys are the strings type and value, their bin forms and the one-byte positions 0
  // and 1. Other strings and positions are skipped, but nil or a two-byte-wide integer key is
  // refused outright. A tag given as a one-entry map must map to nil or an empty map. A second
  // type or value is refused wherever it appears. Even rational gets no default content. In the
  // sequence form the first element is the tag by name or index, and exactly two elements are
  // required.
  const Case cases[] = {
      {m({s("value"), "c3", s("type"), s("bool")}), t},
      // Other keys and positions are passed over with their values, also after tag and content.
      {m({s("x"), "01", s("type"), s("bool"), s("value"), "c3", "02", "c0"}), t},
      {m({"00", s("bool"), "01", "c3"}), t},
      {m({"c404" "74797065", s("bool"), "c405" "76616c7565", "c3"}), t},
      // The tag as a one-entry map from the name or position to nil or an empty map.
      {m({s("type"), m({s("bool"), "c0"}), s("value"), "c3"}), t},
      {m({s("type"), m({"00", "80"}), s("value"), "c3"}), t},
      {m({s("type"), m({s("bool"), "01"}), s("value"), "c3"}), err("invalid type: integer `1`, expected unit")},
      {m({s("type"), "80", s("value"), "c3"}), err("invalid value: map, expected map with a single key")},
      {m({s("type"), "01", s("value"), "05"}), err("invalid type: integer `1`, expected string or map")},
      {m({s("type"), "c404626f6f6c", s("value"), "c3"}), err("invalid type: byte array, expected string or map")},
      {m({s("type"), s("float"), s("value"), "c3"}), err("unknown variant `float`, expected " + kKinds)},
      {m({s("type"), s("bool"), s("value"), "c3", s("type"), s("int")}), err("duplicate field `type`")},
      {m({s("value"), "c3", s("value"), "c2"}), err("duplicate field `value`")},
      {m({s("type"), s("bool"), s("type"), s("bool")}), err("duplicate field `type`")},
      {"80", err("missing field `type`")},
      {m({s("value"), "c3", s("x"), "c0"}), err("missing field `type`")},
      {m({s("type"), s("rational")}), err("missing field `value`")},
      {m({s("type"), s("bool"), s("x"), "01"}), err("missing field `value`")},
      {m({s("type"), m({"06", "c0"}), s("value"), "c3"}),
       err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {m({"c0", "c3"}), err("invalid type: unit value, expected \"type\", \"value\", or other ignored fields")},
      {m({"cd0001", "c3"}), err("invalid type: integer `1`, expected \"type\", \"value\", or other ignored fields")},
      {a({s("bool"), "c3"}), t},
      {a({"05", a({"01", "02"})}), typed("rational", m({s("numerator"), "01", s("denominator"), "02"}))},
      {"90", err("invalid length 0, expected adjacently tagged enum TypedValue")},
      {a({s("bool")}), err("invalid length 1, expected adjacently tagged enum TypedValue")},
      {a({s("bool"), "c3", "c3"}), err("invalid length 3, expected 2 elements in sequence")},
      {a({"06", "c3"}), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {a({"c0", "c3"}), err("invalid type: unit value, expected variant identifier")},
      {s("bool"), err("invalid type: string \"bool\", expected adjacently tagged enum TypedValue")},
  };
  check(ql::t_typed_value, cases);
}

// Content is checked against the kind. Bool needs a real boolean. Int spans the whole i64 range,
// and a wider encoding is written back in the narrowest form, so the two-byte signed form of 200
// becomes the one-byte unsigned form. An unsigned value one past the i64 maximum, floats and
// strings are refused. Text and IRI use the string rules seen above.
TEST(TypedValue, ContentByKind) {
  // A fixed IRI repeated to fill lists up to and past the 64-item limit.
  const std::string iri = s("urn:x");
  // The 65-item case holds only nils yet fails with the count error instead of a type error. That
  // shows the declared array length is compared with 64 before any element is read.
  const Case cases[] = {
      {typed("bool", "01"), err("invalid type: integer `1`, expected a boolean")},
      {typed("int", "ff"), typed("int", "ff")},
      {typed("int", "d100c8"), typed("int", "ccc8")},
      {typed("int", "cf7fffffffffffffff"), typed("int", "cf7fffffffffffffff")},
      {typed("int", "d38000000000000000"), typed("int", "d38000000000000000")},
      {typed("int", "cf8000000000000000"), err("invalid value: integer `9223372036854775808`, expected i64")},
      {typed("int", "cb3ff0000000000000"), err("invalid type: floating point `1.0`, expected i64")},
      {typed("int", s("1")), err("invalid type: string \"1\", expected i64")},
      {typed("text", "c0"), err("invalid type: unit value, expected a string")},
      {typed("iri", "c401ff"), err("invalid value: byte array, expected a string")},
      // IRI lists: at most 64 texts, counted before any is read; duplicates and empty texts kept.
      {typed("iri_list", a({iri, iri, s("")})), typed("iri_list", a({iri, iri, s("")}))},
      {typed("iri_list", "dc0040" + repeat(iri, 64)), typed("iri_list", "dc0040" + repeat(iri, 64))},
      {typed("iri_list", "dc0041" + repeat("c0", 65)), err("collection exceeds 64 items")},
      {typed("iri_list", s("x")), err("invalid type: string \"x\", expected an array containing at most 64 items")},
      {typed("iri_list", a({"01"})), err("invalid type: integer `1`, expected a string")},
  };
  check(ql::t_typed_value, cases);
}

// A unit rational needs 0 <= numerator <= denominator and a denominator from 1 to 10^12. The first
// large case sits exactly at that bound and the next is one above. The checks run after both
// fields are read and test the denominator first: 5/0 reports the zero denominator, not the
// numerator, and a numerator and denominator both over the bound report the denominator. Values
// are never reduced, so 2/4 stays 2/4 and 7/7 is allowed.
TEST(UnitRational, CheckedAfterBothFields) {
  // Builds the canonical rational map, numerator then denominator.
  auto r = [](const std::string& n, const std::string& d) { return m({s("numerator"), n, s("denominator"), d}); };
  const Case cases[] = {
      {r("00", "01"), r("00", "01")},
      {r("07", "07"), r("07", "07")},
      {r("02", "04"), r("02", "04")},  // never reduced
      {a({"01", "04"}), "82a96e756d657261746f7201ab64656e6f6d696e61746f7204"},
      {r("00", "cf000000e8d4a51000"), r("00", "cf000000e8d4a51000")},
      {m({s("denominator"), "04", s("numerator"), "cc01"}), r("01", "04")},
      {r("05", "00"), err("unit rational denominator must be non-zero")},
      {r("00", "cf68c1d12bc4e9fed9"), err("unit rational denominator exceeds 1000000000000")},
      {r("cf68c1d12bc4e9fed9", "cf68c1d12bc4e9fed9"), err("unit rational denominator exceeds 1000000000000")},
      {r("05", "04"), err("unit rational numerator exceeds its denominator")},
      {a({"05", "04"}), err("unit rational numerator exceeds its denominator")},
      {r("ff", "04"), err("invalid value: integer `-1`, expected u64")},
      {m({s("numerator"), "01"}), err("missing field `denominator`")},
      {m({s("denominator"), "00"}), err("missing field `numerator`")},
      {m({s("numerator"), "01", s("denominator"), "02", s("value"), "00"}),
       err("unknown field `value`, expected `numerator` or `denominator`")},
      {m({s("numerator"), "01", s("numerator"), "02"}), err("duplicate field `numerator`")},
      {a({"01"}), err("invalid length 1, expected struct UnitRationalFields with 2 elements")},
      {"01", err("invalid type: integer `1`, expected struct UnitRationalFields")},
  };
  // Rational params reach the same bound checks through the typed value reader, so a zero
  // denominator is refused there too.
  check(ov::protocol::solver::t_unit_rational, cases);
  // Inside a typed value the same rules hold.
  EXPECT_EQ(ov::test::roundtrip(ql::t_typed_value, typed("rational", r("01", "00"))),
            err("unit rational denominator must be non-zero"));
}

// ---- why-not records and violations

std::string why_not(const std::string& component, const std::string& slot, const std::string& objective,
                    const std::string& violation) {
  // Builds a WhyNot in canonical field order. Callers pass nil for an absent forced_objective or
  // violation, because absent optionals are written as nil, not left out.
  return m({s("component_id"), s(component), s("slot"), s(slot), s("forced_objective"), objective, s("violation"),
            violation});
}
// A payload-free violation: a one-entry map with its kind under the violation key.
std::string violation(const std::string& kind) { return m({s("violation"), s(kind)}); }

// A sample objective value used verbatim as both input and expected output, so it must already be
// in canonical form.
const std::string kObjective = m({s("levels"), a({m({s("known"), s("-4"), s("unknown_selected"), "02"})}), s("scalar"), s("17")});
const std::string kWhyNotFields = "one of `component_id`, `slot`, `forced_objective`, `violation`";

// WhyNot has two required fields and two optional ones. The sequence form may stop after two or
// three elements, and missing trailing fields become nil. Fewer than two elements is reported
// against the full four-element struct, and five elements are refused once the fourth is read. A
// plain string where a violation belongs is refused because Violation needs a tagged map or a
// sequence.
TEST(WhyNot, TrailingOptionalFieldsMayBeLeftOut) {
  const std::string denied = violation("denied");
  const Case cases[] = {
      {a({s("c"), s("s")}), why_not("c", "s", "c0", "c0")},
      {a({s("c"), s("s"), kObjective}), why_not("c", "s", kObjective, "c0")},
      {a({s("c"), s("s"), "c0", denied}), why_not("c", "s", "c0", denied)},
      {m({s("slot"), s("s"), s("component_id"), s("c")}), why_not("c", "s", "c0", "c0")},
      {m({"03", denied, "00", s("c"), "01", "c40173"}), why_not("c", "s", "c0", denied)},
      {why_not("c", "s", kObjective, denied), why_not("c", "s", kObjective, denied)},
      {"90", err("invalid length 0, expected struct WhyNot with 4 elements")},
      {a({s("c")}), err("invalid length 1, expected struct WhyNot with 4 elements")},
      {a({s("c"), s("s"), "c0", "c0", "c0"}), err("invalid length 5, expected 4 elements in sequence")},
      {m({s("component_id"), s("c"), s("slot"), s("s"), s("violation"), "c0", s("violation"), denied}),
       err("duplicate field `violation`")},
      {m({s("forced_objective"), kObjective}), err("missing field `component_id`")},
      {m({s("component_id"), s("c")}), err("missing field `slot`")},
      {m({s("component_id"), s("c"), s("slot"), s("s"), s("x"), "c0"}),
       err("unknown field `x`, expected " + kWhyNotFields)},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({s("component_id"), "c401ff"}), err("invalid value: byte array, expected a string")},
      {a({s("c"), s("s"), "05"}), err("invalid type: integer `5`, expected struct ObjectiveValue")},
      {a({s("c"), s("s"), "c0", s("denied")}),
       err("invalid type: string \"denied\", expected internally tagged enum Violation")},
      {s("c"), err("invalid type: string \"c\", expected struct WhyNot")},
  };
  check(ql::t_why_not, cases);
}

// The list's 64-item cap comes from the array header, as with IRI lists. Equal records are both
// kept. One bad element refuses the whole list.
TEST(WhyNotList, AtMost64Records) {
  // Canonical form of a record holding only its required fields.
  const std::string one = why_not("c", "s", "c0", "c0");
  const Case cases[] = {
      {"90", "90"},
      {a({a({s("c"), s("s")}), a({s("c"), s("s")})}), a({one, one})},  // equal records are kept
      {"dc0040" + repeat(a({s("c"), s("s")}), 64), "dc0040" + repeat(one, 64)},
      {"dc0041" + repeat("c0", 65), err("collection exceeds 64 items")},
      {"80", err("invalid type: map, expected an array containing at most 64 items")},
      {a({one, "c0"}), err("invalid type: unit value, expected struct WhyNot")},
  };
  check(ql::t_why_not_list, cases);
}

// Violation kinds in index order, 13 in all. So index 9 reads as over_budget, index 12 (0x0c) as
// infeasible_when_forced, and index 13 is out of range.
const std::string kViolationKinds =
    "one of `denied`, `withdrawn`, `retired`, `ineligible_external_agent`, `context_window_too_small`, "
    "`missing_tool_support`, `missing_structured_output`, `missing_modality`, "
    "`unknown_cost_under_strict_budget`, `over_budget`, `template_validation`, "
    "`unknown_latency_under_budget`, `infeasible_when_forced`";

// Violation is internally tagged: the violation key holds the kind beside that kind's own payload
// fields, in any order. The sequence form is the kind followed by its payload fields. A kind
// without payload drops unknown entries in map form but refuses any extra sequence element. Kinds
// with payload refuse unknown keys and out-of-range positions. An empty map and an empty sequence
// both report the missing violation key.
TEST(Violation, KindBesideItsPayload) {
  // Canonical context_window_too_small. required is written before available whatever order they
  // were read in.
  const std::string window =
      m({s("violation"), s("context_window_too_small"), s("required"), "cd2000", s("available"), "cd1000"});
  // The over_budget payload holds a lowercase enum level. It can be given by name or, in sequence
  // form, by a one-entry index map, where index 1 is components.
  const std::string over = m({s("violation"), s("over_budget"), s("level"), s("components")});
  const Case cases[] = {
      {window, "83a9" "76696f6c6174696f6e" "b8" "636f6e746578745f77696e646f775f746f6f5f736d616c6c"
               "a8" "7265717569726564" "cd2000" "a9" "617661696c61626c65" "cd1000"},
      {m({s("required"), "cd2000", s("available"), "cd1000", s("violation"), s("context_window_too_small")}), window},
      {a({s("context_window_too_small"), "cd2000", "cd1000"}), window},
      {m({s("violation"), "09", s("level"), s("components")}), over},
      {a({"09", m({"01", "c0"})}), over},
      {m({"c409" "76696f6c6174696f6e", s("missing_modality"), "00", s("urn:audio")}),
       m({s("violation"), s("missing_modality"), s("iri"), s("urn:audio")})},
      {a({s("template_validation"), s("")}), m({s("violation"), s("template_validation"), s("code"), s("")})},
      // A kind without payload drops the other entries of its map.
      {m({s("violation"), s("denied"), s("x"), "01"}), "81a9" "76696f6c6174696f6e" "a6" "64656e696564"},
      {a({"0c"}), violation("infeasible_when_forced")},
      {a({s("denied"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("violation"), s("context_window_too_small"), s("required"), "01"}), err("missing field `available`")},
      {m({s("violation"), s("context_window_too_small"), s("required"), "01", s("available"), "01", s("limit"), "01"}),
       err("unknown field `limit`, expected `required` or `available`")},
      {m({s("violation"), s("context_window_too_small"), "02", "01"}),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("violation"), s("missing_modality"), "01", "01"}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("violation"), s("context_window_too_small"), s("required"), "ff"}),
       err("invalid value: integer `-1`, expected u64")},
      {a({s("template_validation")}),
       err("invalid length 0, expected struct variant Violation::TemplateValidation with 1 element")},
      {a({s("context_window_too_small"), "01"}),
       err("invalid length 1, expected struct variant Violation::ContextWindowTooSmall with 2 elements")},
      {a({s("missing_modality"), s("a"), s("b")}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("violation"), s("over_budget"), s("level"), s("Components")}),
       err("unknown variant `Components`, expected one of `uncovered`, `components`, `declared_cost`, "
           "`declared_p95_latency`")},
      {m({s("violation"), s("denied"), s("violation"), s("denied")}), err("duplicate field `violation`")},
      {violation("Denied"), err("unknown variant `Denied`, expected " + kViolationKinds)},
      {m({s("violation"), "0d"}), err("invalid value: integer `13`, expected variant index 0 <= i < 13")},
      {m({s("violation"), "c0"}), err("invalid type: unit value, expected variant identifier")},
      {"80", err("missing field `violation`")},
      {"90", err("missing field `violation`")},
      {"c0", err("invalid type: unit value, expected internally tagged enum Violation")},
  };
  check(ov::protocol::assembly::t_violation, cases);
}

// An Elimination pairs a required component id with a required violation. The violation keeps its
// payload inside, whether it was given as a map or a sequence.
TEST(Elimination, ComponentAndViolation) {
  const std::string denied = violation("denied");
  // Canonical elimination of component "c" with a denied violation.
  const std::string one = m({s("component_id"), s("c"), s("violation"), denied});
  const Case cases[] = {
      {a({s("c"), a({s("denied")})}), one},
      {m({s("component_id"), s("c")}), err("missing field `violation`")},
      {m({s("component_id"), s("c"), s("violation"), "c0"}),
       err("invalid type: unit value, expected internally tagged enum Violation")},
      {a({s("c")}), err("invalid length 1, expected struct Elimination with 2 elements")},
      // The violation keeps its payload inside the elimination, in either form.
      {a({s("c"), a({s("over_budget"), s("declared_cost")})}),
       m({s("component_id"), s("c"), s("violation"),
          m({s("violation"), s("over_budget"), s("level"), s("declared_cost")})})},
      {m({s("violation"), denied, s("component_id"), s("c")}), one},
      {a({s("c"), denied, "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("component_id"), s("c"), s("violation"), denied, s("reason"), "c0"}),
       err("unknown field `reason`, expected `component_id` or `violation`")},
      {m({s("component_id"), s("c"), "02", "c0"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("component_id"), s("c"), s("component_id"), s("d")}), err("duplicate field `component_id`")},
      {s("c"), err("invalid type: string \"c\", expected struct Elimination")},
  };
  check(ov::protocol::solver::t_elimination, cases);
  // Lists give each violation as a one-element sequence holding index 0, which reads as denied.
  // Lists also have their own 64-item cap checked from the header, and a nil list is refused
  // rather than read as empty.
  const Case lists[] = {
      {"90", "90"},
      {"dc0040" + repeat(a({s("c"), a({"00"})}), 64), "dc0040" + repeat(one, 64)},
      {"dc0041" + repeat("c0", 65), err("collection exceeds 64 items")},
      {"80", err("invalid type: map, expected an array containing at most 64 items")},
      {"c0", err("invalid type: unit value, expected an array containing at most 64 items")},
      {a({one, m({s("component_id"), s("c")})}), err("missing field `violation`")},
  };
  check(ov::protocol::solver::t_elimination_list, lists);
}

// ---- list paging query

TEST(ListQuery, CursorLeftOutWhenAbsent) {
  // Canonical limit-only query. The after key is absent because a nil or missing cursor is left
  // out on writing.
  const std::string limit0 = "81a56c696d697400";
  // In the sequence form the first element is always the cursor, so a lone integer is refused as a
  // non-string cursor instead of being taken as the limit. The limit is a required u32 from any
  // integer width, and floats are refused even when whole. Key bins and a u64-wide limit index are
  // accepted and written back in canonical form.
  const Case cases[] = {
      {m({s("limit"), "00"}), limit0},
      {m({s("after"), "c0", s("limit"), "00"}), limit0},
      {m({s("limit"), "05", s("after"), s("")}), m({s("after"), s(""), s("limit"), "05"})},
      {m({"c405" "6166746572", "c40178", "01", "cf00000000ffffffff"}), m({s("after"), s("x"), s("limit"), "ceffffffff"})},
      {a({"c0", "05"}), m({s("limit"), "05"})},
      {a({s("x"), "cd0100"}), m({s("after"), s("x"), s("limit"), "cd0100"})},
      // The first element of a sequence is always the cursor.
      {a({"05"}), err("invalid type: integer `5`, expected a string")},
      {a({s("x")}), err("invalid length 1, expected struct ListQuery with 2 elements")},
      {"90", err("invalid length 1, expected struct ListQuery with 2 elements")},
      {a({"c0", "05", "05"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("after"), "c0", s("after"), s("x"), s("limit"), "00"}), err("duplicate field `after`")},
      {m({s("limit"), "cf0000000100000000"}), err("invalid value: integer `4294967296`, expected u32")},
      {m({s("limit"), "ff"}), err("invalid value: integer `-1`, expected u32")},
      {m({s("limit"), "ca3f800000"}), err("invalid type: floating point `1.0`, expected u32")},
      {m({s("after"), s("x")}), err("missing field `limit`")},
      {"80", err("missing field `limit`")},
      {m({s("lim"), "00"}), err("unknown field `lim`, expected `after` or `limit`")},
      {m({"02", "00"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("after"), "c401ff", s("limit"), "00"}), err("invalid value: byte array, expected a string")},
      {"05", err("invalid type: integer `5`, expected struct ListQuery")},
  };
  check(ql::t_list_query, cases);
}

// ---- market scan filter and timeframes

std::string filter(const std::string& direction, const std::string& statuses, const std::string& flipped,
                   const std::string& timeframe) {
  // Builds a ScanFilter in canonical order. Absent direction, flipped_since and timeframe are
  // written as nil and absent statuses as an empty list, which is how the all-empty filter
  // encodes.
  return m({s("direction"), direction, s("statuses"), statuses, s("flipped_since"), flipped, s("timeframe"),
            timeframe});
}

const std::string kFilterFields = "one of `direction`, `statuses`, `flipped_since`, `timeframe`";

TEST(ScanFilter, EveryCriterionIsOptional) {
  // The filter that both an empty map and an empty sequence read as, since every criterion is
  // optional.
  const std::string none = filter("c0", "90", "c0", "c0");
  // Canonical four-hour timeframe.
  const std::string hours4 = m({s("unit"), s("hours"), s("n"), "04"});
  // Statuses take names or one-entry index maps, with warming 0 through unavailable 3, and
  // duplicates are kept. A nil statuses list is refused rather than defaulted. flipped_since is an
  // i64 that rejects the value just past the maximum and rejects floats. The direction by index 0
  // reads as bullish.
  const Case cases[] = {
      {"80", none},
      {"90", none},
      {a({s("bullish")}), filter(s("bullish"), "90", "c0", "c0")},
      {a({"c0", a({s("valid"), s("valid")}), "fb", a({s("hours"), "04"})}),
       filter("c0", a({s("valid"), s("valid")}), "fb", hours4)},
      {m({s("timeframe"), m({s("unit"), s("day")}), s("flipped_since"), "cf7fffffffffffffff"}),
       filter("c0", "90", "cf7fffffffffffffff", m({s("unit"), s("day")}))},
      {m({"01", a({m({"03", "c0"}), m({s("warming"), "80"})}), "00", m({"00", "c0"})}),
       filter(s("bullish"), a({s("unavailable"), s("warming")}), "c0", "c0")},
      {m({s("statuses"), "c0"}), err("invalid type: unit value, expected a sequence")},
      {m({s("statuses"), a({s("Valid")})}),
       err("unknown variant `Valid`, expected one of `warming`, `valid`, `stale`, `unavailable`")},
      {m({s("statuses"), a({m({"04", "c0"})})}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({s("direction"), "c0", s("direction"), s("bullish")}), err("duplicate field `direction`")},
      {m({s("status"), "90"}), err("unknown field `status`, expected " + kFilterFields)},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {a({"c0", "90", "c0", "c0", "c0"}), err("invalid length 5, expected 4 elements in sequence")},
      {m({s("flipped_since"), "cf8000000000000000"}), err("invalid value: integer `9223372036854775808`, expected i64")},
      {m({s("flipped_since"), "cb0000000000000000"}), err("invalid type: floating point `0.0`, expected i64")},
      {"c0", err("invalid type: unit value, expected struct ScanFilter")},
  };
  check(ql::t_scan_filter, cases);
}

// A trend direction is a name or a one-entry map from name or index to nil or an empty map. An
// eight-byte index 1 reads as bearish, while a bare integer is refused.
TEST(TrendDirection, NameOrOneEntryMap) {
  const Case cases[] = {
      {s("bullish"), s("bullish")},
      {m({s("bullish"), "c0"}), s("bullish")},
      {m({s("bullish"), "80"}), s("bullish")},
      {m({"00", "c0"}), s("bullish")},
      {m({"cf0000000000000001", "c0"}), s("bearish")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {s("Bullish"), err("unknown variant `Bullish`, expected `bullish` or `bearish`")},
      {m({s("bearish"), "c3"}), err("invalid type: boolean `true`, expected unit")},
      {m({s("bullish"), "c0", s("bearish"), "c0"}), err("invalid value: map, expected map with a single key")},
      {"00", err("invalid type: integer `0`, expected string or map")},
  };
  check(ov::protocol::market::t_trend_direction, cases);
}

// Timeframe is internally tagged by unit. Only minutes and hours carry a u32 n, and n may be 0.
// Day, week and month carry none: in map form they drop an n entry, but in sequence form an extra
// element is refused. Unit index 2 reads as day. A bare unit string is refused because the type
// needs a map or a sequence.
TEST(Timeframe, UnitBesideItsCount) {
  // Canonical fifteen-minute timeframe, used as both input and expected output.
  const std::string minutes15 = "82a4756e6974a76d696e75746573a16e0f";
  // Unit names in index order, so index 5 is out of range.
  const std::string units = "one of `minutes`, `hours`, `day`, `week`, `month`";
  const Case cases[] = {
      {minutes15, minutes15},
      {a({s("minutes"), "0f"}), minutes15},
      {m({s("unit"), s("minutes"), s("n"), "00"}), m({s("unit"), s("minutes"), s("n"), "00"})},
      {m({s("unit"), s("hours"), s("n"), "ceffffffff"}), m({s("unit"), s("hours"), s("n"), "ceffffffff"})},
      {m({s("n"), "05", s("unit"), s("hours")}), m({s("unit"), s("hours"), s("n"), "05"})},
      {m({s("unit"), s("week"), s("n"), "03"}), m({s("unit"), s("week")})},
      {m({s("unit"), "02"}), "81a4756e6974a3646179"},
      {a({s("month")}), m({s("unit"), s("month")})},
      {m({s("unit"), s("hours"), s("n"), "cf0000000100000000"}), err("invalid value: integer `4294967296`, expected u32")},
      {m({s("unit"), s("hours"), s("n"), "ff"}), err("invalid value: integer `-1`, expected u32")},
      {a({s("week"), "03"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("unit"), s("hours"), s("n"), "05", s("x"), "01"}), err("unknown field `x`, expected `n`")},
      {m({s("unit"), s("Minutes"), s("n"), "05"}), err("unknown variant `Minutes`, expected " + units)},
      {m({s("unit"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("unit"), s("day"), s("unit"), s("day")}), err("duplicate field `unit`")},
      {m({s("unit"), s("hours")}), err("missing field `n`")},
      {"80", err("missing field `unit`")},
      {"90", err("missing field `unit`")},
      {a({s("minutes")}), err("invalid length 0, expected struct variant Timeframe::Minutes with 1 element")},
      {a({s("hours"), "04", "05"}), err("invalid length 2, expected 1 element in sequence")},
      {s("day"), err("invalid type: string \"day\", expected internally tagged enum Timeframe")},
  };
  check(ov::protocol::market::t_timeframe, cases);
}

// ---- shared cap

std::string cap(const std::string& scale, const std::string& value) { return m({s("scale"), s(scale), s("value"), value}); }
// Builds a SharedCap with the cap's quantised value first and the rule second.
std::string shared(const std::string& cap_value, const std::string& rule) {
  return m({s("cap"), cap_value, s("rule"), rule});
}

// A SharedCap needs both a cap and a rule. The cap is a quantised value whose scale is pico or q32
// and whose value is an i64. The rule is a one-variant enum that reads from its name or a
// one-entry map, with index 1 out of range.
TEST(SharedCap, CapAndRule) {
  // Canonical q32 cap whose value is a negative fixint.
  const std::string q32 = cap("q32", "fb");
  const std::string canonical = shared(q32, s("proportional"));
  // The cap value is narrowed on writing: a one-byte signed encoding becomes the fixint form of
  // the same number. The u64 maximum is refused because it does not fit an i64. Both nested
  // sequence forms read into the canonical maps.
  const Case cases[] = {
      {canonical, "82a3636170" "82a57363616c65a3713332a576616c7565fb" "a472756c65" "ac70726f706f7274696f6e616c"},
      {shared(q32, m({s("proportional"), "c0"})), canonical},
      {shared(q32, m({s("proportional"), "80"})), canonical},
      {shared(q32, m({"00", "c0"})), canonical},
      {a({a({s("q32"), "fb"}), s("proportional")}), canonical},
      {m({"01", s("proportional"), "00", cap("q32", "d0fb")}), canonical},
      {shared(cap("pico", "cd012c"), s("proportional")), shared(cap("pico", "cd012c"), s("proportional"))},
      {shared(q32, "80"), err("invalid value: map, expected map with a single key")},
      {shared(q32, m({s("proportional"), "c0", s("x"), "c0"})), err("invalid value: map, expected map with a single key")},
      {shared(q32, "00"), err("invalid type: integer `0`, expected string or map")},
      {shared(q32, "c0"), err("invalid type: unit value, expected string or map")},
      {shared(q32, "c40170"), err("invalid type: byte array, expected string or map")},
      {shared(q32, m({"01", "c0"})), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {shared(q32, m({s("proportional"), "01"})), err("invalid type: integer `1`, expected unit")},
      {shared(q32, s("Proportional")), err("unknown variant `Proportional`, expected `proportional`")},
      {m({s("cap"), q32, s("rule"), s("proportional"), s("x"), "c0"}), err("unknown field `x`, expected `cap` or `rule`")},
      {m({s("cap"), q32}), err("missing field `rule`")},
      {"80", err("missing field `cap`")},
      {m({s("rule"), s("proportional"), s("rule"), s("proportional")}), err("duplicate field `rule`")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({q32}), err("invalid length 1, expected struct SharedCap with 2 elements")},
      {a({q32, s("proportional"), "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {shared(cap("nano", "00"), s("proportional")), err("unknown variant `nano`, expected `pico` or `q32`")},
      {shared(m({s("scale"), s("pico")}), s("proportional")), err("missing field `value`")},
      {shared(cap("pico", "cfffffffffffffffff"), s("proportional")),
       err("invalid value: integer `18446744073709551615`, expected i64")},
      {shared(m({s("scale"), s("pico"), s("value"), "00", s("unit"), "00"}), s("proportional")),
       err("unknown field `unit`, expected `scale` or `value`")},
      {shared(a({s("pico")}), s("proportional")), err("invalid length 1, expected struct QuantisedValue with 2 elements")},
      {"c0", err("invalid type: unit value, expected struct SharedCap")},
  };
  check(ov::protocol::access::t_shared_cap, cases);
}

}  // namespace
