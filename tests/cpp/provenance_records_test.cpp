// Derivation edges with their sources and premise classes, the capped chains
// and coverage-derivation lists, and version origins: read from hex
// MessagePack and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/provenance/provenance.hpp"

namespace {

using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::repeat;
using ov::test::roundtrip;
using ov::test::s;
namespace prov = ov::protocol::provenance;

// The two edge sources, byte for byte: the tag first, then the one field.
const std::string kNative = "81a4" "65646765" "af" + compact_hex("native_ontology");
// kByComponent is a two-entry map (0x82). Its key strings use MessagePack fixstr headers, whose
// low five bits give the length: 0xb8 announces the 24 bytes of the tag value and 0xac the 12
// bytes of the field name. The field value is a one-byte string. Every input that names the
// component-classification variant must encode back to exactly these bytes.
const std::string kByComponent = "82a4" "65646765" "b8" + compact_hex("component_classification") + "ac" +
                                 compact_hex("component_id") + "a1" "63";

// Each case pairs a hex input with either the canonical hex it must come back as or the error text
// it must produce. The fieldless native variant ignores every other map entry, even `component_id`
// and keys that are integers or nil. The component variant rejects any key other than
// `component_id`.
TEST(ProvenanceEdgeSource, TagInsideTheMap) {
  // Tag indexes are 0 for native and 1 for component. In the map form a fixint 1 is accepted, but
  // the same 1 written as uint16 (cd0001) is refused as not a variant identifier. In the array
  // form a uint64 1 (cf…01) still selects the component variant. Bytes that are not valid UTF-8
  // appear in the error with a replacement character.
  const Case cases[] = {
      {"81" + s("edge") + s("native_ontology"), kNative},
      {"82" + s("edge") + s("native_ontology") + s("weight") + "01", kNative},  // other entries are dropped
      {"83" + s("note") + "c0" + s("edge") + "00" + s("component_id") + s("c"), kNative},
      {"82" + s("edge") + s("native_ontology") + "ff" "c0", kNative},            // whatever their keys
      {"91" + s("native_ontology"), kNative},
      {"81" "c4" "04" "65646765" "c4" "0f" + compact_hex("native_ontology"), kNative},
      {"81" + s("edge") + "c4" "02" "ff61", "error: unknown variant `\xEF\xBF\xBD" "a`, expected `native_ontology` or `component_classification`"},
      {"82" + s("edge") + s("component_classification") + s("component_id") + s("c"), kByComponent},
      {"82" + s("component_id") + s("c") + s("edge") + s("component_classification"), kByComponent},
      {"82" + s("edge") + "01" "00" + s("c"), kByComponent},                      // tag and key by index
      {"92" + s("component_classification") + s("c"), kByComponent},
      {"92" "cf0000000000000001" + s("c"), kByComponent},
      // the tag
      {"90", "error: missing field `edge`"},
      {"80", "error: missing field `edge`"},
      {"81" + s("component_id") + s("c"), "error: missing field `edge`"},
      {"82" + s("edge") + s("native_ontology") + s("edge") + s("native_ontology"), "error: duplicate field `edge`"},
      {s("native_ontology"), "error: invalid type: string \"native_ontology\", expected internally tagged enum EdgeSource"},
      {"c0", "error: invalid type: unit value, expected internally tagged enum EdgeSource"},
      {"81" + s("edge") + s("Native_ontology"),
       "error: unknown variant `Native_ontology`, expected `native_ontology` or `component_classification`"},
      {"81" + s("edge") + "02", "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {"81" + s("edge") + "cd0001", "error: invalid type: integer `1`, expected variant identifier"},
      {"81" + s("edge") + "c3", "error: invalid type: boolean `true`, expected variant identifier"},
      // the variant without fields
      {"92" + s("native_ontology") + "01", "error: invalid length 1, expected 0 elements in sequence"},
      // the variant with `component_id`
      {"81" + s("edge") + s("component_classification"), "error: missing field `component_id`"},
      {"82" + s("edge") + s("component_classification") + s("weight") + "01",
       "error: unknown field `weight`, expected `component_id`"},
      {"83" + s("edge") + s("component_classification") + s("component_id") + s("c") + s("note") + "01",
       "error: unknown field `note`, expected `component_id`"},
      {"83" + s("edge") + s("component_classification") + s("component_id") + s("c") + s("component_id") + s("d"),
       "error: duplicate field `component_id`"},
      {"82" + s("edge") + s("component_classification") + "01" + s("c"),
       "error: invalid value: integer `1`, expected field index 0 <= i < 1"},
      {"82" + s("edge") + s("component_classification") + "ff" + s("c"),
       "error: invalid type: integer `-1`, expected field identifier"},
      {"91" + s("component_classification"),
       "error: invalid length 0, expected struct variant EdgeSource::ComponentClassification with 1 element"},
      {"93" + s("component_classification") + s("c") + s("d"), "error: invalid length 2, expected 1 element in sequence"},
      {"82" + s("edge") + s("component_classification") + s("component_id") + "c0",
       "error: invalid type: unit value, expected a string"},
      {"82" + s("edge") + s("component_classification") + s("component_id") + "c4" "01" "ff",
       "error: invalid value: byte array, expected a string"},
  };
  // The table is run against prov::t_edge_source. Each later test repeats this pattern with its
  // own entry.
  check(prov::t_edge_source, cases);
}

// An edge from "a" to "b" from the native ontology, of class `class_name`.
std::string edge(const std::string& class_name = "claim", const std::string& source = kNative) {
  // Builds the canonical four-entry map with the keys in declaration order: narrower, broader,
  // source, class. The source is spliced in as already-encoded bytes, so callers pass kNative or
  // kByComponent rather than a name. With the defaults this is the edge that every canonical
  // expectation below compares against.
  return "84" + s("narrower") + s("a") + s("broader") + s("b") + s("source") + source + s("class") + s(class_name);
}

// Fields are accepted by name or by index, in any order, or as a four-element array. Every
// accepted input expects the named map in declaration order. For example, keys 03, 02, 01 and 00
// stand for class, source, broader and narrower, so the reversed map in the third case still
// equals canonical.
TEST(ProvenanceDerivationEdge, FieldsAndPremiseClass) {
  // Defaults give class claim and the native source.
  const std::string canonical = edge();
  // Builds the array form with fixed narrower "a" and broader "b" and a native source written as
  // the one-element array 91. Only the premise class varies, and cls must already be encoded.
  const auto with_class = [](const std::string& cls) {
    return "94" + s("a") + s("b") + "91" + s("native_ontology") + cls;
  };
  // A premise class is either a bare name or a one-entry map. The map's key may be the name, its
  // index or its bytes, and its value must be nil or an empty map. Indexes follow the order
  // definition, claim, observation, proof, so 81 03 c0 decodes to proof and index 4 is out of
  // range. An empty map, a bare byte array or a bare integer is refused.
  const Case cases[] = {
      {canonical, canonical},
      {with_class(s("claim")), canonical},  // the sequence form is written back as a map
      {"84" "03" + s("claim") + "02" + kNative + "01" + s("b") + "00" + s("a"), canonical},
      {"94" + s("a") + s("b") + "92" + s("component_classification") + s("c") + s("proof"), edge("proof", kByComponent)},
      {"94" "c4" "01" "61" + s("b") + kNative + s("claim"), canonical},  // a text given as bytes holding UTF-8
      // the premise class
      {with_class("81" + s("claim") + "c0"), canonical},
      {with_class("81" + s("claim") + "80"), canonical},
      {with_class("81" "01" "c0"), canonical},
      {with_class("81" "c4" "05" + compact_hex("claim") + "c0"), canonical},
      {with_class("81" "03" "c0"), edge("proof")},
      {with_class(s("definition")), edge("definition")},
      {with_class(s("observation")), edge("observation")},
      {with_class(s("fact")), "error: unknown variant `fact`, expected one of `definition`, `claim`, `observation`, `proof`"},
      {with_class("81" "04" "c0"), "error: invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {with_class("81" + s("claim") + "01"), "error: invalid type: integer `1`, expected unit"},
      {with_class("80"), "error: invalid value: map, expected map with a single key"},
      {with_class("c4" "05" + compact_hex("claim")), "error: invalid type: byte array, expected string or map"},
      {with_class("03"), "error: invalid type: integer `3`, expected string or map"},
      // the record
      {"85" + canonical.substr(2) + s("weight") + "01",
       "error: unknown field `weight`, expected one of `narrower`, `broader`, `source`, `class`"},
      {"81" "04" "c0", "error: invalid value: integer `4`, expected field index 0 <= i < 4"},
      {"81" "c4" "02" "ff61" "c0", "error: unknown field `\xEF\xBF\xBD" "a`, expected one of `narrower`, `broader`, `source`, `class`"},
      {"81" "cd0000" "c0", "error: invalid type: integer `0`, expected field identifier"},
      {"82" + s("narrower") + s("a") + s("narrower") + s("a"), "error: duplicate field `narrower`"},
      {"83" + s("narrower") + s("a") + s("broader") + s("b") + s("source") + kNative, "error: missing field `class`"},
      {"93" + s("a") + s("b") + kNative, "error: invalid length 3, expected struct DerivationEdge with 4 elements"},
      {"95" + s("a") + s("b") + kNative + s("claim") + "c0", "error: invalid length 5, expected 4 elements in sequence"},
      {s("x"), "error: invalid type: string \"x\", expected struct DerivationEdge"},
      {"94" "c0" + s("b") + kNative + s("claim"), "error: invalid type: unit value, expected a string"},
      {"94" + s("a") + s("b") + s("native_ontology") + s("claim"),
       "error: invalid type: string \"native_ontology\", expected internally tagged enum EdgeSource"},
  };
  // The last case shows that a bare string source is refused inside an edge as well. The nested
  // edge-source error comes through unchanged.
  check(prov::t_derivation_edge, cases);
}

// A chain is an array of edges, capped at 16 and written back in the order given.
TEST(ProvenanceDerivationChain, AtMostSixteenEdges) {
  // fixarray holds at most 15 items, so 16 is the first count that needs the array16 header 0xdc.
  // Its two-byte big-endian count makes dc0010 mean 16 and dc0011 mean 17.
  const std::string sixteen = "dc0010" + repeat(edge(), 16);
  // The case with 17 nils fails with the count error, not a nil-type error. This shows the
  // announced count is checked before any element is decoded.
  const Case cases[] = {
      {"90", "90"},
      {"92" + edge("proof") + edge("definition"), "92" + edge("proof") + edge("definition")},  // order kept
      {sixteen, sixteen},
      {"dc0011" + repeat(edge(), 17), "error: collection exceeds 16 items"},
      {"dc0011" + repeat("c0", 17), "error: collection exceeds 16 items"},  // refused before any edge is read
      {"c0", "error: invalid type: unit value, expected an array containing at most 16 items"},
      {"80", "error: invalid type: map, expected an array containing at most 16 items"},
      {"92" + edge() + "c0", "error: invalid type: unit value, expected struct DerivationEdge"},
  };
  // Errors from a bad edge inside the array pass through unchanged.
  check(prov::t_derivation_chain, cases);
}

// `covered_by` is optional. A nil value and a missing map entry both decode to none, and both are
// written back as an explicit nil entry. `required` and `chain` must be present. Keys may be given
// by index 0..2 in any order.
TEST(ProvenanceCoverageDerivation, RecordAndList) {
  // The canonical record with no cover: `covered_by` is nil and the chain is the empty array 90.
  const std::string uncovered = "83" + s("required") + s("x") + s("covered_by") + "c0" + s("chain") + "90";
  // The canonical record with a cover: `covered_by` is "y" and the chain holds one default edge.
  const std::string covered = "83" + s("required") + s("x") + s("covered_by") + s("y") + s("chain") + "91" + edge();
  // In the array form all three positions are needed, because the trailing `chain` is required
  // even when `covered_by` is nil. Any element count other than 3 is refused.
  const Case records[] = {
      {"82" + s("required") + s("x") + s("chain") + "90", uncovered},
      {"93" + s("x") + "c0" "90", uncovered},
      {"83" + s("chain") + "90" + s("covered_by") + "c0" + s("required") + s("x"), uncovered},
      {"93" + s("x") + s("y") + "91" + edge(), covered},
      {"83" "02" "91" + edge() + "01" + s("y") + "00" + s("x"), covered},
      // a sequence may stop after `required` only if `chain` follows: `covered_by` is not the last field
      {"92" + s("x") + "c0", "error: invalid length 2, expected struct CoverageDerivation with 3 elements"},
      {"91" + s("x"), "error: invalid length 2, expected struct CoverageDerivation with 3 elements"},
      {"90", "error: invalid length 0, expected struct CoverageDerivation with 3 elements"},
      {"94" + s("x") + "c0" "90" "c0", "error: invalid length 4, expected 3 elements in sequence"},
      {"81" + s("required") + s("x"), "error: missing field `chain`"},
      {"81" + s("chain") + "90", "error: missing field `required`"},
      {"83" + s("required") + s("x") + s("covered_by") + "c0" + s("covered_by") + "c0", "error: duplicate field `covered_by`"},
      {"81" "03" "90", "error: invalid value: integer `3`, expected field index 0 <= i < 3"},
      {"81" + s("note") + "90", "error: unknown field `note`, expected one of `required`, `covered_by`, `chain`"},
      {"93" + s("x") + "05" "90", "error: invalid type: integer `5`, expected a string"},
      {"93" + s("x") + "c0" "dc0011" + repeat(edge(), 17), "error: collection exceeds 16 items"},
      {"93" + s("x") + "c0" "c0", "error: invalid type: unit value, expected an array containing at most 16 items"},
      {s("x"), "error: invalid type: string \"x\", expected struct CoverageDerivation"},
  };
  // The chain's cap of 16 still applies when the chain is nested in a record, as the dc0011 case
  // shows.
  check(prov::t_coverage_derivation, records);

  // dc0020 announces 32 items, the list's cap and twice the chain's. dc0021 is the first count
  // over it.
  const std::string thirty_two = "dc0020" + repeat(uncovered, 32);
  // An oversized count is refused before its nil items are read. Errors deep inside a nested
  // record reach the list unchanged, as the last case shows with an edge whose class `fact` is not
  // a known premise class.
  const Case lists[] = {
      {"90", "90"},
      {"92" + covered + uncovered, "92" + covered + uncovered},
      {thirty_two, thirty_two},
      {"dc0021" + repeat(uncovered, 33), "error: collection exceeds 32 items"},
      {"dc0021" + repeat("c0", 33), "error: collection exceeds 32 items"},
      {"c0", "error: invalid type: unit value, expected an array containing at most 32 items"},
      {"91" "93" + s("x") + "c0" "91" + edge("fact"),
       "error: unknown variant `fact`, expected one of `definition`, `claim`, `observation`, `proof`"},
  };
  // Runs the list table against its own entry, separate from the single-record table above.
  check(prov::t_coverage_derivation_list, lists);
}

// The `origin` tag, given by name or by index 0..1, selects one of two variants. base has no
// fields and drops stray entries. trained carries exactly one `training_run_id`, which is checked
// as an opaque id.
TEST(ProvenanceVersionOrigin, BaseOrTrained) {
  // The canonical bytes that every accepted base input must reproduce.
  const std::string base = "81a6" "6f726967696e" "a4" "62617365";
  // Builds the canonical trained map with the tag before the id. run must already be a valid id.
  const auto trained = [](const std::string& run) {
    return "82" + s("origin") + s("trained") + s("training_run_id") + s(run);
  };
  // Every character here is accepted, covering both ends of each letter and digit range and each
  // listed punctuation mark. Space, + and non-ASCII bytes are refused.
  const std::string alphabet = "AZaz09#-./:@_";
  // 1024 bytes is the upper bound, so appending one more character crosses it.
  const std::string longest = repeat("a", 1024);
  // This is the shared tail of the type errors for the id. A byte array, an integer or nil is
  // refused as the wrong type before length or alphabet are checked.
  const std::string id_expectation = "expected a canonical opaque id containing at most 1024 bytes";
  // Length is checked before the alphabet. 1025 bytes ending in a space reports the length error
  // rather than the alphabet one, and an empty id fails the lower bound of 1. The id must be a
  // string; its bytes form is refused even though the tag accepts bytes.
  const Case cases[] = {
      {"81" + s("origin") + s("base"), base},
      {"82" + s("origin") + s("base") + s("training_run_id") + s("r"), base},  // stray fields are dropped
      {"82" + s("training_run_id") + "05" + s("origin") + "00", base},
      {"91" + s("base"), base},
      {"82" + s("origin") + s("trained") + s("training_run_id") + s("run-1"), trained("run-1")},
      {"82" + s("training_run_id") + s("run-1") + s("origin") + "01", trained("run-1")},
      {"82" "c4" "06" + compact_hex("origin") + s("trained") + "00" + s("run-1"), trained("run-1")},
      {"92" + s("trained") + s("run-1"), trained("run-1")},
      {"92" + s("trained") + s(alphabet), trained(alphabet)},
      {"92" + s("trained") + s(longest), trained(longest)},
      // the tag
      {"80", "error: missing field `origin`"},
      {"90", "error: missing field `origin`"},
      {"82" + s("origin") + s("base") + s("origin") + s("base"), "error: duplicate field `origin`"},
      {s("base"), "error: invalid type: string \"base\", expected internally tagged enum VersionOrigin"},
      {"81" + s("origin") + s("Base"), "error: unknown variant `Base`, expected `base` or `trained`"},
      {"81" + s("origin") + "02", "error: invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {"92" + s("base") + "01", "error: invalid length 1, expected 0 elements in sequence"},
      // the trained variant's field
      {"81" + s("origin") + s("trained"), "error: missing field `training_run_id`"},
      {"83" + s("origin") + s("trained") + s("training_run_id") + s("r") + s("x") + "01",
       "error: unknown field `x`, expected `training_run_id`"},
      {"82" + s("origin") + s("trained") + "01" + s("r"), "error: invalid value: integer `1`, expected field index 0 <= i < 1"},
      {"91" + s("trained"), "error: invalid length 0, expected struct variant VersionOrigin::Trained with 1 element"},
      {"93" + s("trained") + s("a") + s("b"), "error: invalid length 2, expected 1 element in sequence"},
      // the training run id
      {"92" + s("trained") + s(longest + "a"), "error: opaque id must contain 1..=1024 bytes"},
      {"92" + s("trained") + s(longest + " "), "error: opaque id must contain 1..=1024 bytes"},  // length first
      {"92" + s("trained") + s(""), "error: opaque id must contain 1..=1024 bytes"},
      {"92" + s("trained") + s("run 1"), "error: opaque id must use the canonical ASCII identifier alphabet"},
      {"92" + s("trained") + s("r\xc3\xa9"), "error: opaque id must use the canonical ASCII identifier alphabet"},
      {"92" + s("trained") + s("a+b"), "error: opaque id must use the canonical ASCII identifier alphabet"},
      {"92" + s("trained") + "c4" "01" "72", "error: invalid type: byte array, " + id_expectation},
      {"92" + s("trained") + "05", "error: invalid type: integer `5`, " + id_expectation},
      {"92" + s("trained") + "c0", "error: invalid type: unit value, " + id_expectation},
  };
  // Runs the table against prov::t_version_origin.
  check(prov::t_version_origin, cases);
}

}  // namespace
