// The memory, explanation, change and freshness operations read and written as a
// typed request operation: canonical bodies of their params, the disclosure
// level, defaults, and the refusals in reading order.
#include <gtest/gtest.h>

#include <string>

#include "protocol/method.hpp"
#include "protocol/provenance/provenance.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;
namespace prov = ov::protocol::provenance;

// The Method type that the three request tests below read every frame with, so each params body is
// checked inside its method and params envelope rather than on its own.
const ov::codec::Type& kMethod = ov::protocol::t_method;

// A frame body naming the operation by its index in a one-entry map.
std::string by_index(const std::string& index_hex, const std::string& params) {
  // Builds the two-entry frame by hand because method_body names the operation by string. Here the
  // method value is a one-entry map from an index to nil, the same shape an enum tag takes
  // elsewhere. For example, by_index("45", p) puts the index 0x45 (69, as the case below notes) in
  // as the map key, and the expected output shows that it resolves to CreateSummaryNode.
  return "82" + s("method") + "81" + index_hex + "c0" + s("params") + params;
}

// Covers the summary-tree and consolidation operations: their canonical bodies, how blobs and
// levels are coerced, and which refusal is reported when an input has several faults.
TEST(ProvenanceRequests, SummariesAndConsolidation) {
  // The canonical params of a CreateSummaryNode with level 0, no children and an empty blob. Three
  // cases expect exactly this body, whatever order or key form their input used, so fields are
  // always written back in declared order with string keys.
  const std::string empty_summary = m({s("level"), "00", s("child_ids"), "90", s("props_msgpack"), "c400"});
  // Each case pairs an input frame with either the canonical frame it must re-encode to or the
  // err() text it must be refused with. Where an input holds several faults, the expected error
  // shows which one the reader meets first: an unknown or duplicate key is refused as soon as it
  // is read, before any missing-field check. Integer keys are accepted in one-byte and eight-byte
  // widths but refused in the two-byte width. A nil or sequence params body is refused because
  // struct variants take only maps.
  const Case cases[] = {
      // The documented bodies.
      {method_body("SummariesAtLevel", m({s("level"), "03"})),
       "82a66d6574686f64b053756d6d617269657341744c6576656ca6706172616d7381a56c6576656c03"},
      {method_body("CreateSummaryNode", m({s("level"), "00", s("child_ids"), "90", s("props_msgpack"), "c400"})),
       method_body("CreateSummaryNode", empty_summary)},
      {by_index("45", m({s("props_msgpack"), "90", s("child_ids"), "90", "00", "d000"})),  // 69, any order
       method_body("CreateSummaryNode", empty_summary)},
      {method_body("SummaryChildren", m({s("node_id"), "a0"})), method_body("SummaryChildren", m({s("node_id"), "a0"}))},
      // A blob is bytes from bin, str or a list of small integers; written as bin.
      {method_body("Consolidate", m({s("episodic_ids"), "92" + s("a") + "c401" "61", s("semantic_props_msgpack"), s("abc")})),
       method_body("Consolidate", m({s("episodic_ids"), "92" + s("a") + s("a"), s("semantic_props_msgpack"), "c403616263"}))},
      {method_body("Consolidate", m({s("episodic_ids"), "90", s("semantic_props_msgpack"), "93010203"})),
       method_body("Consolidate", m({s("episodic_ids"), "90", s("semantic_props_msgpack"), "c403010203"}))},
      {method_body("Consolidate", m({s("episodic_ids"), "90", s("semantic_props_msgpack"), "9201cd0100"})),
       err("invalid value: integer `256`, expected u8")},
      {method_body("Consolidate", m({s("episodic_ids"), "90", s("semantic_props_msgpack"), "c0"})),
       err("invalid type: unit value, expected byte array")},
      // Levels: the u32 range from any integer width, no float.
      {method_body("SummariesAtLevel", m({s("level"), "cf00000000ffffffff"})),
       method_body("SummariesAtLevel", m({s("level"), "ceffffffff"}))},
      {method_body("SummariesAtLevel", m({s("level"), "cf0000000100000000"})),
       err("invalid value: integer `4294967296`, expected u32")},
      {method_body("SummariesAtLevel", m({s("level"), "ff"})), err("invalid value: integer `-1`, expected u32")},
      {method_body("SummariesAtLevel", m({s("level"), "cb3ff0000000000000"})),
       err("invalid type: floating point `1.0`, expected u32")},
      // Keys and the reading order.
      {method_body("SummariesAtLevel", m({"c405" "6c6576656c", "03"})), method_body("SummariesAtLevel", m({s("level"), "03"}))},
      {method_body("SummariesAtLevel", m({"cc00", "03"})), method_body("SummariesAtLevel", m({s("level"), "03"}))},
      {method_body("SummariesAtLevel", m({"cd0000", "03"})), err("invalid type: integer `0`, expected field identifier")},
      {method_body("SummariesAtLevel", m({s("level"), "03", s("level"), "03"})), err("duplicate field `level`")},
      {method_body("SummariesAtLevel", "80"), err("missing field `level`")},
      {method_body("CreateSummaryNode", m({"03", "00"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {method_body("CreateSummaryNode", m({s("Level"), "00"})),
       err("unknown field `Level`, expected one of `level`, `child_ids`, `props_msgpack`")},
      {method_body("CreateSummaryNode", m({s("level"), "00"})), err("missing field `child_ids`")},
      {method_body("CreateSummaryNode", m({s("x"), "c0", s("level"), "c3"})),
       err("unknown field `x`, expected one of `level`, `child_ids`, `props_msgpack`")},
      {method_body("CreateSummaryNode", m({s("level"), "c3", s("x"), "c0"})), err("invalid type: boolean `true`, expected u32")},
      {method_body("CreateSummaryNode", m({s("level"), "00", s("child_ids"), "9101"})),
       err("invalid type: integer `1`, expected a string")},
      {method_body("Consolidate", m({s("more"), "c0"})),
       err("unknown field `more`, expected `episodic_ids` or `semantic_props_msgpack`")},
      {method_body("CreateSummaryNode", "9300" "90" "c400"),
       err("invalid type: sequence, expected struct variant Method::CreateSummaryNode")},
      {method_body("CreateSummaryNode", "c0"), err("invalid type: unit value, expected struct variant Method::CreateSummaryNode")},
  };
  // Every case above is read with the Method type, and its outcome must match the paired
  // expectation exactly.
  check(kMethod, cases);
}

// Covers Reinforce weights read as doubles, the full u64 range for decay times, DecayMemories
// keyed by field position, and EvictBelow's strict boolean.
TEST(ProvenanceRequests, ReinforcementDecayAndEviction) {
  // The first three keys of a three-entry Reinforce map, ending at the weight key, so each case
  // only appends the weight's encoding. node_id is "n" and now_ms is 0.
  const std::string reinforce_head = s("node_id") + s("n") + s("now_ms") + "00" + s("weight");
  // Canonical EvictBelow params. The threshold is written as a double even when it was read from
  // integer zero, and delete must be a real boolean, since integers and nil are refused.
  const std::string evict_empty = m({s("ids"), "90", s("threshold"), "cb0000000000000000", s("delete"), "c2"});
  // Weights are widened but not otherwise changed. An integer or a single-precision value becomes
  // the double of the same value. NaN payloads, negative zero and negative infinity come back with
  // identical bits. Nil and numeric-looking strings are refused rather than parsed. In the
  // duplicate-weight and unknown-key cases node_id is never sent, yet the key fault is what gets
  // reported.
  const Case cases[] = {
      // A weight from an integer or a single is written as a double.
      {method_body("Reinforce", "83" + reinforce_head + "02"), method_body("Reinforce", "83" + reinforce_head + "cb4000000000000000")},
      {method_body("Reinforce", "83" + reinforce_head + "ca3f000000"),
       method_body("Reinforce", "83" + reinforce_head + "cb3fe0000000000000")},
      // NaN with its payload, -0 and -inf are kept bit for bit.
      {method_body("Reinforce", "83" + reinforce_head + "cb7ff8000000000001"),
       method_body("Reinforce", "83" + reinforce_head + "cb7ff8000000000001")},
      {method_body("Reinforce", "83" + reinforce_head + "cb8000000000000000"),
       method_body("Reinforce", "83" + reinforce_head + "cb8000000000000000")},
      {method_body("Reinforce", "83" + reinforce_head + "cbfff0000000000000"),
       method_body("Reinforce", "83" + reinforce_head + "cbfff0000000000000")},
      {method_body("Reinforce", "83" + reinforce_head + "c0"), err("invalid type: unit value, expected f64")},
      {method_body("Reinforce", "83" + reinforce_head + s("1")), err("invalid type: string \"1\", expected f64")},
      {method_body("Reinforce", m({s("weight"), "01", s("weight"), "01"})), err("duplicate field `weight`")},
      {method_body("Reinforce", m({s("node_id"), s("n"), s("gain"), "01"})),
       err("unknown field `gain`, expected one of `node_id`, `now_ms`, `weight`")},
      // Times: the whole u64 range.
      {method_body("DecayNode", m({s("node_id"), s("n"), s("now_ms"), "cfffffffffffffffff", s("half_life_ms"), "00"})),
       method_body("DecayNode", m({s("node_id"), s("n"), s("now_ms"), "cfffffffffffffffff", s("half_life_ms"), "00"}))},
      {method_body("DecayNode", m({s("node_id"), s("n"), s("now_ms"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {method_body("DecayNode", m({s("node_id"), s("n"), s("now_ms"), "cb3ff8000000000000"})),
       err("invalid type: floating point `1.5`, expected u64")},
      {method_body("DecayNode", "93" + s("n") + "00" "00"), err("invalid type: sequence, expected struct variant Method::DecayNode")},
      // Keyed by position.
      {method_body("DecayMemories", m({"00", "05", "01", "09", "02", "91" + s("a")})),
       method_body("DecayMemories", m({s("now_ms"), "05", s("half_life_ms"), "09", s("ids"), "91" + s("a")}))},
      {method_body("DecayMemories", m({s("now_ms"), "05", s("half_life_ms"), "09", s("ids"), s("a")})),
       err("invalid type: string \"a\", expected a sequence")},
      {method_body("DecayMemories", m({s("now_ms"), "05", s("half_life_ms"), "09", s("ids"), "91c0"})),
       err("invalid type: unit value, expected a string")},
      // Eviction.
      {method_body("EvictBelow", m({s("ids"), "90", s("threshold"), "00", s("delete"), "c2"})), method_body("EvictBelow", evict_empty)},
      {method_body("EvictBelow", m({s("ids"), "90", s("threshold"), "00", s("delete"), "01"})),
       err("invalid type: integer `1`, expected a boolean")},
      {method_body("EvictBelow", m({s("ids"), "90", s("threshold"), "00", s("delete"), "c0"})),
       err("invalid type: unit value, expected a boolean")},
      {method_body("EvictBelow", m({s("ids"), "90", s("threshold"), "00"})), err("missing field `delete`")},
      {method_body("EvictBelow", "80"), err("missing field `ids`")},
  };
  check(kMethod, cases);
}

// Covers the optional disclosure level and the request shapes of the explanation operations.
TEST(ProvenanceRequests, ExplanationsAndDisclosureLevels) {
  // The node_id entry plus the disclosure_level key of a two-entry map, so cases append only the
  // level's encoding.
  const std::string belief = s("node_id") + s("a1") + s("disclosure_level");
  // The variant names quoted by every unknown-variant refusal, in index order: Full is 0, Skeleton
  // 1 and ExistenceOnly 2. That order is why index 2 reads as ExistenceOnly and index 3 is out of
  // range.
  const std::string names = "one of `Full`, `Skeleton`, `ExistenceOnly`";
  // Leaving the level out and sending nil both re-encode without the disclosure_level key. The
  // level reads from a name or a one-entry map whose key is a name, a bin holding a name, or an
  // index in one-byte or eight-byte width, and whose value is nil or an empty map. A bare bin or
  // integer is refused as the wrong type. A map with zero or two entries is refused before its
  // contents are looked at. Names are case sensitive.
  const Case cases[] = {
      // The documented body.
      {method_body("ExplainBelief", "82" + belief + s("Skeleton")),
       "82a66d6574686f64ad4578706c61696e42656c696566a6706172616d7382a76e6f64655f6964a26131b0646973636c6f737572655f"
       "6c6576656ca8536b656c65746f6e"},
      // Absent or nil: left out.
      {method_body("ExplainBelief", m({s("node_id"), s("a1")})), method_body("ExplainBelief", m({s("node_id"), s("a1")}))},
      {method_body("ExplainBelief", "82" + belief + "c0"), method_body("ExplainBelief", m({s("node_id"), s("a1")}))},
      // A one-entry map by name or index, to nil or an empty map.
      {method_body("ExplainBelief", "82" + belief + "81" + s("ExistenceOnly") + "80"),
       method_body("ExplainBelief", "82" + belief + s("ExistenceOnly"))},
      {method_body("ExplainBelief", "82" + belief + "8102c0"), method_body("ExplainBelief", "82" + belief + s("ExistenceOnly"))},
      {method_body("ExplainBelief", "82" + belief + "81cf0000000000000000c0"), method_body("ExplainBelief", "82" + belief + s("Full"))},
      {method_body("ExplainBelief", "82" + belief + "81c404" "46756c6c" "c0"), method_body("ExplainBelief", "82" + belief + s("Full"))},
      {method_body("ExplainBelief", "82" + belief + s("full")), err("unknown variant `full`, expected " + names)},
      {method_body("ExplainBelief", "82" + belief + "01"), err("invalid type: integer `1`, expected string or map")},
      {method_body("ExplainBelief", "82" + belief + "c404" "46756c6c"), err("invalid type: byte array, expected string or map")},
      {method_body("ExplainBelief", "82" + belief + "82" + s("Full") + "c0" + s("Skeleton") + "c0"),
       err("invalid value: map, expected map with a single key")},
      {method_body("ExplainBelief", "82" + belief + "80"), err("invalid value: map, expected map with a single key")},
      {method_body("ExplainBelief", "82" + belief + "810000"), err("invalid type: integer `0`, expected unit")},
      {method_body("ExplainBelief", "82" + belief + "8103c0"), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {method_body("ExplainBelief", "82" + belief + "81cd0000c0"), err("invalid type: integer `0`, expected variant identifier")},
      {method_body("ExplainBelief", m({s("disclosure_level"), s("Full")})), err("missing field `node_id`")},
      {method_body("ExplainBelief", m({s("x"), "c0"})), err("unknown field `x`, expected `node_id` or `disclosure_level`")},
      // Provenance by ids, status and evidence.
      {method_body("ExplainProvenanceByIds", m({s("ids"), "90"})), method_body("ExplainProvenanceByIds", "81a3696473" "90")},
      {method_body("ExplainProvenanceByIds", m({s("ids"), "9101"})), err("invalid type: integer `1`, expected a string")},
      {method_body("GnostalStatus", m({"c407" "6e6f64655f6964", "a0"})), method_body("GnostalStatus", "81a76e6f64655f6964a0")},
      {method_body("GnostalStatus", m({"01", "a0"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("ExplainEvidence", "91" + s("n")), err("invalid type: sequence, expected struct variant Method::ExplainEvidence")},
      {method_body("ExplainEvidence", m({s("node_id"), "c401ff"})), err("invalid value: byte array, expected a string")},
      {method_body("ExplainEvidence", m({s("node_id"), s("a"), s("node_id"), "01"})), err("duplicate field `node_id`")},
      // The provenance of a plan.
      {method_body("ExplainProvenance", "80"), err("missing field `plan`")},
      {method_body("ExplainProvenance", m({s("plan"), "9190"})), method_body("ExplainProvenance", m({s("plan"), m({s("ops"), "90"})}))},
  };
  // The plan in the last case arrives in sequence form and is written back as a map with its ops
  // key.
  check(kMethod, cases);
}

// Covers change ranges, the freshness feed's defaults, conflict resolution's default semantics and
// the payload-free StaleMaterializations.
TEST(ProvenanceRequests, ChangeMaterialisationConflictAndFreshness) {
  // Canonical tail of a FreshnessFeed whose limit and policy_after were not sent. The limit
  // defaults to 0 and policy_after is written as an explicit nil, so unlike disclosure_level an
  // absent optional here is kept in the body.
  const std::string feed_tail = s("limit") + "00" + s("policy_after") + "c0";
  // ResolveConflict's expected body carries a semantics entry the input never had, so its default
  // is written out. StaleMaterializations takes no params: a frame with no params key and one with
  // nil params both encode to the method entry alone, while an empty map is refused. FreshnessFeed
  // keys by position read after_version as 0 and policy_after as 2, and a policy_after value other
  // than nil is kept as sent. A signed one-byte encoding of a non-negative time is written back as
  // a plain integer.
  const Case cases[] = {
      // The documented bodies.
      {method_body("WhatChanged", m({s("tx_from"), "05", s("tx_to"), "cd012c"})),
       method_body("WhatChanged", "82a774785f66726f6d05a574785f746fcd012c")},
      {method_body("FreshnessFeed", m({s("after_version"), "07"})),
       method_body("FreshnessFeed", "83ad61667465725f76657273696f6e07a56c696d697400ac706f6c6963795f6166746572c0")},
      {method_body("ResolveConflict", m({s("node_ids"), "92a161a162"})),
       method_body("ResolveConflict", "82a86e6f64655f6964739" "2a161a162a973656d616e74696373a867726f756e646564")},
      {"81" + s("method") + s("StaleMaterializations"), "81a66d6574686f64b5" + ov::test::compact_hex("StaleMaterializations")},
      {method_body("StaleMaterializations", "c0"), "81a66d6574686f64b5" + ov::test::compact_hex("StaleMaterializations")},
      {method_body("StaleMaterializations", "80"), err("invalid type: map, expected unit variant Method::StaleMaterializations")},
      // Integers.
      {method_body("WhatChanged", m({s("tx_from"), "cfffffffffffffffff", s("tx_to"), "00"})),
       method_body("WhatChanged", m({s("tx_from"), "cfffffffffffffffff", s("tx_to"), "00"}))},
      {method_body("WhatChanged", m({s("tx_to"), "00", s("tx_from"), "d001"})), method_body("WhatChanged", m({s("tx_from"), "01", s("tx_to"), "00"}))},
      {method_body("WhatChanged", m({s("tx_from"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {method_body("WhatChanged", m({s("tx_from"), "cb3ff0000000000000"})), err("invalid type: floating point `1.0`, expected u64")},
      {method_body("WhatChanged", m({s("tx_from"), "01"})), err("missing field `tx_to`")},
      {method_body("WhatChanged", "80"), err("missing field `tx_from`")},
      {method_body("FreshnessFeed", m({s("after_version"), "07", s("limit"), "ceffffffff"})),
       method_body("FreshnessFeed", m({s("after_version"), "07", s("limit"), "ceffffffff", s("policy_after"), "c0"}))},
      {method_body("FreshnessFeed", m({s("after_version"), "07", s("limit"), "cf0000000100000000"})),
       err("invalid value: integer `4294967296`, expected u32")},
      {method_body("FreshnessFeed", m({s("after_version"), "07", s("limit"), "c0"})), err("invalid type: unit value, expected u32")},
      {method_body("FreshnessFeed", m({"02", "cd0100", "00", "07"})),
       method_body("FreshnessFeed", "83" + s("after_version") + "07" + s("limit") + "00" + s("policy_after") + "cd0100")},
      {method_body("FreshnessFeed", m({s("after_version"), "07", s("policy_after"), "c0"})),
       method_body("FreshnessFeed", "83" + s("after_version") + "07" + feed_tail)},
      {method_body("FreshnessFeed", m({s("policy_after"), "c0", s("policy_after"), "01"})), err("duplicate field `policy_after`")},
      {method_body("FreshnessFeed", m({"03", "00"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {method_body("FreshnessFeed", "93010203"), err("invalid type: sequence, expected struct variant Method::FreshnessFeed")},
      {method_body("FreshnessFeed", m({s("cursor"), "00"})),
       err("unknown field `cursor`, expected one of `after_version`, `limit`, `policy_after`")},
      // Texts: `semantics` is free text defaulting to "grounded"; nil is refused.
      {method_body("ResolveConflict", m({s("node_ids"), "90", s("semantics"), s("")})),
       method_body("ResolveConflict", m({s("node_ids"), "90", s("semantics"), s("")}))},
      {method_body("ResolveConflict", m({s("node_ids"), "90", s("semantics"), "c0"})), err("invalid type: unit value, expected a string")},
      {method_body("ResolveConflict", m({s("semantics"), s("x")})), err("missing field `node_ids`")},
      {method_body("MaterializationStatus", m({s("id"), s("")})), method_body("MaterializationStatus", m({s("id"), s("")}))},
      {method_body("MaterializationStatus", m({s("ID"), s("m")})), err("unknown field `ID`, expected `id`")},
  };
  check(kMethod, cases);
}

// The disclosure level standing alone, as records that embed it read it.
TEST(ProvenanceRequests, DisclosureLevelAlone) {
  // Reads the disclosure level without a surrounding request. Nil is refused here, so the
  // nil-means-absent rule in ExplainBelief belongs to the enclosing optional field, not to the
  // level type.
  check(prov::t_disclosure_level, {
      {s("Full"), s("Full")},
      {"8101c0", s("Skeleton")},
      {"c0", err("invalid type: unit value, expected string or map")},
      {s("EXISTENCEONLY"), err("unknown variant `EXISTENCEONLY`, expected one of `Full`, `Skeleton`, `ExistenceOnly`")},
  });
}

}  // namespace
