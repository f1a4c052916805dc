// Candidates of an assembly decision: candidate facts with their premise
// references, the weighted levels of an objective order, and the record of
// where the candidates came from.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/assembly/assembly.hpp"

namespace {

namespace as = ov::protocol::assembly;
using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::repeat;
using ov::test::s;

// The array header of `n` elements in its smallest form.
std::string array_of(int n, const std::string& item) {
  // The header goes in as hex text: a count below 16 is one nibble after "9", so n = 5 gives "95"
  // and n = 0 gives "90", the empty array that many cases below use.
  const char* digits = "0123456789abcdef";
  std::string head;
  if (n < 16) {
    head = std::string("9") + digits[n];
  } else {
    // Larger counts take "dc" and then four hex digits, high nibble first. For n = 64, shifts 12,
    // 8, 4 and 0 pick 0, 0, 4 and 0, giving "dc0040"; n = 257 gives "dc0101".
    head = "dc";
    for (int shift = 12; shift >= 0; shift -= 4) head += digits[(n >> shift) & 15];
  }
  // The header comes before n copies of the item, so the cap cases can build lists with an exact
  // element count from any encoded element.
  return head + repeat(item, n);
}

// ---- premise references

// A premise about "c" asserting "f", its class given as hex.
std::string premise_hex(const std::string& klass, const std::string& provenance) {
  // The class arrives already encoded. This lets cases give the class as something other than a
  // name, for example a single-key map keyed by the variant index.
  return m({s("subject"), s("c"), s("fact"), s("f"), s("class"), klass, s("provenance"), provenance});
}
// Covers the usual case, where the class is a plain variant name encoded as a string.
std::string premise(const std::string& klass, const std::string& provenance) {
  return premise_hex(s(klass), provenance);
}

// The request provenance has its tag first and then its one field. The ConnectorPack origin below
// is written the same way, and the cases expect this tag-first map as canonical output whatever
// order the input used.
const std::string kRequest = m({s("provenance"), s("request"), s("field"), s("slots")});
// The binding_revision is inserted as raw hex rather than through s(), so the expected output must
// keep exactly those bytes.
const std::string kConnectorPack = m({s("provenance"), s("connector_pack"), s("connector"), s("k"),
                                      s("binding_revision"), "cd0100", s("pack_digest"), s("p"),
                                      s("entry_digest"), s("e")});

// The cases show several spellings of the provenance that all decode to the same value: a map with
// the tag after the fields, map keys given as field indices, or a positional array whose first
// element names the variant. Each of these must come back as the tag-first map.
TEST(PremiseRef, OriginBesideItsFields) {
  // In each case the input comes first. The second element is either the expected canonical
  // re-encoding or an err(...) holding the exact decoder message.
  const Case cases[] = {
      // The connector pack origin: a map of five entries, the tag first.
      {premise("proof", kConnectorPack),
       "84a7" "7375626a656374" "a163" "a4" "66616374" "a166" "a5" "636c617373" "a5" "70726f6f66"
       "aa" "70726f76656e616e6365"
       "85aa" "70726f76656e616e6365" "ae" "636f6e6e6563746f725f7061636b" "a9" "636f6e6e6563746f72" "a16b"
       "b0" "62696e64696e675f7265766973696f6e" "cd0100" "ab" "7061636b5f646967657374" "a170"
       "ac" "656e7472795f646967657374" "a165"},
      {a({s("c"), s("f"), s("proof"), a({s("connector_pack"), s("k"), "cd0100", s("p"), s("e")})}),
       premise("proof", kConnectorPack)},
      // The tag may come after the fields.
      {premise("claim", m({s("field"), s("slots"), s("provenance"), s("request")})), premise("claim", kRequest)},
      {premise("claim", m({"00", s("slots"), s("provenance"), "06"})), premise("claim", kRequest)},
      {premise("claim", a({s("observation"), s("ev")})),
       premise("claim", m({s("provenance"), s("observation"), s("evaluation_id"), s("ev")}))},
      {premise("claim", m({s("provenance"), s("publisher"), s("component_id"), s("c"), s("definition_digest"), s("")})),
       premise("claim", m({s("provenance"), s("publisher"), s("component_id"), s("c"), s("definition_digest"), s("")}))},
      // The class by its index as the key of a single-key map.
      {premise_hex(m({"03", "c0"}), kRequest), premise("proof", kRequest)},
      {m({"03", kRequest, "02", s("definition"), "01", s("f"), "00", s("c")}), premise("definition", kRequest)},
      {premise("Proof", kRequest),
       err("unknown variant `Proof`, expected one of `definition`, `claim`, `observation`, `proof`")},
      {premise_hex(m({"04", "c0"}), kRequest),
       err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {premise("claim", m({s("provenance"), s("request"), s("field"), s("slots"), s("x"), "01"})),
       err("unknown field `x`, expected `field`")},
      {premise("claim", m({s("provenance"), s("capacity_cell"), s("cell_id"), s("c"), s("epoch"), "ff"})),
       err("invalid value: integer `-1`, expected u64")},
      {premise("claim", a({s("observation")})),
       err("invalid length 0, expected struct variant PremiseProvenance::Observation with 1 element")},
      {premise("claim", a({s("connector_pack"), s("k")})),
       err("invalid length 1, expected struct variant PremiseProvenance::ConnectorPack with 4 elements")},
      {premise("claim", a({s("native_ontology")})),
       err("invalid length 0, expected struct variant PremiseProvenance::NativeOntology with 1 element")},
      {premise("claim", m({s("provenance"), s("request"), s("provenance"), s("request"), s("field"), s("f")})),
       err("duplicate field `provenance`")},
      {premise("claim", m({s("field"), s("f")})), err("missing field `provenance`")},
      {premise("claim", "90"), err("missing field `provenance`")},
      {premise("claim", m({s("provenance"), "09"})), err("invalid value: integer `9`, expected variant index 0 <= i < 9")},
      {premise("claim", s("request")),
       err("invalid type: string \"request\", expected internally tagged enum PremiseProvenance")},
      {m({s("subject"), s("c"), s("fact"), s("f"), s("class"), s("claim")}), err("missing field `provenance`")},
      {a({s("c"), s("f"), s("claim")}), err("invalid length 3, expected struct PremiseRef with 4 elements")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {"c0", err("invalid type: unit value, expected struct PremiseRef")},
  };
  // This runs every case against the premise reference codec, so a changed error wording or field
  // order breaks a case here.
  check(as::t_premise_ref, cases);
}

// ---- candidate facts

const std::string kDependency = m({s("component_id"), s("d"), s("kind"), s("tool"), s("definition_digest"), s("x")});
// The facts value is an arbitrary map, and the plain candidate comes back unchanged with it
// inside.
const std::string kOpaque = m({s("facts"), s("opaque")});
// A valid premise that the cap cases repeat up to the 32-element limit.
const std::string kPremise = premise("observation", kRequest);

// A candidate in its canonical form with the given lifecycle, classification
// labels, dependencies and premises (all as hex); the capability lists hold a
// repeated name and nothing.
std::string candidate(const std::string& lifecycle, const std::string& labels, const std::string& deps,
                      const std::string& premises) {
  // The digest "not hex" and the duplicated required capability both come back unchanged, which
  // shows that neither the digest's format nor the list's uniqueness is checked while decoding.
  return m({s("component_id"), s("c"), s("kind"), s("model_profile"), s("entry_revision"), "07",
            s("definition_digest"), s("not hex"), s("lifecycle"), lifecycle, s("classification"), labels,
            s("required_capabilities"), a({s("r"), s("r")}), s("declared_capabilities"), "90", s("requires"), deps,
            s("facts"), kOpaque, s("fact_premises"), premises});
}
// The same eleven values are given positionally in declared order. This array must decode to the
// same value as the candidate map.
std::string sequence(const std::string& lifecycle, const std::string& labels, const std::string& deps,
                     const std::string& premises) {
  return a({s("c"), s("model_profile"), "07", s("not hex"), lifecycle, labels, a({s("r"), s("r")}), "90", deps,
            kOpaque, premises});
}

// This is the list of expected names in unknown-field errors. It follows declaration order, which
// the positional form also relies on.
const std::string kCandidateFields =
    "one of `component_id`, `kind`, `entry_revision`, `definition_digest`, `lifecycle`, `classification`, "
    "`required_capabilities`, `declared_capabilities`, `requires`, `facts`, `fact_premises`";

// Each of the eleven fields is required. Lifecycle accepts a name or a single-key map whose value
// is nil or an empty map, and each list has its own cap.
TEST(CandidateFacts, ElevenRequiredFields) {
  // The baseline candidate: published, no labels, one dependency and one premise. It is reused to
  // build the too-many-keys and negative-revision cases.
  const std::string plain = candidate(s("published"), "90", a({kDependency}), a({kPremise}));
  // The map without one key, in the order given.
  const auto without = [](const std::string& key) {
    std::string body;
    int n = 0;
    // The values are minimal but valid, so dropping any one key produces only the missing-field
    // error for that key.
    const std::string keys[] = {"component_id", "kind", "entry_revision", "definition_digest", "lifecycle",
                                "classification", "required_capabilities", "declared_capabilities", "requires",
                                "facts", "fact_premises"};
    const std::string values[] = {s("c"), s("tool"), "00", s(""), s("retired"), "90", "90", "90", "90", kOpaque, "90"};
    // Keys are emitted in declared order, skipping only the named one. A name that isn't among the
    // eleven skips nothing.
    for (int k = 0; k < 11; ++k) {
      if (keys[k] == key) continue;
      body += s(keys[k]) + values[k];
      ++n;
    }
    // The map header is "8" plus the entry count. Dropping one key leaves 10, giving "8a". An
    // unmatched name would leave 11, giving "8b". The digit table stops at "b" because the count
    // never goes above eleven.
    return "8" + std::string(1, "0123456789ab"[n]) + body;
  };
  // The lifecycle cases show that the index form {1: nil} reads as retired and that {withdrawn:
  // {}} is accepted. A bare integer or a byte string fails before any variant is looked up.
  const Case cases[] = {
      {plain, plain},
      {sequence(s("published"), "90", a({kDependency}), a({kPremise})), plain},
      {candidate(m({"01", "c0"}), "90", "90", "90"), candidate(s("retired"), "90", "90", "90")},
      {candidate(m({s("withdrawn"), "80"}), "90", "90", "90"), candidate(s("withdrawn"), "90", "90", "90")},
      {candidate(m({"02", "c0"}), "90", "90", "90"), candidate(s("withdrawn"), "90", "90", "90")},
      // Neither a bare index nor a bare byte string names the lifecycle.
      {candidate("02", "90", "90", "90"), err("invalid type: integer `2`, expected string or map")},
      {candidate("c407" "72657469726564", "90", "90", "90"), err("invalid type: byte array, expected string or map")},
      {candidate(s("draft"), "90", "90", "90"),
       err("unknown variant `draft`, expected one of `published`, `retired`, `withdrawn`")},
      {candidate(m({"03", "c0"}), "90", "90", "90"),
       err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {candidate(m({s("retired"), "01"}), "90", "90", "90"), err("invalid type: integer `1`, expected unit")},
      {candidate("80", "90", "90", "90"), err("invalid value: map, expected map with a single key")},
      // The caps: 64 labels, 256 dependencies and 32 premises pass; one more is refused.
      {candidate(s("published"), array_of(64, s("l")), "90", "90"),
       candidate(s("published"), array_of(64, s("l")), "90", "90")},
      {candidate(s("published"), array_of(65, "c0"), "90", "90"), err("collection exceeds 64 items")},
      {candidate(s("published"), "90", array_of(256, kDependency), "90"),
       candidate(s("published"), "90", array_of(256, kDependency), "90")},
      {candidate(s("published"), "90", array_of(257, "c0"), "90"), err("collection exceeds 256 items")},
      {candidate(s("published"), "90", "90", array_of(32, kPremise)),
       candidate(s("published"), "90", "90", array_of(32, kPremise))},
      {candidate(s("published"), "90", "90", array_of(33, "c0")), err("collection exceeds 32 items")},
      {candidate(s("published"), "80", "90", "90"),
       err("invalid type: map, expected an array containing at most 64 items")},
      {candidate(s("published"), "90", "80", "90"),
       err("invalid type: map, expected an array containing at most 256 items")},
      {candidate(s("published"), "90", "90", "80"),
       err("invalid type: map, expected an array containing at most 32 items")},
      {candidate(s("published"), "90", "90", a({"c0"})), err("invalid type: unit value, expected struct PremiseRef")},
      {without("fact_premises"), err("missing field `fact_premises`")},
      {without("entry_revision"), err("missing field `entry_revision`")},
      {m({s("kind"), s("tool")}), err("missing field `component_id`")},
      // A key outside the eleven, all eleven present (the map header counts twelve).
      {"8c" + plain.substr(2) + s("x") + "c0",
       err("unknown field `x`, expected " + kCandidateFields)},
      {m({"0b", "c0"}), err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {a({s("c"), s("tool"), "00", s(""), s("retired"), "90", "90", "90", "90", kOpaque}),
       err("invalid length 10, expected struct CandidateFacts with 11 elements")},
      {"80", err("missing field `component_id`")},
      {s("c"), err("invalid type: string \"c\", expected struct CandidateFacts")},
  };
  // This checks the whole table; the signed-revision case is then run on its own below.
  check(as::t_candidate_facts, cases);
  // To make the negative value, the code finds the encoded entry_revision key in plain and
  // overwrites the two hex characters right after it, which hold the one-byte revision "07".
  // Writing "ff" there makes the decoder read -1, and it must refuse that as not a u64.
  const std::string entry_revision = s("entry_revision");
  std::string negative = plain;
  negative.replace(negative.find(entry_revision) + entry_revision.size(), 2, "ff");
  // This is a single round trip compared against the error directly, because this input is built
  // by editing text rather than by a helper.
  EXPECT_EQ(ov::test::roundtrip(as::t_candidate_facts, negative), err("invalid value: integer `-1`, expected u64"));
}

// Candidate lists are capped at 64, and the empty list round-trips as "90".
TEST(CandidateFactsList, AtMost64Candidates) {
  // A minimal candidate that is repeated up to the cap.
  const std::string one = candidate(s("published"), "90", "90", "90");
  // The 65 elements are nils, yet the error names the count rather than the nil. This shows the
  // length is checked before any element is decoded; the same holds for the other caps in this
  // file.
  const Case cases[] = {
      {"90", "90"},
      {array_of(64, one), array_of(64, one)},
      {array_of(65, "c0"), err("collection exceeds 64 items")},
  };
  // This checks the list type, which is separate from the single-candidate codec checked above.
  check(as::t_candidate_facts_list, cases);
}

// ---- weighted levels

TEST(WeightedLevel, LevelAndWeight) {
  // A weight of zero is accepted and kept as "00" in the canonical map.
  const std::string cost = m({s("level"), s("declared_cost"), s("weight"), "00"});
  // The positional pair and the {2: nil} index form of the level both decode to this same cost
  // entry. A bare index, an unknown name or a negative weight is refused.
  const Case cases[] = {
      {cost, "82a5" "6c6576656c" "ad" "6465636c617265645f636f7374" "a6" "776569676874" "00"},
      {a({m({"02", "c0"}), "00"}), cost},
      {a({s("declared_cost"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      // The level is a name or a single-key map, never a bare index.
      {a({"02", "00"}), err("invalid type: integer `2`, expected string or map")},
      {a({s("cost"), "00"}),
       err("unknown variant `cost`, expected one of `uncovered`, `components`, `declared_cost`, `declared_p95_latency`")},
      {a({m({"04", "c0"}), "00"}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {a({s("uncovered")}), err("invalid length 1, expected struct WeightedLevel with 2 elements")},
      {m({s("weight"), "01"}), err("missing field `level`")},
  };
  // The single-level checks come first; the list cap is covered separately below.
  check(as::t_weighted_level, cases);
  // The canonical map expected for each of the eight positional pairs in the full list.
  const std::string one = m({s("level"), s("uncovered"), s("weight"), "01"});
  // Level lists are capped at 8. A map in place of the array is refused with the cap written into
  // the message.
  const Case lists[] = {
      {"90", "90"},
      {array_of(8, a({s("uncovered"), "01"})), array_of(8, one)},
      {array_of(9, "c0"), err("collection exceeds 8 items")},
      {"80", err("invalid type: map, expected an array containing at most 8 items")},
  };
  // This checks the list codec, which also turns each positional element into its map form.
  check(as::t_weighted_level_list, lists);
}

// ---- candidate source records

const std::string kDeclaredEmpty = m({s("source"), s("declared"), s("options_digest"), s("")});

TEST(CandidateSourceRecord, DigestsInPlaceOfTheRequestsPlanAndOptions) {
  // The agent-library record has classification_under as nil. The cases show that an input leaving
  // it out comes back with nil filled in, so it is optional while kinds is required.
  const std::string library = m({s("source"), s("agent_library"), s("kinds"), a({s("tool"), s("skill")}),
                                 s("classification_under"), "c0"});
  // The declared source keeps only a digest of its options and the graph source keeps only a
  // digest of its plan. Supplying the full options or plan field is rejected as an unknown field.
  const Case cases[] = {
      {kDeclaredEmpty, "82a6" "736f75726365" "a8" "6465636c61726564" "ae" "6f7074696f6e735f646967657374" "a0"},
      {m({s("options_digest"), s(""), s("source"), s("declared")}), kDeclaredEmpty},
      {m({s("source"), "02", "00", s("")}), kDeclaredEmpty},
      {a({s("agent_library"), a({s("tool"), s("skill")})}), library},
      {m({s("kinds"), a({s("tool"), s("skill")}), s("source"), s("agent_library")}), library},
      {a({s("agent_library"), "90", s("urn:c")}),
       m({s("source"), s("agent_library"), s("kinds"), "90", s("classification_under"), s("urn:c")})},
      {a({s("graph"), s("zz")}), m({s("source"), s("graph"), s("plan_digest"), s("zz")})},
      {m({s("source"), s("agent_library"), s("scope"), "80"}),
       err("unknown field `scope`, expected `kinds` or `classification_under`")},
      {m({s("source"), s("graph"), s("plan_digest"), s("d"), s("plan"), "80"}),
       err("unknown field `plan`, expected `plan_digest`")},
      {m({s("source"), s("declared"), s("options"), "90"}), err("unknown field `options`, expected `options_digest`")},
      {m({s("source"), s("agent_library"), s("kinds"), array_of(16, s("tool"))}),
       m({s("source"), s("agent_library"), s("kinds"), array_of(16, s("tool")), s("classification_under"), "c0"})},
      {m({s("source"), s("agent_library"), s("kinds"), array_of(17, "c0")}), err("collection exceeds 16 items")},
      {m({s("source"), s("agent_library"), s("kinds"), "80"}),
       err("invalid type: map, expected an array containing at most 16 items")},
      {m({s("source"), s("agent_library")}), err("missing field `kinds`")},
      {m({s("source"), s("agent_library"), "02", "c0"}),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("source"), s("graph"), "01", "c0"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {a({s("agent_library")}),
       err("invalid length 0, expected struct variant CandidateSourceRecord::AgentLibrary with 2 elements")},
      {a({s("agent_library"), "90", "c0", "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {a({s("graph")}), err("invalid length 0, expected struct variant CandidateSourceRecord::Graph with 1 element")},
      {a({s("declared")}),
       err("invalid length 0, expected struct variant CandidateSourceRecord::Declared with 1 element")},
      {a({s("graph"), s("d"), s("e")}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("source"), s("graph"), s("source"), s("graph"), s("plan_digest"), s("d")}), err("duplicate field `source`")},
      {m({s("plan_digest"), s("d")}), err("missing field `source`")},
      {"90", err("missing field `source`")},
      {m({s("source"), s("library")}), err("unknown variant `library`, expected one of `agent_library`, `graph`, `declared`")},
      {m({s("source"), "03"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {m({s("source"), "c0"}), err("invalid type: unit value, expected variant identifier")},
      {s("graph"), err("invalid type: string \"graph\", expected internally tagged enum CandidateSourceRecord")},
  };
  // Every case is checked against the source record codec, including the arity errors for each
  // variant's positional form.
  check(as::t_candidate_source_record, cases);
}

}  // namespace
