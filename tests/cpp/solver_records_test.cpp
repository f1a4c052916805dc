// The solver records other domains carry: the solver identity of decision
// inputs, solve statuses and certificates with their incumbents and bounds,
// proof nodes, eliminations and why-not entries of decision records, decision
// outcomes, solver budgets, unit rationals and quantised values. Hex cases: the
// written bytes of the worked forms, the spellings that read alike, and where
// each refusal is reported.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/assembly/assembly.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "protocol/solver/solver.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::one;
using ov::test::repeat;
using ov::test::s;
namespace solver = ov::protocol::solver;
namespace dc = ov::protocol::decision;

// The only algorithm the identity accepts: index 1 is refused with `0 <= i < 1`, and any other
// name, including the upper-case one, is an unknown variant.
const std::string kAlgo = "depth_first_dual_ascent";
// The smallest signed 128-bit value, -2^127, which bounds and gaps accept. Its 40 characters
// exceed the 31 that a fixstr holds, so it is written with a `d9` header.
const std::string kMinI128 = "-170141183460469231731687303715884105728";
// The largest signed 128-bit value, 2^127 - 1; the number one above it is refused as not a
// canonical decimal.
const std::string kMaxI128 = "170141183460469231731687303715884105727";

// ---- the solver identity of decision inputs

