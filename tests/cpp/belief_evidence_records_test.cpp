// The belief and evidence vocabulary that other records embed: premise
// references with their class and origin, evidence, lineage and returned
// evidence, trace fidelity, belief points and slices, coverage derivations,
// claim provenance and the claims of analysis snapshots. Read from hex
// MessagePack and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/assembly/assembly.hpp"
#include "protocol/change/change.hpp"
#include "protocol/component/component.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/provenance/provenance.hpp"
#include "protocol/retrieval/retrieval.hpp"
#include "protocol/work/work.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::err;
using ov::test::m;
using ov::test::repeat;
using ov::test::s;
namespace codec = ov::codec;
namespace prov = ov::protocol::provenance;

// An array of `n` copies of `x` in its smallest header.
std::string list(int n, const std::string& x) {
  // Counts up to 15 fit a one-byte array header, so list(16, …) and list(2048, …) start with the
  // three-byte 16-bit array header instead. The tests use this to build inputs exactly at, and one
  // past, each collection cap. The count header is turned to hex and followed by n verbatim copies
  // of x, so x must already be hex MessagePack.
  return compact_hex(ov::codec::testing::A(static_cast<std::size_t>(n))) + repeat(x, n);
}

// ---- premise references

const std::string kPolicy = m({s("provenance"), s("policy"), s("policy_digest"), s("pd")});
// The canonical premise reference is a map whose keys follow declaration order: subject, fact,
// class, provenance. The class is a plain string and the provenance is written tag first. Every
// accepted form in FormsOfOnePremise must come back as exactly these bytes.
const std::string kPremise = m({s("subject"), s("s"), s("fact"), s("f"), s("class"), s("claim"), s("provenance"), kPolicy});
// Reused in the unknown-field error text, which names the four fields in declaration order.
const std::string kPremiseNames = "one of `subject`, `fact`, `class`, `provenance`";

