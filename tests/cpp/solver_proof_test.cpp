// Solver proofs and certificates: duals, proof nodes, leaf and bound proofs,
// and the certificate that carries them, read from hex MessagePack and written
// back canonically.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/solver/solver.hpp"

namespace {

using ov::test::Case;
using ov::test::check;
using ov::test::one;
using ov::test::repeat;
using ov::test::roundtrip;
using ov::test::s;
namespace solver = ov::protocol::solver;

// A dual entry of row 2 and numerator 100, spelled out byte by byte.
const std::string kEntry = "82a3726f7702a96e756d657261746f72a3313030";
// The empty dual (denominator 0, no entries) and one with the entry above.
const std::string kDual0 = "82" + s("denominator") + "00" + s("entries") + "90";
// The canonical form of a dual with denominator 7 and the single entry above. Several differently
// spelled inputs below must re-encode to exactly these bytes.
const std::string kDual7 = "82" + s("denominator") + "07" + s("entries") + "91" + kEntry;

// Checks that a dual is accepted as a named map, a two-element sequence or an index-keyed map, and
// is written back as a named map. The numerator is carried as canonical decimal text across the
// full signed 128-bit range.
TEST(SolverProofDual, RecordsAndEntries) {
  // 2^127 - 1, the largest i128. It and the smallest value below must survive unchanged, while one
  // past the top is refused at the end of the table.
  const std::string max_i128 = "170141183460469231731687303715884105727";
  // -2^127, the smallest i128. It has no positive counterpart, so it checks the lower edge on its
  // own.
  const std::string min_i128 = "-170141183460469231731687303715884105728";
  // Builds the expected canonical dual with denominator 1 and one entry at row 0 whose numerator
  // is the given text, so each boundary case states its output from the decimal alone.
  const auto with_numerator = [](const std::string& text) {
    return "82" + s("denominator") + "01" + s("entries") + "91" "82" + s("row") + "00" + s("numerator") + s(text);
  };
  // A short sequence is refused with the struct's own length message, while a long one ("93")
  // fails with the "elements in sequence" message, so the two ends of the length check report
  // differently. A 64-bit zero denominator comes back in its one-byte form. Field index 2 is
  // outside the two fields.
  const Case cases[] = {
      {kDual0, kDual0},
      {"9200" "90", kDual0},
      {"92" "07" "91" "92" "02" + s("100"), kDual7},                 // sequence forms all the way down
      {"82" "01" "91" + kEntry + "00" "07", kDual7},                  // keys by index, any order
      {"82" + s("entries") + "90" + s("denominator") + "cf0000000000000000", kDual0},
      {"92" "01" "91" "92" "00" + s(max_i128), with_numerator(max_i128)},
      {"92" "01" "91" "92" "00" + s(min_i128), with_numerator(min_i128)},
      {"92" "01" "91" "92" "00" "c4" "01" "30", with_numerator("0")},  // numerator as bytes holding UTF-8
      // the record's own refusals
      {"91" "01", "error: invalid length 1, expected struct LagrangeDual with 2 elements"},
      {"93" "01" "90" "03", "error: invalid length 3, expected 2 elements in sequence"},
      {"81" + s("entries") + "90", "error: missing field `denominator`"},
      {"81" + s("denominator") + "01", "error: missing field `entries`"},
      {"82" + s("denominator") + "01" + s("denominator") + "02", "error: duplicate field `denominator`"},
      {"81" + s("rows") + "90", "error: unknown field `rows`, expected `denominator` or `entries`"},
      {"81" "02" "90", "error: invalid value: integer `2`, expected field index 0 <= i < 2"},
      {"81" "cd0001" "90", "error: invalid type: integer `1`, expected field identifier"},
      {s("x"), "error: invalid type: string \"x\", expected struct LagrangeDual"},
      {"92" "ff" "90", "error: invalid value: integer `-1`, expected u64"},
      {"92" "01" "c0", "error: invalid type: unit value, expected a sequence"},
      // entries
      {"92" "01" "91" + s("x"), "error: invalid type: string \"x\", expected struct DualEntry"},
      {"92" "01" "91" "91" "02", "error: invalid length 1, expected struct DualEntry with 2 elements"},
      {"92" "01" "91" "81" + s("row") + "02", "error: missing field `numerator`"},
      {"92" "01" "91" "92" "ff" + s("1"), "error: invalid value: integer `-1`, expected u32"},
      {"92" "01" "91" "92" "02" "05", "error: invalid type: integer `5`, expected a string"},
      {"92" "01" "91" "92" "02" + s("+1"), "error: not a canonical decimal i128: +1"},
      {"92" "01" "91" "92" "02" + s("-0"), "error: not a canonical decimal i128: -0"},
      {"92" "01" "91" "92" "02" + s("170141183460469231731687303715884105728"),
       "error: not a canonical decimal i128: 170141183460469231731687303715884105728"},
  };
  // Each case pairs an input with either the expected canonical bytes or the exact error text, and
  // the table is run against t_lagrange_dual.
  check(solver::t_lagrange_dual, cases);
}

// Checks the three proof-node variants, which carry two, three and one fields. It also checks
// where each kind of malformed input is stopped: outer shape, variant name or index, the variant's
// record, then field values.
TEST(SolverProofNode, VariantsFieldsAndRefusals) {
  // `branch` with var 3 and first true, spelled out byte by byte.
  const std::string branch = "81a6" "6272616e6368" "82a3" "766172" "03a5" "6669727374" "c3";
  // The canonical forced node, with fields written as var, value, row in that order and value
  // false.
  const std::string forced = one("forced", "83" + s("var") + "01" + s("value") + "c2" + s("row") + "02");
  // A leaf nests four single-key levels down to an empty dual: leaf, proof, bound, dual.
  const std::string leaf = one("leaf", one("proof", one("bound", one("dual", kDual0))));
  // Variant index 1 selects forced, the second variant, whether written as a small integer or a
  // 64-bit one, and a variant name given as bytes is accepted. Index 3 is one past the three
  // variants. A 16-bit integer ("cd0001") is refused as an identifier even though its value is in
  // range. The u32 var rejects -1, 2^32 and a float 1.0.
  const Case cases[] = {
      {branch, branch},
      {one("branch", "92" "03" "c3"), branch},
      {one("branch", "82" "01" "c3" "00" "03"), branch},
      {"81" "01" "93" "01" "c2" "02", forced},                          // variant by index
      {"81" "cf0000000000000001" + std::string("93" "01" "c2" "02"), forced},
      {"81" "c4" "06" "666f72636564" "93" "01" "c2" "02", forced},      // variant name as bytes
      {one("leaf", "91" + one("bound", "91" + kDual0)), leaf},
      {one("leaf", one("proof", one("bound", one("dual", kDual0)))), leaf},
      // the node's shape
      {s("leaf"), "error: invalid type: unit variant, expected struct variant"},
      {"80", "error: invalid value: map, expected map with a single key"},
      {"82" + s("branch") + "92" "03" "c3" + s("leaf") + "c0", "error: invalid value: map, expected map with a single key"},
      {"05", "error: invalid type: integer `5`, expected string or map"},
      {"81" "03" "90", "error: invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {"81" "cd0001" "90", "error: invalid type: integer `1`, expected variant identifier"},
      {one("Branch", "92" "03" "c3"), "error: unknown variant `Branch`, expected one of `branch`, `forced`, `leaf`"},
      {one("leaf", "05"), "error: invalid type: integer `5`, expected struct variant"},
      {one("leaf", "c0"), "error: invalid type: unit value, expected struct variant"},
      // the variant's record
      {one("branch", "93" "03" "c3" "01"), "error: invalid length 3, expected 2 elements in sequence"},
      {one("forced", "92" "01" "c2"), "error: invalid length 2, expected struct variant ProofNode::Forced with 3 elements"},
      {one("leaf", "90"), "error: invalid length 0, expected struct variant ProofNode::Leaf with 1 element"},
      {one("forced", "82" + s("var") + "01" + s("row") + "02"), "error: missing field `value`"},
      {one("branch", "82" + s("first") + "c3" + s("first") + "c3"), "error: duplicate field `first`"},
      {one("branch", "81" + s("row") + "01"), "error: unknown field `row`, expected `var` or `first`"},
      {one("forced", "81" + s("first") + "c3"), "error: unknown field `first`, expected one of `var`, `value`, `row`"},
      {one("leaf", "81" + s("dual") + "c0"), "error: unknown field `dual`, expected `proof`"},
      {one("branch", "81" "02" "c3"), "error: invalid value: integer `2`, expected field index 0 <= i < 2"},
      {one("forced", "81" "03" "c3"), "error: invalid value: integer `3`, expected field index 0 <= i < 3"},
      {one("leaf", "81" "01" "c0"), "error: invalid value: integer `1`, expected field index 0 <= i < 1"},
      // field values
      {one("branch", "92" "ff" "c3"), "error: invalid value: integer `-1`, expected u32"},
      {one("branch", "92" "cf0000000100000000" "c3"), "error: invalid value: integer `4294967296`, expected u32"},
      {one("branch", "92" "cb3ff0000000000000" "c3"), "error: invalid type: floating point `1.0`, expected u32"},
      {one("branch", "92" "03" "01"), "error: invalid type: integer `1`, expected a boolean"},
      {one("leaf", "91" + s("bound")), "error: invalid type: unit variant, expected struct variant"},
  };
  // Runs the table against t_proof_node.
  check(solver::t_proof_node, cases);
}

// Checks the two leaf-proof variants, each a one-field record holding a dual. It also shows that a
// field given once by name and once by index counts as a duplicate.
TEST(SolverProofLeaf, BoundAndInfeasible) {
  // The canonical bound leaf over the empty dual.
  const std::string bound = one("bound", one("dual", kDual0));
  // An infeasible leaf over the denominator-7 dual, so the two variants also differ in their
  // payload.
  const std::string infeasible = one("infeasible", one("dual", kDual7));
  // Field keys and variant names given as bytes are taken when they sit in a map key, but a bare
  // byte array is refused where a variant is expected. In "82 00 ... dual", index 0 and the name
  // dual are the same field, so the second occurrence is a duplicate. A boolean is not a field
  // identifier.
  const Case cases[] = {
      {bound, bound},
      {infeasible, infeasible},
      {one("bound", "91" + kDual0), bound},                 // the variant's record as a one-element array
      {one("bound", "81" "00" + kDual0), bound},            // its key by index
      {"81" "01" + one("dual", kDual7), infeasible},        // the variant by index
      {"81" "c4" "05" "626f756e64" + one("dual", kDual0), bound},
      {"81" + s("infeasible") + "81" "c4" "04" "6475616c" + kDual7, infeasible},
      {s("bound"), "error: invalid type: unit variant, expected struct variant"},
      {s("root"), "error: unknown variant `root`, expected `bound` or `infeasible`"},
      {one("bound", "c0"), "error: invalid type: unit value, expected struct variant"},
      {"c4" "05" "626f756e64", "error: invalid type: byte array, expected string or map"},
      {"90", "error: invalid type: sequence, expected string or map"},
      {"82" + s("bound") + one("dual", kDual0) + s("infeasible") + "91" + kDual0,
       "error: invalid value: map, expected map with a single key"},
      {"81" "02" + one("dual", kDual0), "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {one("Bound", one("dual", kDual0)), "error: unknown variant `Bound`, expected `bound` or `infeasible`"},
      {one("bound", "90"), "error: invalid length 0, expected struct variant LeafProof::Bound with 1 element"},
      {one("infeasible", "90"), "error: invalid length 0, expected struct variant LeafProof::Infeasible with 1 element"},
      {one("bound", "92" + kDual0 + kDual0), "error: invalid length 2, expected 1 element in sequence"},
      {one("bound", "80"), "error: missing field `dual`"},
      {one("bound", "82" + s("dual") + kDual0 + s("dual") + kDual0), "error: duplicate field `dual`"},
      {one("bound", "82" "00" + kDual0 + s("dual") + kDual0), "error: duplicate field `dual`"},
      {one("bound", one("nodes", "90")), "error: unknown field `nodes`, expected `dual`"},
      {one("bound", "81" "01" + kDual0), "error: invalid value: integer `1`, expected field index 0 <= i < 1"},
      {one("bound", "81" "c2" + kDual0), "error: invalid type: boolean `false`, expected field identifier"},
      {one("bound", one("dual", s("x"))), "error: invalid type: string \"x\", expected struct LagrangeDual"},
  };
  // Runs the table against t_leaf_proof.
  check(solver::t_leaf_proof, cases);
}

// Checks the two bound-proof variants: a tree holding an ordered list of proof nodes, and a root
// holding a single dual.
TEST(SolverProofBound, TreeAndRoot) {
  // A branch node on var 3 whose first flag is true, written with named keys so it already matches
  // the canonical form.
  const std::string branch = one("branch", "82" + s("var") + "03" + s("first") + "c3");
  // A leaf proving infeasibility with the denominator-7 dual, four single-key levels deep.
  const std::string leaf = one("leaf", one("proof", one("infeasible", one("dual", kDual7))));
  // Written out in raw bytes, this equals the canonical output for a tree with no nodes. The first
  // two cases must produce it from the map form and from the sequence form.
  const std::string empty_tree = "81a4" "74726565" "81a5" "6e6f646573" "90";
  // Two nodes, branch then leaf. The reversed list is checked separately, so the order is known to
  // be kept rather than sorted.
  const std::string tree = one("tree", one("nodes", "92" + branch + leaf));
  // The root variant over the denominator-7 dual.
  const std::string root = one("root", one("dual", kDual7));
  // The root is reached as variant index 1 both as a fixint and in the 8-bit form ("cc01"). A
  // failing node inside the list ends the whole read with exactly that node's own message, with
  // nothing added about the tree or the node's position.
  const Case cases[] = {
      {one("tree", one("nodes", "90")), empty_tree},
      {one("tree", "91" "90"), empty_tree},
      {tree, tree},
      {one("tree", "91" "92" + one("branch", "92" "03" "c3") + one("leaf", "91" + one("infeasible", "91" + kDual7))),
       tree},  // nodes keep their order
      {one("tree", one("nodes", "92" + leaf + branch)), one("tree", one("nodes", "92" + leaf + branch))},
      {root, root},
      {one("root", "91" + kDual7), root},
      {"81" "01" "91" + kDual7, root},
      {"81" "cc01" "91" + kDual7, root},
      {s("tree"), "error: invalid type: unit variant, expected struct variant"},
      {"05", "error: invalid type: integer `5`, expected string or map"},
      {"82" + s("tree") + one("nodes", "90") + s("root") + one("dual", kDual0),
       "error: invalid value: map, expected map with a single key"},
      {one("Tree", one("nodes", "90")), "error: unknown variant `Tree`, expected `tree` or `root`"},
      {"81" "02" "90", "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {one("tree", "90"), "error: invalid length 0, expected struct variant BoundProof::Tree with 1 element"},
      {one("root", "90"), "error: invalid length 0, expected struct variant BoundProof::Root with 1 element"},
      {one("root", "92" + kDual0 + kDual0), "error: invalid length 2, expected 1 element in sequence"},
      {one("tree", "80"), "error: missing field `nodes`"},
      {one("root", "80"), "error: missing field `dual`"},
      {one("root", one("nodes", "90")), "error: unknown field `nodes`, expected `dual`"},
      {one("tree", one("dual", kDual0)), "error: unknown field `dual`, expected `nodes`"},
      {one("tree", one("nodes", "c0")), "error: invalid type: unit value, expected a sequence"},
      {one("tree", one("nodes", "80")), "error: invalid type: map, expected a sequence"},
      {one("tree", "82" + s("nodes") + "90" + s("nodes") + "90"), "error: duplicate field `nodes`"},
      // a failing node ends the read with its own error
      {one("tree", one("nodes", "92" + branch + s("leaf"))), "error: invalid type: unit variant, expected struct variant"},
      {one("tree", one("nodes", "91" + one("leaf", one("proof", one("bound", "80"))))), "error: missing field `dual`"},
  };
  // Runs the table against t_bound_proof.
  check(solver::t_bound_proof, cases);
}

// ---- certificates

const std::string kDigest = repeat("0f", 32);  // 64 lowercase hex characters

// Builds a configuration map with its keys in canonical order. The three counts are passed as raw
// encoded integers, and the gap is passed as decimal text.
std::string config(const std::string& budget, const std::string& leaves, const std::string& denominator,
                   const std::string& gap) {
  return "84" + s("node_budget") + budget + s("max_certificate_leaves") + leaves + s("bound_denominator") +
         denominator + s("accepted_gap") + s(gap);
}

// Budget 10, leaves 16, denominator 1 and gap 0, all inside the ranges that a certificate checks.
const std::string kConfig = config("0a", "10", "01", "0");
// The smallest proof, a root over the empty dual, used as the proof field of every certificate
// here.
const std::string kProof = one("root", one("dual", kDual0));

// A certificate map with the given config, and the given entries after it.
std::string certificate_map(const std::string& cfg, const std::string& rest, int rest_count) {
  // Four entries are always written (digest, algorithm, config, status), so the header counts them
  // plus the caller's extra entries. rest_count must match what rest holds.
  const int n = 4 + rest_count;
  // A MessagePack fixmap header is 0x8 followed by the entry count as one hex digit, so n must
  // stay within 0..15. For example, rest_count 2 gives n 6 and the header "86".
  std::string h = "8" + std::string(1, "0123456789abcdef"[n]);
  // Status is fixed to optimal here; statuses are checked on their own type further down.
  return h + s("model_digest") + s(kDigest) + s("algorithm") + s("depth_first_dual_ascent") + s("config") + cfg +
         s("status") + s("optimal") + rest;
}

// The canonical certificate: every field written, absent optionals as nil.
std::string canonical(const std::string& status, const std::string& incumbent, const std::string& lower_bound,
                      const std::string& cfg = kConfig) {
  // "88" opens a map of all eight fields in canonical order. Proof is always kProof and
  // nodes_expanded always 12, so callers vary only the status, the two optionals and the config.
  // Status, incumbent and lower bound arrive already encoded, so an absent optional is passed as
  // "c0".
  return "88" + s("model_digest") + s(kDigest) + s("algorithm") + s("depth_first_dual_ascent") + s("config") + cfg +
         s("status") + status + s("incumbent") + incumbent + s("lower_bound") + lower_bound + s("proof") + kProof +
         s("nodes_expanded") + "0c";
}

// Checks that the certificate's map, sequence and index-keyed forms all normalize to the same
// canonical map, with absent optionals written as nil. It also checks how the records nested in
// the incumbent expand.
TEST(SolverCertificate, FormsAndOptionalFields) {
  // A certificate with optimal status and both optionals absent, which is the output of the first
  // several cases.
  const std::string plain = canonical(s("optimal"), "c0", "c0");
  // The two required fields after the four that certificate_map writes, which is why those cases
  // pass 2 as rest_count.
  const std::string tail = s("proof") + kProof + s("nodes_expanded") + "0c";
  // The first four elements of the sequence form, in field order. Callers prefix "98", an array of
  // eight.
  const std::string seq_head = s(kDigest) + s("depth_first_dual_ascent") + kConfig + s("optimal");
  // An incumbent whose objective value has no levels and the scalar -3 (spelled out byte by byte).
  const std::string objective = "82a6" "6c6576656c73" "90a6" "7363616c6172" "a2" "2d33";
  // The canonical incumbent: selected is the pair true, false, and objective is the map spelled
  // out above.
  const std::string incumbent = "82" + s("selected") + "92c3c2" + s("objective") + objective;
  // The eight fields keyed by index 0 to 7 in place of names; this must decode to the same
  // certificate as the named form.
  std::string by_index = "88";
  // Indices 0 to 3 carry the digest, algorithm, config and status.
  by_index += "00" + s(kDigest) + "01" + s("depth_first_dual_ascent") + "02" + kConfig + "03" + s("optimal");
  // Indices 4 and 5 are the nil optionals, 6 is the proof and 7 is the node count 12.
  by_index += "04c0" "05c0" "06" + kProof + "07" "0c";
  // The sequence form with the given incumbent, lower bound, proof and node count.
  const auto seq = [&](const std::string& inc, const std::string& lower = "c0", const std::string& proof = kProof,
                       const std::string& nodes = "0c") { return "98" + seq_head + inc + lower + proof + nodes; };
  // The sequence form always needs all eight elements: a five-element array is still refused,
  // since optionals may be nil but not left off. Map keys may come in any order and are written
  // back in field order. An objective given as a sequence of levels and scalar expands to its
  // named map, and a level given as a two-element sequence expands to known and unknown_selected.
  // The digest may also come as 64 bytes of its hex text, while uppercase or 63 characters are
  // refused.
  const Case cases[] = {
      {certificate_map(kConfig, tail, 2), plain},
      {"98" + seq_head + "c0c0" + kProof + "0c", plain},
      {by_index, plain},
      {certificate_map(kConfig, s("incumbent") + "c0" + s("lower_bound") + "c0" + tail, 4), plain},
      {certificate_map(kConfig, s("lower_bound") + s("-5") + s("incumbent") + incumbent + tail, 4),
       canonical(s("optimal"), incumbent, s("-5"))},
      {"98" + seq_head + "92" "92c3c2" "92" "90" + s("-3") + s("170141183460469231731687303715884105727") + kProof + "0c",
       canonical(s("optimal"), incumbent, s("170141183460469231731687303715884105727"))},
      {certificate_map(kConfig, s("incumbent") + "82" + s("selected") + "90" + s("objective") + "92" "91" "92" + s("-12") +
                                    "03" + s("0") + tail, 3),
       canonical(s("optimal"),
                 "82" + s("selected") + "90" + s("objective") + "82" + s("levels") + "91" + "82" + s("known") + s("-12") +
                     s("unknown_selected") + "03" + s("scalar") + s("0"),
                 "c0")},
      // the digest: text (or bytes holding it) of 64 lowercase hex digits
      {"98" "c4" "40" + ov::test::compact_hex(kDigest) + s("depth_first_dual_ascent") + kConfig + s("optimal") + "c0c0" +
           kProof + "0c",
       plain},
      // shape refusals
      {"97" + seq_head + "c0c0" + kProof, "error: invalid length 7, expected struct Certificate with 8 elements"},
      {"94" + seq_head, "error: invalid length 4, expected struct Certificate with 8 elements"},
      {"95" + seq_head + "c0", "error: invalid length 5, expected struct Certificate with 8 elements"},  // optionals included
      {"99" + seq_head + "c0c0" + kProof + "0c" "00", "error: invalid length 9, expected 8 elements in sequence"},
      {"81" "08" "c0", "error: invalid value: integer `8`, expected field index 0 <= i < 8"},
      {"81" + s("solver") + "c0",
       "error: unknown field `solver`, expected one of `model_digest`, `algorithm`, `config`, `status`, `incumbent`, "
       "`lower_bound`, `proof`, `nodes_expanded`"},
      {s("x"), "error: invalid type: string \"x\", expected struct Certificate"},
      {"80", "error: missing field `model_digest`"},
      {certificate_map(kConfig, s("nodes_expanded") + "0c", 1), "error: missing field `proof`"},
      {certificate_map(kConfig, s("proof") + kProof, 1), "error: missing field `nodes_expanded`"},
      {certificate_map(kConfig, s("incumbent") + "c0" + s("incumbent") + "c0" + tail, 4), "error: duplicate field `incumbent`"},
      {certificate_map(kConfig, s("lower_bound") + "c0" + s("lower_bound") + s("1") + tail, 4),
       "error: duplicate field `lower_bound`"},
      // field values
      {"98" + s(repeat("0F", 32)) + s("depth_first_dual_ascent") + kConfig + s("optimal") + "c0c0" + kProof + "0c",
       "error: value must be exactly 32 bytes encoded as lowercase hex"},
      {"98" + s(kDigest.substr(1)) + s("depth_first_dual_ascent") + kConfig + s("optimal") + "c0c0" + kProof + "0c",
       "error: value must be exactly 32 bytes encoded as lowercase hex"},
      {"98" "05" + s("depth_first_dual_ascent") + kConfig + s("optimal") + "c0c0" + kProof + "0c",
       "error: invalid type: integer `5`, expected a string"},
      {seq("c0", "05"), "error: invalid type: integer `5`, expected a string"},
      {seq("c0", s("+5")), "error: not a canonical decimal i128: +5"},
      {seq("c0", s("05")), "error: not a canonical decimal i128: 05"},
      {seq("92" "91" "01" "92" "90" + s("0")), "error: invalid type: integer `1`, expected a boolean"},
      {seq("91" "90"), "error: invalid length 1, expected struct Incumbent with 2 elements"},
      {seq("81" + s("objective") + "c0"), "error: invalid type: unit value, expected struct ObjectiveValue"},
      {seq("81" + s("selected") + "90"), "error: missing field `objective`"},
      {seq("92" "90" "91" "90"), "error: invalid length 1, expected struct ObjectiveValue with 2 elements"},
      {seq("92" "90" "81" + s("levels") + "90"), "error: missing field `scalar`"},
      {seq("92" "90" "92" "91" "92" + s("1") + "ff" + s("0")), "error: invalid value: integer `-1`, expected u32"},
      {seq("92" "90" "92" "91" "81" + s("unknown_selected") + "00" + s("0")), "error: missing field `known`"},
      {seq("c0", "c0", kProof, "ff"), "error: invalid value: integer `-1`, expected u64"},
      {seq("c0", "c0", s("root")), "error: invalid type: unit variant, expected struct variant"},
  };
  // Runs the table against t_certificate.
  check(solver::t_certificate, cases);
}

// Checks the range rules a certificate applies to its configuration: node budget 1 to 1000000000,
// leaves 1 to 1048576, denominator 1 to 65536, and a gap that is not negative. Each top is one
// below the first value refused in the table below.
TEST(SolverCertificate, ConfigurationRangesInsideACertificate) {
  // The two required fields after status, matching the rest_count of 2 used in with.
  const std::string tail = s("proof") + kProof + s("nodes_expanded") + "0c";
  // Wraps a config into an otherwise fixed certificate map and returns the round-trip output,
  // which is either the canonical certificate or an error string.
  const auto with = [&](const std::string& cfg) { return roundtrip(solver::t_certificate, certificate_map(cfg, tail, 2)); };
  // the largest values of the ranges, and the smallest
  const std::string top = config("ce3b9aca00", "ce00100000", "ce00010000", "0");
  // 1 for each count and gap 0, the smallest accepted values.
  const std::string bottom = config("01", "01", "01", "0");
  // The largest values need 32-bit integers and come back unchanged in that width.
  EXPECT_EQ(with(top), canonical(s("optimal"), "c0", "c0", config("ce3b9aca00", "ce00100000", "ce00010000", "0")));
  // The smallest values also come back unchanged.
  EXPECT_EQ(with(bottom), canonical(s("optimal"), "c0", "c0", bottom));
  // A configuration in sequence form, with the largest i128 as gap, comes back as the named map,
  // so the gap has no upper limit.
  EXPECT_EQ(with("94" "0a" "10" "01" + s("170141183460469231731687303715884105727")),
            canonical(s("optimal"), "c0", "c0", config("0a", "10", "01", "170141183460469231731687303715884105727")));

  // The node budget is checked before leaves, and leaves before denominator: a config of zeros
  // with gap -1 reports only the budget. Decoding errors, such as a u32 overflow or a
  // non-canonical decimal, are reported instead of range errors. A zero spelled as a 32-bit
  // integer still reaches the leaves range check.
  const Case refused[] = {
      {config("00", "10", "01", "0"), "error: invalid solver config: NodeBudgetOutOfRange { value: 0 }"},
      {config("ce3b9aca01", "10", "01", "0"), "error: invalid solver config: NodeBudgetOutOfRange { value: 1000000001 }"},
      {config("cfffffffffffffffff", "10", "01", "0"),
       "error: invalid solver config: NodeBudgetOutOfRange { value: 18446744073709551615 }"},
      {config("0a", "00", "00", "0"), "error: invalid solver config: CertificateLeavesOutOfRange { value: 0 }"},
      {config("0a", "ce00100001", "01", "0"), "error: invalid solver config: CertificateLeavesOutOfRange { value: 1048577 }"},
      {config("0a", "10", "00", "0"), "error: invalid solver config: DenominatorOutOfRange { value: 0 }"},
      {config("0a", "10", "ce00010001", "0"), "error: invalid solver config: DenominatorOutOfRange { value: 65537 }"},
      {config("0a", "10", "01", "-1"), "error: invalid solver config: NegativeAcceptedGap"},
      {config("00", "00", "00", "-1"), "error: invalid solver config: NodeBudgetOutOfRange { value: 0 }"},
      // the record's own refusals come first
      {config("0a", "ce00000000", "01", "0"), "error: invalid solver config: CertificateLeavesOutOfRange { value: 0 }"},
      {config("0a", "cf0000000100000000", "01", "0"), "error: invalid value: integer `4294967296`, expected u32"},
      {config("0a", "10", "01", "+1"), "error: not a canonical decimal i128: +1"},
      {"93" "0a" "10" "01", "error: invalid length 3, expected struct SolverConfigSpec with 4 elements"},
      {"83" + s("node_budget") + "0a" + s("max_certificate_leaves") + "10" + s("bound_denominator") + "01",
       "error: missing field `accepted_gap`"},
  };
  // Each input is streamed after the check, so a failure names the config that caused it.
  for (const Case& c : refused) EXPECT_EQ(with(c.in), c.out) << c.in;

  // The check runs as soon as `config` is read: a later unknown key is not reached.
  EXPECT_EQ(roundtrip(solver::t_certificate, certificate_map(config("00", "10", "01", "0"), s("oops") + "c0", 1)),
            "error: invalid solver config: NodeBudgetOutOfRange { value: 0 }");
  // Likewise in the sequence form.
  EXPECT_EQ(roundtrip(solver::t_certificate, "98" + s(kDigest) + s("depth_first_dual_ascent") + config("0a", "10", "00", "0") +
                                                 s("optimal") + "c0c0" + kProof + "0c"),
            "error: invalid solver config: DenominatorOutOfRange { value: 0 }");
  // An earlier unknown key is.
  EXPECT_EQ(roundtrip(solver::t_certificate, "82" + s("oops") + "c0" + s("config") + config("00", "10", "01", "0")),
            "error: unknown field `oops`, expected one of `model_digest`, `algorithm`, `config`, `status`, `incumbent`, "
            "`lower_bound`, `proof`, `nodes_expanded`");
  // Outside a certificate the configuration is carried as read.
  const std::string zeros = config("00", "00", "00", "-1");
  // Read as a standalone config spec, nothing checks the ranges, so zeros and a negative gap come
  // back unchanged.
  EXPECT_EQ(roundtrip(solver::t_solver_config_spec, zeros), zeros);
  // The sequence form of the same values normalizes to the same map.
  EXPECT_EQ(roundtrip(solver::t_solver_config_spec, "94" "00" "00" "00" + s("-1")), zeros);
}

// Checks the six solve-status variants and the one-variant algorithm type, including which
// variants are unit and which carry a record.
TEST(SolverCertificate, StatusAndAlgorithm) {
  // Spelled with explicit string headers: the 31-byte variant name fits a fixstr ("bf"), and the
  // 14-byte field name uses "ae". The node count is 12.
  const std::string by_search = "81bf" + ov::test::compact_hex("optimal_by_deterministic_search") + "81ae" +
                                ov::test::compact_hex("nodes_expanded") + "0c";
  // An infeasible status with an empty core. "aa" and "a4" are the fixstr headers for the 10-byte
  // and 4-byte names.
  const std::string infeasible_empty = "81aa" + ov::test::compact_hex("infeasible") + "81a4" + ov::test::compact_hex("core") + "90";
  // Unit variants such as budget_exhausted and optimal are written as bare strings. A single-key
  // map holding nil or an empty map still reads as the unit variant, but any other payload is
  // refused. Record variants cannot be bare strings. The 34-byte name
  // infeasible_by_deterministic_search does not fit a fixstr, so its canonical header is "d9" with
  // length 0x22. Core entries are u32 and keep their order.
  const Case statuses[] = {
      {by_search, by_search},
      {one("optimal_by_deterministic_search", "91" "0c"), by_search},
      {"81" "01" "81" "00" "0c", by_search},
      {one("infeasible", one("core", "90")), infeasible_empty},
      {one("infeasible", one("core", "93" "00" "cd012c" "02")), one("infeasible", one("core", "93" "00" "cd012c" "02"))},
      {one("feasible_with_gap", one("gap", s("-5"))), one("feasible_with_gap", one("gap", s("-5")))},
      {one("infeasible_by_deterministic_search", "91" "00"),
       "81d922" + ov::test::compact_hex("infeasible_by_deterministic_search") + one("nodes_expanded", "00")},
      {s("budget_exhausted"), s("budget_exhausted")},
      {one("budget_exhausted", "80"), s("budget_exhausted")},
      {one("optimal", "c0"), s("optimal")},
      {s("infeasible"), "error: invalid type: unit variant, expected struct variant"},
      {one("optimal", "05"), "error: invalid type: integer `5`, expected unit"},
      {"82" + s("optimal") + "c0" + s("budget_exhausted") + "c0", "error: invalid value: map, expected map with a single key"},
      {"81" "06" "c0", "error: invalid value: integer `6`, expected variant index 0 <= i < 6"},
      {one("infeasible", "90"), "error: invalid length 0, expected struct variant SolveStatus::Infeasible with 1 element"},
      {one("infeasible", "92" "90" "90"), "error: invalid length 2, expected 1 element in sequence"},
      {one("feasible_with_gap", "90"), "error: invalid length 0, expected struct variant SolveStatus::FeasibleWithGap with 1 element"},
      {one("optimal_by_deterministic_search", "82" + s("nodes_expanded") + "01" + s("gap") + s("1")),
       "error: unknown field `gap`, expected `nodes_expanded`"},
      {one("feasible_with_gap", "80"), "error: missing field `gap`"},
      {one("feasible_with_gap", one("gap", s("01"))), "error: not a canonical decimal i128: 01"},
      {one("feasible_with_gap", one("gap", "05")), "error: invalid type: integer `5`, expected a string"},
      {one("infeasible", one("core", "c0")), "error: invalid type: unit value, expected a sequence"},
      {one("infeasible", one("core", "91" "ff")), "error: invalid value: integer `-1`, expected u32"},
      {one("Optimal", "c0"),
       "error: unknown variant `Optimal`, expected one of `optimal`, `optimal_by_deterministic_search`, `feasible_with_gap`, "
       "`infeasible`, `infeasible_by_deterministic_search`, `budget_exhausted`"},
  };
  // Runs the status table against t_solve_status.
  check(solver::t_solve_status, statuses);

  // The name is 23 bytes, so its fixstr header is "b7".
  const std::string algorithm = "b7" + ov::test::compact_hex("depth_first_dual_ascent");
  // The algorithm has one unit variant. It may be a bare string, a single-key map holding nil or
  // an empty map, or index 0 given as a bare integer or as a map key. A 64-bit zero is taken but a
  // 16-bit one is not, and byte arrays and other spellings of the name are refused.
  const Case algorithms[] = {
      {s("depth_first_dual_ascent"), algorithm},
      {one("depth_first_dual_ascent", "c0"), algorithm},
      {one("depth_first_dual_ascent", "80"), algorithm},
      {"81" "00" "c0", algorithm},
      {one("depth_first_dual_ascent", "00"), "error: invalid type: integer `0`, expected unit"},
      {"81" "01" "c0", "error: invalid value: integer `1`, expected variant index 0 <= i < 1"},
      {"00", algorithm},  // a bare index names the algorithm too
      {"cf0000000000000000", algorithm},
      {"01", "error: invalid value: integer `1`, expected variant index 0 <= i < 1"},
      {"cd0000", "error: invalid type: integer `0`, expected string or map"},  // an index only in the 8- or 64-bit form
      {"c4" "17" + ov::test::compact_hex("depth_first_dual_ascent"), "error: invalid type: byte array, expected string or map"},
      {s("DEPTH_FIRST_DUAL_ASCENT"), "error: unknown variant `DEPTH_FIRST_DUAL_ASCENT`, expected `depth_first_dual_ascent`"},
  };
  // Runs the algorithm table against t_solver_algorithm.
  check(solver::t_solver_algorithm, algorithms);
}

}  // namespace