TEST(SolverRecordsIdentity, FormsAndRefusals) {
  // {algorithm: depth_first_dual_ascent, node_budget: 5}, spelled out byte by byte.
  const std::string identity = "82a9" + compact_hex("algorithm") + "b7" + compact_hex(kAlgo) + "ab" +
                               compact_hex("node_budget") + "05";
  // Varies only how the algorithm is spelled while keeping `node_budget` at 5, so every accepted
  // case must equal `identity`.
  const auto with_algorithm = [](const std::string& algorithm) {
    return m({s("algorithm"), algorithm, s("node_budget"), "05"});
  };
  // The algorithm is a one-variant enum. It reads from its name, from index 0 as a fixint or
  // 64-bit integer, or from a single-key map whose value is nil or an empty map. Signed 8-bit and
  // 16-bit integers, bytes and an empty map are refused. A duplicate `algorithm` key is reported
  // before its nil value is read, and an empty sequence is a length error rather than a missing
  // field.
  const Case cases[] = {
      {identity, identity},
      {a({s(kAlgo), "05"}), identity},
      {m({s("node_budget"), "05", s("algorithm"), s(kAlgo)}), identity},
      {m({"01", "05", "00", s(kAlgo)}), identity},  // keys by index
      {m({b("algorithm"), s(kAlgo), b("node_budget"), "05"}), identity},
      // the algorithm by name, by index, and in a one-entry map to nil or to an empty map
      {with_algorithm("00"), identity},
      {with_algorithm("cf0000000000000000"), identity},
      {with_algorithm(one(kAlgo, "c0")), identity},
      {with_algorithm(one(kAlgo, "80")), identity},
      {with_algorithm(m({"00", "c0"})), identity},
      {with_algorithm(one(kAlgo, "00")), err("invalid type: integer `0`, expected unit")},
      {with_algorithm("01"), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {with_algorithm(m({"01", "c0"})), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {with_algorithm(s("DEPTH_FIRST_DUAL_ASCENT")),
       err("unknown variant `DEPTH_FIRST_DUAL_ASCENT`, expected `depth_first_dual_ascent`")},
      {with_algorithm("d000"), err("invalid type: integer `0`, expected string or map")},
      {with_algorithm("cd0000"), err("invalid type: integer `0`, expected string or map")},
      {with_algorithm("c4" "17" + compact_hex(kAlgo)), err("invalid type: byte array, expected string or map")},
      {with_algorithm("80"), err("invalid value: map, expected map with a single key")},
      {with_algorithm("c0"), err("invalid type: unit value, expected string or map")},
      // the budget: any unsigned 64-bit integer
      {m({s("algorithm"), s(kAlgo), s("node_budget"), "cfffffffffffffffff"}),
       m({s("algorithm"), s(kAlgo), s("node_budget"), "cfffffffffffffffff"})},
      {m({s("algorithm"), s(kAlgo), s("node_budget"), "00"}), m({s("algorithm"), s(kAlgo), s("node_budget"), "00"})},
      {m({s("algorithm"), s(kAlgo), s("node_budget"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      {m({s("algorithm"), s(kAlgo), s("node_budget"), "cb3ff0000000000000"}),
       err("invalid type: floating point `1.0`, expected u64")},
      // the record's shape
      {m({s("algorithm"), s(kAlgo)}), err("missing field `node_budget`")},
      {m({s("node_budget"), "05"}), err("missing field `algorithm`")},
      {"80", err("missing field `algorithm`")},
      {m({s("algorithm"), s(kAlgo), s("node_budget"), "05", s("seed"), "01"}),
       err("unknown field `seed`, expected `algorithm` or `node_budget`")},
      {m({s("algorithm"), s(kAlgo), s("algorithm"), "c0"}), err("duplicate field `algorithm`")},  // before its value
      {m({"02", "05"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({"cd0001", "05"}), err("invalid type: integer `1`, expected field identifier")},
      {a({s(kAlgo), "05", "06"}), err("invalid length 3, expected 2 elements in sequence")},
      {a({s(kAlgo)}), err("invalid length 1, expected struct SolverIdentity with 2 elements")},
      {"90", err("invalid length 0, expected struct SolverIdentity with 2 elements")},
      {s("x"), err("invalid type: string \"x\", expected struct SolverIdentity")},
  };
  check(dc::t_solver_identity, cases);
}

// ---- solve statuses

TEST(SolverRecordsStatus, BareIndexesPayloadsAndRefusals) {
  // The status `optimal_by_deterministic_search` with 12 nodes expanded. It is a one-key map from
  // the 31-character name (`bf`) to a one-key payload map, where `ae` heads the 14-character
  // `nodes_expanded`.
  const std::string by_search = "81bf" + compact_hex("optimal_by_deterministic_search") + "81ae" +
                                compact_hex("nodes_expanded") + "0c";
  // A feasible-with-gap status. The gap must be canonical decimal i128 text, so `01`, `+1`, `-0`,
  // the empty text and 2^127 are refused, while bytes holding `-5` read as that text.
  const auto gap = [](const std::string& text) { return one("feasible_with_gap", one("gap", s(text))); };
  // An infeasible status. The core is a u32 list that keeps its order and repeats and may be
  // empty, and a u32 maximum encoded in 64 bits is written back in its 32-bit `ce` form.
  const auto core = [](const std::string& list) { return one("infeasible", one("core", list)); };
  // There are six variants, indexes 0 to 5. Index 0 is `optimal` and 5 is `budget_exhausted`, unit
  // variants a bare index may stand for, while 1 and 3 carry payloads and are refused alone. A
  // bare index is accepted as a fixint or as an unsigned 8-bit or 64-bit integer, not as a signed
  // 8-bit or 16-bit one. A unit variant in map form takes nil or an empty map; a struct payload
  // takes a map keyed by name or index, or a one-element sequence.
  const Case cases[] = {
      {by_search, by_search},
      // a bare index stands for the name; only a unit variant can stand alone
      {"00", s("optimal")},
      {"05", s("budget_exhausted")},
      {"cf0000000000000005", s("budget_exhausted")},
      {"cc00", s("optimal")},
      {"01", err("invalid type: unit variant, expected struct variant")},
      {"03", err("invalid type: unit variant, expected struct variant")},
      {"06", err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {"81" "06" "c0", err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {"d000", err("invalid type: integer `0`, expected string or map")},
      {"cd0000", err("invalid type: integer `0`, expected string or map")},
      {"81" "cd0000" "c0", err("invalid type: integer `0`, expected variant identifier")},
      {"81" "d000" "c0", err("invalid type: integer `0`, expected variant identifier")},
      {"c0", err("invalid type: unit value, expected string or map")},
      {"90", err("invalid type: sequence, expected string or map")},
      {"80", err("invalid value: map, expected map with a single key")},
      {"c4" "07" + compact_hex("optimal"), err("invalid type: byte array, expected string or map")},
      // names as bytes inside the map, the payload key as bytes or by index
      {"81" "c4" "07" + compact_hex("optimal") + "c0", s("optimal")},
      {"81" "c4" "1f" + compact_hex("optimal_by_deterministic_search") + "81" + b("nodes_expanded") + "0c", by_search},
      {one("optimal_by_deterministic_search", "81" "cf0000000000000000" "0c"), by_search},
      {s("optimal_by_deterministic_search"), err("invalid type: unit variant, expected struct variant")},
      {one("optimal_by_deterministic_search", "0c"), err("invalid type: integer `12`, expected struct variant")},
      {one("optimal_by_deterministic_search", "90"),
       err("invalid length 0, expected struct variant SolveStatus::OptimalByDeterministicSearch with 1 element")},
      {one("infeasible_by_deterministic_search", "90"),
       err("invalid length 0, expected struct variant SolveStatus::InfeasibleByDeterministicSearch with 1 element")},
      {one("optimal_by_deterministic_search", "92" "0c" "0c"), err("invalid length 2, expected 1 element in sequence")},
      {one("optimal_by_deterministic_search", "82" + s("nodes_expanded") + "01" + s("nodes_expanded") + "c0"),
       err("duplicate field `nodes_expanded`")},
      {one("optimal_by_deterministic_search", "81" "01" "0c"),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {one("optimal_by_deterministic_search", "80"), err("missing field `nodes_expanded`")},
      {one("infeasible_by_deterministic_search", "80"), err("missing field `nodes_expanded`")},
      {one("infeasible", "80"), err("missing field `core`")},
      {one("optimal_by_deterministic_search", one("nodes_expanded", "cfffffffffffffffff")),
       one("optimal_by_deterministic_search", one("nodes_expanded", "cfffffffffffffffff"))},
      {one("optimal_by_deterministic_search", one("nodes_expanded", "ff")),
       err("invalid value: integer `-1`, expected u64")},
      {one("optimal_by_deterministic_search", one("nodes_expanded", s("1"))),
       err("invalid type: string \"1\", expected u64")},
      {one("optimal", "80"), s("optimal")},
      {one("budget_exhausted", "05"), err("invalid type: integer `5`, expected unit")},
      {one("optimal", "90"), err("invalid type: sequence, expected unit")},
      {one("budget_exhausted", "81" + s("x") + "c0"), err("invalid type: map, expected unit")},
      // the gap: canonical decimal text of a signed 128-bit integer, negative ones included
      {gap("-5"), gap("-5")},
      {gap(kMinI128), gap(kMinI128)},
      {gap(kMaxI128), gap(kMaxI128)},
      {one("feasible_with_gap", one("gap", "c4" "02" "2d35")), gap("-5")},
      {gap("01"), err("not a canonical decimal i128: 01")},
      {gap("+1"), err("not a canonical decimal i128: +1")},
      {gap("-0"), err("not a canonical decimal i128: -0")},
      {gap(""), err("not a canonical decimal i128: ")},
      {gap("170141183460469231731687303715884105728"),
       err("not a canonical decimal i128: 170141183460469231731687303715884105728")},
      {one("feasible_with_gap", one("gap", "c0")), err("invalid type: unit value, expected a string")},
      // the core keeps its order, repeats included, and may be empty
      {core("90"), "81aa" + compact_hex("infeasible") + "81a4" + compact_hex("core") + "90"},
      {core("94" "05" "01" "05" "ceffffffff"), core("94" "05" "01" "05" "ceffffffff")},
      {core("91" "cf00000000ffffffff"), core("91" "ceffffffff")},
      {core("91" "cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {core("92" "01" "c3"), err("invalid type: boolean `true`, expected u32")},
      {core("80"), err("invalid type: map, expected a sequence")},
      {one("infeasible", "91" "90"), core("90")},
  };
  check(solver::t_solve_status, cases);
}

// ---- certificates

const std::string kDigest = repeat("5a", 32);  // 64 lowercase hex characters
// A config whose `node_budget` of 10 passes the range check that a decision outcome applies; the
// outcome test refuses the same config with a budget of 0.
const std::string kConfig =
    m({s("node_budget"), "0a", s("max_certificate_leaves"), "10", s("bound_denominator"), "01", s("accepted_gap"), s("0")});
// A dual with denominator 0 and no entries, which the plain certificate round trip accepts and
// writes back as given.
const std::string kDual = m({s("denominator"), "00", s("entries"), "90"});
// A root proof wrapping that dual: the variant name mapped to a one-key payload map.
const std::string kRoot = one("root", one("dual", kDual));

// A certificate with every field given, absent optionals as nil: the canonical form.
const Entries kCert{{
    {"model_digest", s(kDigest)},
    {"algorithm", s(kAlgo)},
    {"config", kConfig},
    {"status", s("optimal")},
    {"incumbent", "c0"},
    {"lower_bound", "c0"},
    {"proof", kRoot},
    {"nodes_expanded", "0c"},
}};

// A certificate reads from its map, its eight-value sequence, integer keys or reversed keys.
// `incumbent` and `lower_bound` are optional and nil when left out, and the enums inside accept
// the same spellings as they do on their own.
TEST(SolverRecordsCertificate, SpellingsBoundsAndDigests) {
  // The canonical form: the map with all eight fields in declared order and absent optionals as
  // nil.
  const std::string plain = kCert.map();
  // An objective with one level whose `known` is `-12` with 3 unknown selected, and a scalar of
  // `-3`; both `known` and `scalar` are given as text.
  const std::string objective = m({s("levels"), a({m({s("known"), s("-12"), s("unknown_selected"), "03"})}),
                                   s("scalar"), s("-3")});
  // An incumbent selecting true, false, true; `selected` must hold booleans, so `01` is refused.
  const std::string incumbent = m({s("selected"), a({"c3", "c2", "c3"}), s("objective"), objective});
  // A proof tree of three nodes, one of each kind, whose `forced` row is the u32 maximum; it
  // round-trips unchanged.
  const std::string tree =
      one("tree", one("nodes", a({one("branch", m({s("var"), "03", s("first"), "c3"})),
                                  one("forced", m({s("var"), "04", s("value"), "c2", s("row"), "ceffffffff"})),
                                  one("leaf", one("proof", one("bound", one("dual", kDual))))})));
  // `keyed` changes one key, so an integer 7, including its 64-bit form, must read as the eighth
  // field, and bytes as a name. The digest must be exactly 64 lowercase hex characters: upper
  // case, 63 or 65 characters and a non-hex letter are refused, as is a byte array that is not
  // UTF-8. A field index of 8 is out of range, and a signed `d007` is not an identifier.
  const Case cases[] = {
      {plain, plain},
      {kCert.seq(), plain},
      {kCert.by_index(), plain},
      {kCert.reversed().map(), plain},
      {kCert.without("incumbent").without("lower_bound").map(), plain},
      {kCert.keyed("nodes_expanded", "07"), plain},  // the integer 7 names `nodes_expanded`
      {kCert.keyed("nodes_expanded", "cf0000000000000007"), plain},
      {kCert.keyed("model_digest", b("model_digest")), plain},
      {kCert.with("algorithm", "00").map(), plain},
      {kCert.with("algorithm", one(kAlgo, "c0")).map(), plain},
      {kCert.with("status", "00").map(), plain},
      {kCert.with("status", one("optimal", "80")).map(), plain},
      {kCert.with("model_digest", b(kDigest)).map(), plain},  // bytes holding the text
      // the bound: nil, or canonical decimal text down to the smallest signed 128-bit value
      {kCert.with("lower_bound", s(kMinI128)).map(), kCert.with("lower_bound", "d928" + compact_hex(kMinI128)).map()},
      {kCert.with("lower_bound", s(kMaxI128)).map(), kCert.with("lower_bound", s(kMaxI128)).map()},
      {kCert.with("lower_bound", "05").map(), err("invalid type: integer `5`, expected a string")},
      {kCert.with("lower_bound", s("+5")).map(), err("not a canonical decimal i128: +5")},
      {kCert.with("lower_bound", s("05")).map(), err("not a canonical decimal i128: 05")},
      {kCert.with("lower_bound", s("-0")).map(), err("not a canonical decimal i128: -0")},
      // an incumbent, a proof tree and the other statuses pass through unchanged
      {kCert.with("incumbent", incumbent).with("proof", tree).map(),
       kCert.with("incumbent", incumbent).with("proof", tree).map()},
      {kCert.with("incumbent", a({a({"c3"}), a({"90", s("0")})})).map(),
       kCert.with("incumbent", m({s("selected"), a({"c3"}), s("objective"), m({s("levels"), "90", s("scalar"), s("0")})}))
           .map()},
      {kCert.with("status", one("infeasible", one("core", "90"))).map(),
       kCert.with("status", one("infeasible", one("core", "90"))).map()},
      {kCert.with("status", s("budget_exhausted")).with("nodes_expanded", "cfffffffffffffffff").map(),
       kCert.with("status", s("budget_exhausted")).with("nodes_expanded", "cfffffffffffffffff").map()},
      // the digest: exactly 64 lowercase hex characters
      {kCert.with("model_digest", s(repeat("5A", 32))).map(), err("value must be exactly 32 bytes encoded as lowercase hex")},
      {kCert.with("model_digest", s(repeat("5a", 32).substr(1))).map(),
       err("value must be exactly 32 bytes encoded as lowercase hex")},
      {kCert.with("model_digest", s(repeat("5a", 32) + "0")).map(),
       err("value must be exactly 32 bytes encoded as lowercase hex")},
      {kCert.with("model_digest", s(repeat("5g", 32))).map(),
       err("value must be exactly 32 bytes encoded as lowercase hex")},
      {kCert.with("model_digest", "c4" "01" "ff").map(), err("invalid value: byte array, expected a string")},
      // fields refused where they stand
      {kCert.with("algorithm", "01").map(), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {kCert.with("status", s("infeasible")).map(), err("invalid type: unit variant, expected struct variant")},
      {kCert.with("status", one("optimal", "05")).map(), err("invalid type: integer `5`, expected unit")},
      {kCert.with("status", "06").map(), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {kCert.with("incumbent", m({s("selected"), a({"01"}), s("objective"), objective})).map(),
       err("invalid type: integer `1`, expected a boolean")},
      {kCert.with("incumbent", m({s("selected"), "c3", s("objective"), objective})).map(),
       err("invalid type: boolean `true`, expected a sequence")},
      {kCert.with("incumbent", m({s("selected"), "90", s("objective"), objective, s("score"), "00"})).map(),
       err("unknown field `score`, expected `selected` or `objective`")},
      {kCert.with("incumbent", m({s("selected"), "90", s("objective"), m({s("levels"), "90", s("scalar"), s("1"),
                                                                           s("weight"), "00"})}))
           .map(),
       err("unknown field `weight`, expected `levels` or `scalar`")},
      {kCert.with("incumbent", m({s("objective"), objective})).map(), err("missing field `selected`")},
      {kCert.with("nodes_expanded", s("12")).map(), err("invalid type: string \"12\", expected u64")},
      {kCert.with("proof", "c0").map(), err("invalid type: unit value, expected string or map")},
      // the record's shape
      {"97" + kCert.values(7), err("invalid length 7, expected struct Certificate with 8 elements")},
      {kCert.seq_plus("c0", 1), err("invalid length 9, expected 8 elements in sequence")},
      {"81" "08" "c0", err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {"81" "d007" "c0", err("invalid type: integer `7`, expected field identifier")},
      {kCert.with("solver", "c0").map(), err("unknown field `solver`, expected " + kCert.names())},
      {kCert.without("status").map(), err("missing field `status`")},
      {kCert.without("config").map(), err("missing field `config`")},
      {kCert.without("algorithm").map(), err("missing field `algorithm`")},
      // a second `lower_bound` after a nil one
      {kCert.keyed("incumbent", s("lower_bound")), err("duplicate field `lower_bound`")},
      {"90", err("invalid length 0, expected struct Certificate with 8 elements")},
      {"c0", err("invalid type: unit value, expected struct Certificate")},
  };
  check(solver::t_certificate, cases);
}

// ---- proof nodes and node lists

TEST(SolverRecordsProof, NodesKeepTheirOrder) {
  // A branch on the largest u32 variable with `first` set to false.
  const std::string branch = one("branch", m({s("var"), "ceffffffff", s("first"), "c2"}));
  // A forced node setting variable 0 to true by row 7; with integer keys its fields are var 0,
  // value 1 and row 2.
  const std::string forced = one("forced", m({s("var"), "00", s("value"), "c3", s("row"), "07"}));
  // A leaf whose proof is an infeasibility carrying the dual.
  const std::string leaf = one("leaf", one("proof", one("infeasible", one("dual", kDual))));
  // The list keeps its order and repeats. The sequence cases give the leaf's payload as a
  // sequence, give variant index 1 (`forced`) a three-value sequence via `81 01 93`, and give a
  // branch as `[var, first]`; names and keys may also be bytes. A failing node stops the read with
  // its own refusal, even after good nodes.
  const Case nodes[] = {
      {"90", "90"},
      {a({leaf, forced, branch, forced}), a({leaf, forced, branch, forced})},
      {a({one("leaf", a({one("infeasible", a({a({"00", "90"})}))})), "81" "01" "93" "00" "c3" "07",
          one("branch", a({"ceffffffff", "c2"}))}),
       a({leaf, forced, branch})},
      {a({"81" "c4" "06" + compact_hex("branch") + m({b("var"), "ceffffffff", b("first"), "c2"})}), a({branch})},
      {a({one("forced", m({"02", "07", "01", "c3", "00", "00"}))}), a({forced})},
      // the first failing node ends the read with its own refusal
      {a({branch, s("leaf")}), err("invalid type: unit variant, expected struct variant")},
      {a({branch, one("forced", m({s("var"), "01", s("row"), "02"}))}), err("missing field `value`")},
      {a({one("branch", a({"ce00000000", "c3"})), one("branch", a({"03", "01"}))}),
       err("invalid type: integer `1`, expected a boolean")},
      {a({one("forced", m({s("var"), "01", s("value"), "c3", s("row"), "cf0000000100000000"}))}),
       err("invalid value: integer `4294967296`, expected u32")},
      {a({"02"}), err("invalid type: integer `2`, expected string or map")},
  };
  check(solver::t_proof_node_list, nodes);
}

// ---- decision outcomes

TEST(SolverRecordsOutcome, WrittenForms) {
  // An abstained outcome without reasons, spelled out byte by byte.
  const std::string abstained = "82a7" + compact_hex("outcome") + "a9" + compact_hex("abstained") + "a7" +
                                compact_hex("reasons") + "90";
  // A slot naming one component, passed through the outcome unchanged.
  const std::string slot = m({s("slot"), s("s1"), s("component"),
                              m({s("component_id"), s("c1"), s("kind"), s("tool"), s("definition_digest"), s("d1")})});
  // A certificate with the i128 minimum as its bound, so the outcome writes it in canonical map
  // form even when it is read from a sequence.
  const std::string low = kCert.with("lower_bound", s(kMinI128)).map();
  // Without a topology: four entries, the tag first.
  const std::string solved = "84a7" + compact_hex("outcome") + "a6" + compact_hex("solved") + "ac" +
                             compact_hex("graph_digest") + s("g") + "a5" + compact_hex("slots") + a({slot}) + "ab" +
                             compact_hex("certificate") + low;
  // The outcome tag leads the written map and picks the variant: `abstained` holds reasons, while
  // `solved` holds a graph digest, slots, a certificate and an optional topology that is left out
  // when nil. In sequence form, index 0 names `solved`. The certificate's config is range-checked
  // here, so a `node_budget` of 0 is refused with the config error.
  const Case cases[] = {
      {abstained, abstained},
      {a({s("abstained"), "90"}), abstained},
      {m({s("reasons"), "90", s("outcome"), s("abstained")}), abstained},
      {solved, solved},
      {m({s("certificate"), kCert.with("lower_bound", s(kMinI128)).seq(), s("slots"), a({slot}), s("graph_digest"), s("g"),
          s("outcome"), s("solved")}),
       solved},
      {a({s("solved"), s("g"), a({slot}), low}), solved},
      {a({"00", s("g"), a({slot}), low, "c0"}), solved},  // a nil topology is absent, and left out
      {m({s("outcome"), s("solved"), s("graph_digest"), s("g"), s("slots"), a({slot}), s("certificate"),
          kCert.with("config", m({s("node_budget"), "00", s("max_certificate_leaves"), "10", s("bound_denominator"), "01",
                                  s("accepted_gap"), s("0")}))
              .map()}),
       err("invalid solver config: NodeBudgetOutOfRange { value: 0 }")},
  };
  check(dc::t_decision_outcome, cases);
}

// ---- eliminations and why-not entries

TEST(SolverRecordsDecisionLists, EliminationsAndWhyNot) {
  // A violation record whose kind is `denied`.
  const std::string violation = m({s("violation"), s("denied")});
  // An elimination, whose sequence form is `[component_id, violation]`.
  const std::string elimination = m({s("component_id"), s("c"), s("violation"), violation});
  // 64 eliminations under a 16-bit array header (`dc0040`), the most the list accepts; `dc0041`
  // heads 65.
  const std::string list64 = "dc0040" + repeat(elimination, 64);
  // The length is taken from the header before any entry is read, so 65 nils fail on the count
  // rather than on an entry. `component_id` takes bytes holding text but refuses bytes that are
  // not UTF-8.
  check(solver::t_elimination_list, {
      {"90", "90"},
      {list64, list64},
      {"dc0040" + repeat(a({s("c"), violation}), 64), list64},
      {"dc0041" + repeat(elimination, 65), err("collection exceeds 64 items")},
      {"dc0041" + repeat("c0", 65), err("collection exceeds 64 items")},  // counted before any entry is read
      {"80", err("invalid type: map, expected an array containing at most 64 items")},
      {a({m({s("violation"), violation, s("component_id"), b("c")})}), a({elimination})},
      {a({m({s("component_id"), "c4" "01" "ff", s("violation"), violation})}),
       err("invalid value: byte array, expected a string")},
      {a({m({s("component_id"), "05", s("violation"), violation})}), err("invalid type: integer `5`, expected a string")},
      {a({m({s("violation"), violation})}), err("missing field `component_id`")},
      {a({a({s("c"), violation, "c0"})}), err("invalid length 3, expected 2 elements in sequence")},
      {a({"05"}), err("invalid type: integer `5`, expected struct Elimination")},
  });

  // Every field is written: an absent objective or violation as nil.
  const std::string neither = "84ac" + compact_hex("component_id") + s("c") + "a4" + compact_hex("slot") + s("s") + "b0" +
                              compact_hex("forced_objective") + "c0" "a9" + compact_hex("violation") + "c0";
  // A forced objective with no levels and a scalar of `-3`.
  const std::string objective = m({s("levels"), "90", s("scalar"), s("-3")});
  // A why-not entry with all four fields set; its sequence form gives the objective as `[levels,
  // scalar]` and the violation as `[kind]`.
  const std::string both = m({s("component_id"), s("c"), s("slot"), s("s"), s("forced_objective"), objective,
                              s("violation"), violation});
  // `forced_objective` and `violation` may be left out of the map or the sequence and are then
  // written as nil, while a given objective still needs its `scalar`.
  check(ov::protocol::query_lang::t_why_not, {
      {neither, neither},
      {m({s("component_id"), s("c"), s("slot"), s("s")}), neither},
      {a({s("c"), s("s")}), neither},
      {a({s("c"), s("s"), "c0", "c0"}), neither},
      {both, both},
      {a({s("c"), s("s"), a({"90", s("-3")}), a({s("denied")})}), both},
      {m({s("component_id"), s("c"), s("slot"), s("s"), s("forced_objective"), m({s("levels"), "90"})}),
       err("missing field `scalar`")},
  });
}

// ---- the solver budget of an assembly request

TEST(SolverRecordsBudget, HeldToItsWidthsOnly) {
  // Builds a budget map from two raw encoded integers, so each case picks the integer encoding
  // directly.
  const auto budget = [](const std::string& nodes, const std::string& why_not) {
    return m({s("node_budget"), nodes, s("max_why_not_per_slot"), why_not});
  };
  // The budget checks only integer widths. `node_budget` is u64 and may be 0 or the u64 maximum,
  // unlike the certificate config. `max_why_not_per_slot` is u8, so 255 (`ccff`) is kept while 256
  // and -1 are refused.
  check(ov::protocol::assembly::t_solver_budget, {
      {budget("00", "00"), budget("00", "00")},  // not held to a certificate's ranges
      {budget("cfffffffffffffffff", "ccff"), budget("cfffffffffffffffff", "ccff")},
      {a({"cd2710", "03"}), budget("cd2710", "03")},
      {budget("01", "cd0100"), err("invalid value: integer `256`, expected u8")},
      {budget("01", "ff"), err("invalid value: integer `-1`, expected u8")},
      {m({s("node_budget"), "01"}), err("missing field `max_why_not_per_slot`")},
      {m({s("max_why_not_per_slot"), "01"}), err("missing field `node_budget`")},
      {a({"01"}), err("invalid length 1, expected struct SolverBudget with 2 elements")},
      {m({s("node_budget"), "01", s("max_why_not_per_slot"), "01", s("seed"), "00"}),
       err("unknown field `seed`, expected `node_budget` or `max_why_not_per_slot`")},
  });
}

// ---- unit rationals and quantised values

TEST(SolverRecordsUnits, RationalsAndQuantisedValues) {
  // Builds a rational map from two raw encoded integers.
  const auto r = [](const std::string& n, const std::string& d) { return m({s("numerator"), n, s("denominator"), d}); };
  // The pair must satisfy 0 < denominator <= 10^12 and numerator <= denominator, and it is never
  // reduced, so 2/4 stays 2/4. The zero-denominator check runs first: a u64-maximum numerator over
  // 0 reports the denominator. 10^12 + 1 over 10^12 reports the numerator, and 0 over 10^12 + 1
  // reports the denominator's limit.
  check(solver::t_unit_rational, {
      // 1/4, spelled out byte by byte
      {r("01", "04"), "82a96e756d657261746f7201ab64656e6f6d696e61746f7204"},
      {m({b("numerator"), "01", b("denominator"), "04"}), r("01", "04")},
      {m({"01", "04", "00", "01"}), r("01", "04")},
      {r("cf69714264aedf8914", "cf69714264aedf8914"), r("cf69714264aedf8914", "cf69714264aedf8914")},
      // both ends of [0, 1]; the pair is kept as given, never reduced
      {r("00", "01"), r("00", "01")},
      {r("07", "07"), r("07", "07")},
      {a({"02", "04"}), r("02", "04")},
      {r("05", "00"), err("unit rational denominator must be non-zero")},
      {r("05", "04"), err("unit rational numerator exceeds its denominator")},
      {m({s("numerator"), "01", s("denominator"), "04", s("value"), "01"}),
       err("unknown field `value`, expected `numerator` or `denominator`")},
      {a({"01"}), err("invalid length 1, expected struct UnitRationalFields with 2 elements")},
      {r("00", "cf000000e8d4a51001"), err("unit rational denominator exceeds 1000000000000")},
      {r("cfffffffffffffffff", "00"), err("unit rational denominator must be non-zero")},
      {r("cf000000e8d4a51001", "cf69714264aedf8914"), err("unit rational numerator exceeds its denominator")},
      {m({s("numerator"), "01", s("denominator"), "04", s("denominator"), "04"}), err("duplicate field `denominator`")},
      {m({s("numerator"), "01", "02", "04"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {r("01", "cb3ff0000000000000"), err("invalid type: floating point `1.0`, expected u64")},
      {a({"01", "04", "04"}), err("invalid length 3, expected 2 elements in sequence")},
      {"80", err("missing field `numerator`")},
  });

  // Builds a quantised value from a raw scale and a raw value.
  const auto q = [](const std::string& scale, const std::string& value) {
    return m({s("scale"), scale, s("value"), value});
  };
  // The scale is `pico` or `q32`, given by name or as a single-key map keyed by name or index (`81
  // 01 80` is q32), but not as a bare integer or bytes. The value is i64 and written in its
  // shortest form: an int16 300 becomes a uint16, and the i64 maximum keeps its 64-bit unsigned
  // form. 2^63 and floats are refused.
  check(solver::t_quantised_value, {
      // q32 and -5, spelled out byte by byte
      {q(s("q32"), "fb"), "82a573" "63616c65a3713332a576616c7565fb"},
      {q(s("pico"), "ff"), q(s("pico"), "ff")},
      {q(s("pico"), "cd012c"), q(s("pico"), "cd012c")},
      {q(s("pico"), "d1012c"), q(s("pico"), "cd012c")},  // the shortest form
      {q(s("pico"), "d38000000000000000"), q(s("pico"), "d38000000000000000")},
      {q(s("pico"), "cf7fffffffffffffff"), q(s("pico"), "cf7fffffffffffffff")},
      {a({s("q32"), "fb"}), q(s("q32"), "fb")},
      {q(one("q32", "c0"), "00"), q(s("q32"), "00")},
      {q("81" "01" "80", "00"), q(s("q32"), "00")},
      {q(s("pico"), "cf8000000000000000"), err("invalid value: integer `9223372036854775808`, expected i64")},
      {q(s("pico"), "cb3ff0000000000000"), err("invalid type: floating point `1.0`, expected i64")},
      {q(s("milli"), "00"), err("unknown variant `milli`, expected `pico` or `q32`")},
      {q("01", "00"), err("invalid type: integer `1`, expected string or map")},
      {q("c4" "03" + compact_hex("q32"), "00"), err("invalid type: byte array, expected string or map")},
      {m({s("scale"), s("q32")}), err("missing field `value`")},
      {m({s("value"), "00"}), err("missing field `scale`")},
      {m({s("scale"), s("q32"), s("value"), "00", s("unit"), "00"}), err("unknown field `unit`, expected `scale` or `value`")},
      {a({s("q32")}), err("invalid length 1, expected struct QuantisedValue with 2 elements")},
  });
}

}  // namespace