// One premise written many ways must decode to the same value and re-encode to kPremise. The
// refusals pin the exact error for each malformed shape.
TEST(BeliefPremiseRef, FormsOfOnePremise) {
  // Keys may be names, byte strings or field indexes. An index is accepted as a positive fixint, a
  // uint8 or a uint64, so cf…03 selects provenance and cc00 selects subject. The same value 0
  // written as uint16 (cd0000) or int8 (d000) is refused as a field identifier. A sequence needs
  // exactly four elements: three gives the struct-length error, five the sequence-length one. The
  // class may be a name or a one-entry map whose payload is nil or an empty map. Empty texts come
  // back as the empty string a0.
  const Case cases[] = {
      {kPremise, kPremise},
      // the sequence form, its provenance a sequence too
      {a({s("s"), s("f"), s("claim"), a({s("policy"), s("pd")})}), kPremise},
      // keys by position; the tag given as an index
      {m({"00", s("s"), "01", s("f"), "02", s("claim"), "03", m({s("provenance"), "01", s("policy_digest"), s("pd")})}),
       kPremise},
      {m({"cf0000000000000003", kPolicy, "cc00", s("s"), s("fact"), s("f"), b("class"), s("claim")}), kPremise},
      // the tag after the fields; the class as a one-entry map
      {m({s("subject"), s("s"), s("fact"), s("f"), s("class"), m({s("claim"), "c0"}), s("provenance"),
          m({s("policy_digest"), s("pd"), s("provenance"), s("policy")})}),
       kPremise},
      {m({s("subject"), s("s"), s("fact"), s("f"), s("class"), m({s("claim"), "80"}), s("provenance"), kPolicy}), kPremise},
      // empty texts everywhere
      {a({s(""), s(""), s("proof"), a({s("request"), s("")})}),
       m({s("subject"), "a0", s("fact"), "a0", s("class"), s("proof"), s("provenance"),
          m({s("provenance"), s("request"), s("field"), "a0"})})},
      // refusals of the record
      {m({s("subject"), s("s"), s("fact"), s("f"), s("class"), s("claim"), s("provenance"), kPolicy, s("note"), "01"}),
       err("unknown field `note`, expected " + kPremiseNames)},
      {m({"04", s("s")}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({"cd0000", s("s")}), err("invalid type: integer `0`, expected field identifier")},
      {m({"d000", s("s")}), err("invalid type: integer `0`, expected field identifier")},
      {m({"c0", s("s")}), err("invalid type: unit value, expected field identifier")},
      {m({s("subject"), s("s"), s("subject"), "c0"}), err("duplicate field `subject`")},
      {m({s("provenance"), kPolicy, s("class"), s("claim")}), err("missing field `subject`")},
      {m({s("subject"), s("s"), s("fact"), s("f")}), err("missing field `class`")},
      {a({s("s"), s("f"), s("claim")}), err("invalid length 3, expected struct PremiseRef with 4 elements")},
      {a({s("s"), s("f"), s("claim"), kPolicy, "c0"}), err("invalid length 5, expected 4 elements in sequence")},
      {s("s"), err("invalid type: string \"s\", expected struct PremiseRef")},
      {a({"c0", s("f"), s("claim"), kPolicy}), err("invalid type: unit value, expected a string")},
      {a({s("s"), "c4" "01" "ff", s("claim"), kPolicy}), err("invalid value: byte array, expected a string")},
      // the class
      {a({s("s"), s("f"), m({s("claim"), "01"}), kPolicy}), err("invalid type: integer `1`, expected unit")},
      {a({s("s"), s("f"), b("claim"), kPolicy}), err("invalid type: byte array, expected string or map")},
      {a({s("s"), s("f"), s("Claim"), kPolicy}),
       err("unknown variant `Claim`, expected one of `definition`, `claim`, `observation`, `proof`")},
      {a({s("s"), s("f"), m({"04", "c0"}), kPolicy}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {a({s("s"), s("f"), "80", kPolicy}), err("invalid value: map, expected map with a single key")},
  };
  // Each case pairs a hex input with either the canonical hex expected back or the exact error
  // text, checked against the premise-reference type.
  check(ov::protocol::assembly::t_premise_ref, cases);
}

// Fact classes by name and by index, with every accepted form written back as the plain name
// string.
TEST(BeliefPremiseRef, FactClassByNameAndIndex) {
  // The array order must match the variant indexes 0 to 3, because k serves both as the index fed
  // in and as the position of the expected name.
  const char* names[] = {"definition", "claim", "observation", "proof"};
  // Example with k = 2: the one-byte index form is the fixint 02, and the uint64 form is cf, seven
  // zero bytes, then 02. Both decode to observation.
  for (int k = 0; k < 4; ++k) {
    // The four accepted forms are the bare name, a fixint index with nil payload, a uint64 index
    // with empty-map payload, and the name as a byte-string key.
    check(prov::t_fact_class, {
        {s(names[k]), s(names[k])},
        {m({compact_hex(std::string(1, static_cast<char>(k))), "c0"}), s(names[k])},
        {m({"cf" + compact_hex(std::string(7, '\0') + static_cast<char>(k)), "80"}), s(names[k])},
        {m({b(names[k]), "c0"}), s(names[k])},
    });
  }
  // An index that would fit in one byte but arrives as uint16 (cd0001) is refused as a variant
  // identifier. A bare nil is neither a name nor a one-entry map.
  check(prov::t_fact_class, {
      {m({"cd0001", "c0"}), err("invalid type: integer `1`, expected variant identifier")},
      {"c0", err("invalid type: unit value, expected string or map")},
  });
}

// The nine origins, each written with the tag first and its fields in order.
TEST(BeliefPremiseRef, PremiseProvenanceVariants) {
  // The largest uint64, used as epoch to show the field holds the full unsigned 64-bit range
  // without narrowing.
  const std::string max = "cfffffffffffffffff";
  // Variant indexes follow the order in the unknown-variant message, native_ontology 0 through
  // capacity_cell 8, so tag 04 picks claimed_mapping and cf…08 picks capacity_cell. Output puts
  // the tag first, then fields in declaration order, whatever order the input used. Integers
  // shrink to their smallest form: an int64 255 (d3…ff) comes back as ccff, while 300 stays
  // cd012c. In the sequence form, the length reported in errors excludes the tag.
  const Case cases[] = {
      {a({s("native_ontology"), s("o")}), m({s("provenance"), s("native_ontology"), s("ontology_digest"), s("o")})},
      {a({s("publisher"), s("c"), s("d")}),
       m({s("provenance"), s("publisher"), s("component_id"), s("c"), s("definition_digest"), s("d")})},
      {m({s("entry_digest"), s("e"), s("pack_digest"), s("p"), s("binding_revision"), "cd012c", s("connector"), s("x"),
          s("provenance"), s("connector_pack")}),
       m({s("provenance"), s("connector_pack"), s("connector"), s("x"), s("binding_revision"), "cd012c",
          s("pack_digest"), s("p"), s("entry_digest"), s("e")})},
      {a({"04", s("t"), s("p")}),
       m({s("provenance"), s("claimed_mapping"), s("text_digest"), s("t"), s("producer"), s("p")})},
      {a({s("observation"), s("ev")}), m({s("provenance"), s("observation"), s("evaluation_id"), s("ev")})},
      {a({s("schema_source"), s("k"), s("h")}),
       m({s("provenance"), s("schema_source"), s("source_key"), s("k"), s("schema_digest"), s("h")})},
      {a({"cf0000000000000008", s("c"), max}),
       m({s("provenance"), s("capacity_cell"), s("cell_id"), s("c"), s("epoch"), max})},
      {a({b("capacity_cell"), s("c"), "d300000000000000ff"}),
       m({s("provenance"), s("capacity_cell"), s("cell_id"), s("c"), s("epoch"), "ccff"})},
      // refusals
      {m({s("policy_digest"), s("pd")}), err("missing field `provenance`")},
      {"90", err("missing field `provenance`")},
      {m({s("provenance"), s("policy"), s("policy_digest"), s("pd"), b("provenance"), s("policy")}),
       err("duplicate field `provenance`")},
      {m({s("provenance"), s("policy"), s("policy_digest"), s("pd"), s("note"), "01"}),
       err("unknown field `note`, expected `policy_digest`")},
      {m({s("provenance"), s("policy"), "01", s("pd")}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("provenance"), s("publisher"), "02", s("pd")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("provenance"), s("connector_pack"), "04", s("pd")}),
       err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({s("provenance"), s("policy")}), err("missing field `policy_digest`")},
      {m({s("provenance"), s("capacity_cell"), s("cell_id"), s("c"), s("epoch"), "ff"}),
       err("invalid value: integer `-1`, expected u64")},
      {m({s("provenance"), s("capacity_cell"), s("cell_id"), s("c"), s("epoch"), "cb3ff0000000000000"}),
       err("invalid type: floating point `1.0`, expected u64")},
      {a({s("capacity_cell")}), err("invalid length 0, expected struct variant PremiseProvenance::CapacityCell with 2 elements")},
      {a({s("native_ontology")}), err("invalid length 0, expected struct variant PremiseProvenance::NativeOntology with 1 element")},
      {a({s("connector_pack"), s("x"), "01", s("p")}),
       err("invalid length 3, expected struct variant PremiseProvenance::ConnectorPack with 4 elements")},
      {a({s("policy"), s("pd"), s("x")}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("claimed_mapping"), s("t"), s("p"), s("x")}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("provenance"), s("ontology")}),
       err("unknown variant `ontology`, expected one of `native_ontology`, `policy`, `publisher`, `connector_pack`, "
           "`claimed_mapping`, `observation`, `request`, `schema_source`, `capacity_cell`")},
      {m({s("provenance"), "09"}), err("invalid value: integer `9`, expected variant index 0 <= i < 9")},
      {m({s("provenance"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {s("policy"), err("invalid type: string \"policy\", expected internally tagged enum PremiseProvenance")},
  };
  // The provenance enum checked on its own; the same forms appear nested inside premise references
  // above.
  check(ov::protocol::assembly::t_premise_provenance, cases);
}

// ---- evidence, lineage and returned evidence

const std::string kEvidence = m({s("evidence_id"), s("e"), s("operation"), s("upsert"), s("object_id"), s("o"),
                                 s("modality"), s("text"), s("locus_msgpack"), "c40291" "01", s("content_digest"), s("c")});

// Evidence records tolerate extras that returned evidence refuses. Names they do not know, and
// positions past their last field, are skipped together with their values.
TEST(BeliefEvidence, EvidenceRecordsSkipWhatTheyDoNotDeclare) {
  // Swapping kEvidence's 86 map header for 88 or 87 declares the extra pairs appended after its
  // body. The locus is written as a bin (c402 and two bytes) but may arrive as a string or as an
  // array of u8, with each element range-checked so 256 fails. An empty array becomes the empty
  // bin c400. The operation is upsert 0 or delete 1, given by name or as a one-entry map keyed by
  // index.
  const Case cases[] = {
      {kEvidence, kEvidence},
      {a({s("e"), s("upsert"), s("o"), s("text"), "c40291" "01", s("c")}), kEvidence},
      // a key it does not name, or a position past the last field, is dropped with its value
      {"88" + kEvidence.substr(2) + s("note") + m({s("x"), "c3"}) + "09" + s("y"), kEvidence},
      {"87" + kEvidence.substr(2) + "cf0000000000000006" + "c0", kEvidence},
      // the locus as a text or a sequence of bytes; the operation as a one-entry map by index
      {a({s("e"), m({"00", "c0"}), s("o"), s("text"), s("\x91\x01"), s("c")}), kEvidence},
      {a({s("e"), m({s("upsert"), "80"}), s("o"), s("text"), a({"cc91", "01"}), s("c")}), kEvidence},
      {a({s("e"), s("delete"), s("o"), s("text"), "90", s("c")}),
       m({s("evidence_id"), s("e"), s("operation"), s("delete"), s("object_id"), s("o"), s("modality"), s("text"),
          s("locus_msgpack"), "c400", s("content_digest"), s("c")})},
      // refusals
      {a({s("e"), s("upsert"), s("o"), s("text"), "c40291" "01"}),
       err("invalid length 5, expected struct EvidenceRecord with 6 elements")},
      {a({s("e"), s("upsert"), s("o"), s("text"), "c400", s("c"), "c0"}), err("invalid length 7, expected 6 elements in sequence")},
      {a({s("e"), s("upsert"), s("o"), s("text"), a({"cd0100"}), s("c")}), err("invalid value: integer `256`, expected u8")},
      {a({s("e"), s("upsert"), s("o"), s("text"), a({s("x")}), s("c")}), err("invalid type: string \"x\", expected u8")},
      {a({s("e"), s("upsert"), s("o"), s("text"), "01", s("c")}), err("invalid type: integer `1`, expected byte array")},
      {a({s("e"), s("Upsert"), s("o"), s("text"), "c400", s("c")}), err("unknown variant `Upsert`, expected `upsert` or `delete`")},
      {a({s("e"), m({"02", "c0"}), s("o"), s("text"), "c400", s("c")}),
       err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {a({s("e"), "01", s("o"), s("text"), "c400", s("c")}), err("invalid type: integer `1`, expected string or map")},
      {m({s("evidence_id"), s("e"), s("evidence_id"), s("e")}), err("duplicate field `evidence_id`")},
      {m({s("evidence_id"), s("e"), s("operation"), s("upsert"), s("object_id"), s("o"), s("modality"), s("text"),
          s("content_digest"), s("c")}),
       err("missing field `locus_msgpack`")},
      {m({"cd0009", s("x")}), err("invalid type: integer `9`, expected field identifier")},
      {"c0", err("invalid type: unit value, expected struct EvidenceRecord")},
  };
  // Single evidence records against the change protocol's evidence type.
  check(ov::protocol::change::t_evidence_record, cases);
  // The list accepts 17 records under a 16-bit header (dc0011), so it carries no count limit of
  // its own, unlike the capped lists in the trace and coverage tests. A lone record is refused
  // because a sequence is required.
  check(ov::protocol::change::t_evidence_record_list, {
      {"90", "90"},
      {a({kEvidence, kEvidence}), a({kEvidence, kEvidence})},
      {"dc0011" + repeat(kEvidence, 17), "dc0011" + repeat(kEvidence, 17)},  // no cap of its own
      {kEvidence, err("invalid type: map, expected a sequence")},
  });
}

// The canonical lineage record has seven fields. parent_content_digests is an ordered list of
// strings.
const std::string kLineage = m({s("lineage_id"), s("l"), s("operation"), s("delete"), s("object_id"), s("o"),
                                s("source_artifact_digest"), s("a"), s("transform_name"), s("t"),
                                s("transform_version"), s("1"), s("parent_content_digests"), a({s("p"), s("q")})});

// Like evidence records, lineage records drop unknown entries. Position 07 is one past the last
// index 6, and a float-valued extra key placed before the known keys is also ignored.
TEST(BeliefEvidence, LineageRecords) {
  // The same record with no parents. The empty array 90 is kept rather than the field being
  // omitted.
  const std::string no_parents = m({s("lineage_id"), s("l"), s("operation"), s("delete"), s("object_id"), s("o"),
                                    s("source_artifact_digest"), s("a"), s("transform_name"), s("t"),
                                    s("transform_version"), s("1"), s("parent_content_digests"), "90"});
  // The one-entry map 81 01 c0 selects delete by its index 1 with a nil payload. Every field is
  // required: dropping transform_version fails, a six-element sequence fails, and nil does not
  // stand in for the parent list.
  const Case cases[] = {
      {kLineage, kLineage},
      {a({s("l"), s("delete"), s("o"), s("a"), s("t"), s("1"), a({s("p"), s("q")})}), kLineage},
      {a({s("l"), "81" "01" "c0", s("o"), s("a"), s("t"), s("1"), "90"}), no_parents},
      {"88" + kLineage.substr(2) + "07" + s("ignored"), kLineage},
      {"88" + s("score") + "cb3ff0000000000000" + kLineage.substr(2), kLineage},
      {m({s("lineage_id"), s("l"), s("operation"), s("delete"), s("object_id"), s("o"), s("source_artifact_digest"), s("a"),
          s("transform_name"), s("t"), s("parent_content_digests"), "90"}),
       err("missing field `transform_version`")},
      {a({s("l"), s("delete"), s("o"), s("a"), s("t"), s("1")}), err("invalid length 6, expected struct LineageRecord with 7 elements")},
      {a({s("l"), s("delete"), s("o"), s("a"), s("t"), s("1"), "c0"}), err("invalid type: unit value, expected a sequence")},
      {a({s("l"), s("delete"), s("o"), s("a"), s("t"), s("1"), a({"01"})}), err("invalid type: integer `1`, expected a string")},
      {s("l"), err("invalid type: string \"l\", expected struct LineageRecord")},
  };
  // Lineage records against the change protocol's lineage type.
  check(ov::protocol::change::t_lineage_record, cases);
}

// Only evidence_id is required. content_class defaults to nil and is written even then, so every
// accepted form comes back with two entries. Unknown names and out-of-range indexes are refused
// here, unlike in evidence records.
TEST(BeliefEvidence, ReturnedEvidenceRefusesWhatItDoesNotDeclare) {
  // The result when no class is given: the nil c0 is written out explicitly.
  const std::string none = m({s("evidence_id"), s("e"), s("content_class"), "c0"});
  // A class given as text comes back under its name in second place.
  const std::string with_class = m({s("evidence_id"), s("e"), s("content_class"), s("doc")});
  // A one-element sequence is enough because the second element defaults, but an empty sequence or
  // a three-element one fails. An empty class string stays a0 and is not folded into nil. A
  // byte-string key that is not valid UTF-8 (c402 ff65) is still compared as a name, and the error
  // shows U+FFFD in place of the bad byte.
  const Case cases[] = {
      {a({s("e")}), none},  // one element is enough
      {m({s("evidence_id"), s("e")}), none},
      {none, none},
      {a({s("e"), s("doc")}), with_class},
      {m({"01", s("doc"), "00", s("e")}), with_class},
      {m({s("evidence_id"), s("e"), s("content_class"), s("")}), m({s("evidence_id"), s("e"), s("content_class"), "a0"})},
      {"90", err("invalid length 0, expected struct ReturnedEvidence with 2 elements")},
      {a({s("e"), "c0", "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("evidence_id"), s("e"), s("score"), "01"}), err("unknown field `score`, expected `evidence_id` or `content_class`")},
      {m({"c402" "ff65", "01"}), err("unknown field `\xEF\xBF\xBD" "e`, expected `evidence_id` or `content_class`")},
      {m({"02", s("e")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("content_class"), s("doc")}), err("missing field `evidence_id`")},
      {m({s("evidence_id"), s("e"), s("content_class"), "01"}), err("invalid type: integer `1`, expected a string")},
      {"c0", err("invalid type: unit value, expected struct ReturnedEvidence")},
  };
  // Returned evidence against the retrieval protocol's type.
  check(ov::protocol::retrieval::t_returned_evidence, cases);
}

// Evidence classes are indexed proof 0, observation 1, claim 2. This set and order differ from the
// fact classes, so index 00 means proof here but definition there, and definition is not a variant
// at all.
TEST(BeliefEvidence, EvidenceClassOrder) {
  // observation has eleven bytes, so its canonical string header is ab, that is a0 plus 11. A
  // one-entry map payload may be nil or an empty map. A byte string is not accepted as a bare
  // name.
  check(ov::protocol::decision::t_evidence_class, {
      {m({s("observation"), "c0"}), "ab" + compact_hex("observation")},
      {m({"00", "c0"}), s("proof")},
      {m({"02", "80"}), s("claim")},
      {s("definition"), err("unknown variant `definition`, expected one of `proof`, `observation`, `claim`")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {b("proof"), err("invalid type: byte array, expected string or map")},
  });
}

// The keys of a measured fact: its two fields by name or position, nothing else.
TEST(BeliefEvidence, MeasuredFactKeys) {
  // Only refusals are checked. A byte-string key is still matched as a name and fails as unknown.
  // Index 2 is one past the two fields, and a uint16 key is not an identifier. Supplying only
  // value, by index 00, leaves evaluation_run_ref missing.
  check(ov::protocol::component::t_measured_proficiency, {
      {m({s("value"), s("low"), s("score"), "01"}), err("unknown field `score`, expected `value` or `evaluation_run_ref`")},
      {m({b("valeur"), s("low")}), err("unknown field `valeur`, expected `value` or `evaluation_run_ref`")},
      {m({"02", s("low")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({"cd0001", s("low")}), err("invalid type: integer `1`, expected field identifier")},
      {m({"00", s("low")}), err("missing field `evaluation_run_ref`")},
  });
}

// A retrieval candidate writes "calibration" only when it has one: five entries, else four.
TEST(BeliefEvidence, CandidateCalibrationField) {
  // The four always-present entries as raw key-value hex, with the map header added at each use:
  // similarity 0.5, source_reliability 1.0 and freshness 0.0, all as float64.
  const std::string base = s("id") + s("c") + s("similarity") + "cb3fe0000000000000" + s("source_reliability") +
                           "cb3ff0000000000000" + s("freshness") + "cb0000000000000000";
  // The canonical calibration: interval as a two-element array of float64 0.0 and 1.0, level as
  // float64, and evidence_count 300 as uint16.
  const std::string calibration = "83" + s("interval") + "92" "cb0000000000000000" "cb3ff0000000000000" + s("level") +
                                  "cb3fee666666666666" + s("evidence_count") + "cd012c";
  // A nil calibration is dropped to give the four-entry form, so absent and nil cannot be told
  // apart after a round trip. Integer inputs such as 01 and 00 are widened to float64 1.0 and 0.0,
  // in the candidate and in the interval alike. The calibration may arrive as a three-element
  // sequence whose interval is a two-element tuple. A one-element interval or a two-element
  // calibration is refused.
  check(ov::protocol::retrieval::t_retrieval_candidate_wire, {
      {"84" + base, "84" + base},
      {"85" + base + s("calibration") + "c0", "84" + base},
      {a({s("c"), "cb3fe0000000000000", "01", "00"}), "84" + base},
      {"85" + base + s("calibration") + a({a({"00", "01"}), "cb3fee666666666666", "cd012c"}),
       "85" + base + s("calibration") + calibration},
      {"85" + base + s("calibration") + a({a({"00"}), "00", "00"}), err("invalid length 1, expected a tuple of size 2")},
      {"85" + base + s("calibration") + a({a({"00", "00"}), "00"}),
       err("invalid length 2, expected struct CalibrationWire with 3 elements")},
  });
}

// ---- trace fidelity, belief points, belief slices, coverage derivations

TEST(BeliefTraceFidelity, FullAndTruncated) {
  // full_step has no fields, so its canonical form is a one-entry map holding only the tag.
  const std::string full = "81" + s("fidelity") + s("full_step");
  // truncated with one dropped name, written as the tag then dropped.
  const std::string one = "82" + s("fidelity") + s("truncated") + s("dropped") + a({s("a")});
  // The same with two dropped names, order kept.
  const std::string two = "82" + s("fidelity") + s("truncated") + s("dropped") + a({s("a"), s("b")});
  // full_step skips unknown keys, and its tag key may even be a byte string with index 00, while
  // truncated refuses an unknown note. dropped holds at most 16 entries: 16 empty strings pass and
  // come back as a0 each. Seventeen entries fail with the count error even when they are nils, so
  // the count is checked before the element types. In the sequence form the tag is the first
  // element, and full_step takes nothing after it.
  const Case cases[] = {
      {m({s("fidelity"), s("full_step"), s("note"), "01"}), full},
      {m({s("note"), m({}), b("fidelity"), "00"}), full},
      {a({s("full_step")}), full},
      {m({s("dropped"), a({s("a")}), s("fidelity"), "01"}), one},
      {a({s("truncated"), a({s("a"), s("b")})}), two},
      {m({s("fidelity"), "cf0000000000000001", "00", a({s("a")})}), one},
      {m({s("fidelity"), s("truncated"), s("dropped"), "90"}), "82" + s("fidelity") + s("truncated") + s("dropped") + "90"},
      {m({s("fidelity"), s("truncated"), s("dropped"), list(16, s(""))}),
       "82" + s("fidelity") + s("truncated") + s("dropped") + list(16, "a0")},
      // refusals
      {m({s("fidelity"), s("truncated"), s("dropped"), "90", s("note"), "01"}), err("unknown field `note`, expected `dropped`")},
      {m({s("fidelity"), s("truncated")}), err("missing field `dropped`")},
      {a({s("full_step"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {"90", err("missing field `fidelity`")},
      {s("full_step"), err("invalid type: string \"full_step\", expected internally tagged enum TraceFidelity")},
      {m({s("fidelity"), s("partial")}), err("unknown variant `partial`, expected `full_step` or `truncated`")},
      {m({s("fidelity"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("fidelity"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({s("fidelity"), s("full_step"), s("fidelity"), s("full_step")}), err("duplicate field `fidelity`")},
      {m({s("fidelity"), s("truncated"), s("dropped"), list(17, s("x"))}), err("collection exceeds 16 items")},
      {m({s("fidelity"), s("truncated"), s("dropped"), list(17, "c0")}), err("collection exceeds 16 items")},
      {m({s("fidelity"), s("truncated"), s("dropped"), "c0"}),
       err("invalid type: unit value, expected an array containing at most 16 items")},
      {m({s("fidelity"), s("truncated"), s("dropped"), "07"}),
       err("invalid type: integer `7`, expected an array containing at most 16 items")},
      {m({s("fidelity"), s("truncated"), s("dropped"), a({"01"})}), err("invalid type: integer `1`, expected a string")},
      {a({s("truncated")}), err("invalid length 0, expected struct variant TraceFidelity::Truncated with 1 element")},
      {a({s("truncated"), "90", "90"}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("fidelity"), s("truncated"), "01", "90"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
  };
  // Trace fidelity against the decision protocol's tagged enum.
  check(ov::protocol::decision::t_trace_fidelity, cases);
}

// A quantised value at pico scale holding -1 (negative fixint ff). It fills the probability lists
// below.
const std::string kPico = m({s("scale"), s("pico"), s("value"), "ff"});

// probabilities defaults to nil when absent. Nil and an empty list stay distinct, and both
// round-trip as given. The cap is 64 entries: 64 pass and 65 fail. Each entry may arrive as a
// two-element sequence of scale and value and is written as a map. Keys by index may come in any
// order, here 01 before 00.
TEST(BeliefPoints, ProbabilitiesNoneOrAList) {
  // The form with no probabilities: as_of_ms 5 and an explicit nil.
  const std::string none = "82" + s("as_of_ms") + "05" + s("probabilities") + "c0";
  // The form with an empty list, kept as 90 rather than turned into nil.
  const std::string empty = "82" + s("as_of_ms") + "05" + s("probabilities") + "90";
  const Case cases[] = {
      {a({"05"}), none},
      {m({s("as_of_ms"), "05"}), none},
      {m({s("as_of_ms"), "05", s("probabilities"), "c0"}), none},
      {m({s("as_of_ms"), "05", s("probabilities"), "90"}), empty},
      {a({"cf0000000000000005", a({a({s("pico"), "ff"})})}), "82" + s("as_of_ms") + "05" + s("probabilities") + a({kPico})},
      {m({"01", list(64, kPico), "00", "05"}), "82" + s("as_of_ms") + "05" + s("probabilities") + list(64, kPico)},
      {m({s("as_of_ms"), "05", s("probabilities"), list(65, kPico)}), err("collection exceeds 64 items")},
      {m({s("as_of_ms"), "05", s("probabilities"), "80"}), err("invalid type: map, expected an array containing at most 64 items")},
      {m({s("as_of_ms"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      {m({s("as_of_ms"), "05", s("probability"), "90"}), err("unknown field `probability`, expected `as_of_ms` or `probabilities`")},
      {m({s("probabilities"), "90"}), err("missing field `as_of_ms`")},
      {"90", err("invalid length 0, expected struct BeliefPoint with 2 elements")},
      {a({"05", "90", "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({"02", "05"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({"05", a({a({s("pico")})})}), err("invalid length 1, expected struct QuantisedValue with 2 elements")},
      {s("x"), err("invalid type: string \"x\", expected struct BeliefPoint")},
  };
  // Belief points against the decision protocol's type.
  check(ov::protocol::decision::t_belief_point, cases);
}

// values defaults to the empty array rather than to nil as probabilities does, and an explicit nil
// is refused.
TEST(BeliefSlices, ValuesDefaultToEmpty) {
  // The result when values is absent: as_of_ms 1 and the empty array 90.
  const std::string empty = "82" + s("as_of_ms") + "01" + s("values") + "90";
  // Entries are i64. The values -1, 300, the int64 minimum and a uint64 holding the int64 maximum
  // all round-trip byte for byte. The uint64 2^63 (cf80…) overflows i64, and float 1.0 is refused.
  // The cap is 2048: exactly 2048 entries pass and 2049 fail.
  const Case cases[] = {
      {m({s("as_of_ms"), "01"}), empty},
      {a({"01"}), empty},
      {a({"01", a({"ff", "cd012c", "d3" "8000000000000000", "cf7fffffffffffffff"})}),
       "82" + s("as_of_ms") + "01" + s("values") + a({"ff", "cd012c", "d3" "8000000000000000", "cf7fffffffffffffff"})},
      {m({s("as_of_ms"), "01", s("values"), list(2048, "00")}), "82" + s("as_of_ms") + "01" + s("values") + list(2048, "00")},
      {m({s("as_of_ms"), "01", s("values"), list(2049, "00")}), err("collection exceeds 2048 items")},
      {m({s("as_of_ms"), "01", s("values"), "c0"}), err("invalid type: unit value, expected an array containing at most 2048 items")},
      {m({s("as_of_ms"), "01", s("values"), a({"cf8000000000000000"})}),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {m({s("as_of_ms"), "01", s("values"), a({"cb3ff0000000000000"})}), err("invalid type: floating point `1.0`, expected i64")},
      {m({s("values"), "90"}), err("missing field `as_of_ms`")},
      {"90", err("invalid length 0, expected struct BeliefSliceInputs with 2 elements")},
      {m({s("as_of_ms"), "01", s("value"), "90"}), err("unknown field `value`, expected `as_of_ms` or `values`")},
      {"c0", err("invalid type: unit value, expected struct BeliefSliceInputs")},
  };
  // Belief slice inputs against the decision protocol's type.
  check(ov::protocol::decision::t_belief_slice_inputs, cases);
}

// In the map form covered_by defaults to nil, but chain must be present. In the positional form
// all three elements are required.
TEST(BeliefCoverageDerivations, RequiredCoveredByAndChain) {
  // The canonical derivation with nothing covering it: covered_by nil and an empty chain.
  const std::string bare = "83" + s("required") + s("x") + s("covered_by") + "c0" + s("chain") + "90";
  // A chain edge: a record with its own tagged source and a class. It is used here only as a list
  // element.
  const std::string edge = m({s("narrower"), s("a"), s("broader"), s("b"), s("source"),
                              m({s("edge"), s("native_ontology")}), s("class"), s("observation")});
  // Field order in a map input does not matter. chain holds at most 16 edges and must be an array,
  // not nil. Index 03 is one past the three fields, and the unknown key via is refused rather than
  // skipped.
  const Case cases[] = {
      {a({s("x"), "c0", "90"}), bare},
      {m({s("chain"), "90", s("required"), s("x")}), bare},
      {a({s("x"), s("y"), a({edge})}), "83" + s("required") + s("x") + s("covered_by") + s("y") + s("chain") + a({edge})},
      {a({s("x")}), err("invalid length 2, expected struct CoverageDerivation with 3 elements")},
      {a({s("x"), "c0"}), err("invalid length 2, expected struct CoverageDerivation with 3 elements")},
      {"90", err("invalid length 0, expected struct CoverageDerivation with 3 elements")},
      {a({s("x"), "c0", "90", "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {m({s("required"), s("x")}), err("missing field `chain`")},
      {m({s("required"), s("x"), s("chain"), list(17, edge)}), err("collection exceeds 16 items")},
      {m({s("required"), s("x"), s("chain"), "c0"}), err("invalid type: unit value, expected an array containing at most 16 items")},
      {m({s("required"), s("x"), s("chain"), "90", "03", "c0"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("required"), s("x"), s("chain"), "90", s("via"), "c0"}),
       err("unknown field `via`, expected one of `required`, `covered_by`, `chain`")},
  };
  // Single derivations against the provenance protocol's type.
  check(prov::t_coverage_derivation, cases);
  // A list of derivations is capped at 32 entries, twice the per-chain cap: 32 pass, 33 fail, and
  // nil is refused.
  check(prov::t_coverage_derivation_list, {
      {list(32, bare), list(32, bare)},
      {list(33, bare), err("collection exceeds 32 items")},
      {"c0", err("invalid type: unit value, expected an array containing at most 32 items")},
  });
}

// ---- claims

constexpr codec::Type t_claim_provenance{.k = codec::K::Record, .rec = &ov::protocol::work::kClaimProvenance};

// Only producer is required. model_profile and prompt_digest default to nil and are written even
// then. prompt_digest is kept as given without any hex check. A positional model_profile becomes a
// component-dependency map, and a bare string there is refused.
TEST(BeliefClaims, ClaimProvenance) {
  // The canonical claim provenance with only a producer: both optional fields are written as nil.
  const std::string bare = "83" + s("producer") + s("p") + s("model_profile") + "c0" + s("prompt_digest") + "c0";
  // The component dependency that the positional sequence of component id, kind and definition
  // digest expands into.
  const std::string dep = m({s("component_id"), s("c"), s("kind"), s("tool"), s("definition_digest"), s("d")});
  const Case cases[] = {
      {a({s("p")}), bare},
      {m({s("producer"), s("p"), s("model_profile"), "c0"}), bare},
      {a({s("p"), a({s("c"), s("tool"), s("d")}), s("not hex!")}),
       "83" + s("producer") + s("p") + s("model_profile") + dep + s("prompt_digest") + s("not hex!")},
      {m({s("producer"), s("p"), s("producer"), s("q")}), err("duplicate field `producer`")},
      {m({s("prompt_digest"), s("h")}), err("missing field `producer`")},
      {"90", err("invalid length 0, expected struct ClaimProvenance with 3 elements")},
      {a({s("p"), "c0", "c0", "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {m({s("producer"), s("p"), s("model"), "c0"}),
       err("unknown field `model`, expected one of `producer`, `model_profile`, `prompt_digest`")},
      {m({"03", s("p")}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {a({s("p"), s("c")}), err("invalid type: string \"c\", expected struct ComponentDependency")},
      {"c0", err("invalid type: unit value, expected struct ClaimProvenance")},
  };
  // Uses the type built just above from the work protocol's claim provenance record.
  check(t_claim_provenance, cases);
}

// A claim source with only a title. url and record_ref come back as nil, and the snapshot and
// source tests both expect this form.
const std::string kSource = "83" + s("title") + s("Title") + s("url") + "c0" + s("record_ref") + "c0";

// An author is agent or person, given by name, by index in a one-entry map, or by a byte-string
// name key. The payload may only be nil or an empty map: true as the payload fails, and so does an
// empty author map. Sources nest claim sources, whose short positional form holding only a title
// expands to kSource.
TEST(BeliefClaims, SnapshotClaimsAndSources) {
  // The canonical claim by a person with an empty source list.
  const std::string person = "83" + s("text") + s("t") + s("author") + s("person") + s("sources") + "90";
  // The third case gives fields by index in reverse order, with the author as index 1, which is
  // person, and a nil payload.
  const Case cases[] = {
      {m({s("text"), s("t"), s("author"), s("person"), s("sources"), "90"}), person},
      {a({s("t"), s("agent"), a({a({s("Title")})})}), "83" + s("text") + s("t") + s("author") + s("agent") + s("sources") + a({kSource})},
      {m({"02", "90", "01", m({"01", "c0"}), "00", s("t")}), person},
      {a({s("t"), m({s("agent"), "c0"}), "90"}), "83" + s("text") + s("t") + s("author") + s("agent") + s("sources") + "90"},
      {a({s("t"), m({b("person"), "80"}), "90"}), person},
      // refusals
      {m({s("text"), s("t"), s("author"), s("person")}), err("missing field `sources`")},
      {m({s("text"), s("t"), s("author"), s("person"), s("sources"), "c0"}), err("invalid type: unit value, expected a sequence")},
      {a({s("t"), s("agent")}), err("invalid length 2, expected struct SnapshotClaim with 3 elements")},
      {a({s("t"), s("agent"), "90", "90"}), err("invalid length 4, expected 3 elements in sequence")},
      {a({s("t"), s("robot"), "90"}), err("unknown variant `robot`, expected `agent` or `person`")},
      {a({s("t"), "01", "90"}), err("invalid type: integer `1`, expected string or map")},
      {a({s("t"), b("agent"), "90"}), err("invalid type: byte array, expected string or map")},
      {a({s("t"), m({"02", "c0"}), "90"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {a({s("t"), m({s("agent"), "c3"}), "90"}), err("invalid type: boolean `true`, expected unit")},
      {a({s("t"), m({}), "90"}), err("invalid value: map, expected map with a single key")},
      {m({s("text"), s("t"), s("by"), s("agent")}), err("unknown field `by`, expected one of `text`, `author`, `sources`")},
      {a({"c0", s("agent"), "90"}), err("invalid type: unit value, expected a string")},
      {a({s("t"), s("agent"), a({"90"})}), err("invalid length 0, expected struct ClaimSource with 3 elements")},
      {"c0", err("invalid type: unit value, expected struct SnapshotClaim")},
  };
  // Single snapshot claims against the provenance protocol's type.
  check(prov::t_snapshot_claim, cases);
  // A claims list must be a sequence. A single claim map or a nil is refused.
  check(prov::t_snapshot_claims, {
      {"90", "90"},
      {a({person, person}), a({person, person})},
      {m({s("text"), s("t")}), err("invalid type: map, expected a sequence")},
      {"c0", err("invalid type: unit value, expected a sequence")},
  });
}

TEST(BeliefClaims, Sources) {
  // A source with every field set, written in declaration order: title, url, record_ref.
  const std::string full = "83" + s("title") + s("T") + s("url") + s("ftp://x y") + s("record_ref") + s("r");
  const Case cases[] = {
      {m({s("title"), s("Title")}), kSource},
      {a({s("Title"), "c0"}), kSource},
      {a({s("T"), s("ftp://x y"), s("r")}), full},
      {m({s("record_ref"), s("r"), s("url"), s("ftp://x y"), s("title"), s("T")}), full},
      {a({s("T"), s("")}), "83" + s("title") + s("T") + s("url") + "a0" + s("record_ref") + "c0"},
      {m({s("title"), s("T"), s("link"), s("u")}), err("unknown field `link`, expected one of `title`, `url`, `record_ref`")},
      {m({s("url"), s("u")}), err("missing field `title`")},
      {m({s("title"), s("T"), s("title"), s("T")}), err("duplicate field `title`")},
      {m({s("title"), s("T"), "ca3f800000", "c0"}), err("invalid type: floating point `1.0`, expected field identifier")},
      {a({s("T"), "01"}), err("invalid type: integer `1`, expected a string")},
      {s("T"), err("invalid type: string \"T\", expected struct ClaimSource")},
  };
  // Single claim sources against the provenance protocol's type.
  check(prov::t_claim_source, cases);
  // List elements may mix the map form and the short positional form, and each is written back as
  // the full three-entry map.
  check(prov::t_claim_sources, {
      {a({kSource, a({s("Title")})}), a({kSource, kSource})},
      {kSource, err("invalid type: map, expected a sequence")},
  });
}

}  // namespace
