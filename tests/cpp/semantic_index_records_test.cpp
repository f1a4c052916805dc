// The records a semantic-index request carries: the source selector (adjacently
// tagged by "kind" and "selector"), the binding draft, the filter, the search
// probe (tagged by "probe"), the approval with its operation name, the command
// (tagged by "operation") and the request itself; plus the authorization
// receipt and the semantic digest they share with the stage records. Records are
// strict, read from a map (by name or by position) or from the sequence of
// their values, and written back as maps with every field in declaration order.
#include <gtest/gtest.h>

#include <string>

#include "protocol/semantic/index.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::dg;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::s;
namespace se = ov::protocol::semantic;

// The first `n` values of `e` as a sequence.
std::string seq_first(const Entries& e, std::size_t n) { return header(false, n) + e.values(n); }

// ---- the source selector

const Entries kSqlColumn{{{"catalog_id", s("c")}, {"schema_id", s("s")}, {"table_id", s("t")}, {"column_id", s("x")}}};
// Three text fields. The graph_text_property_ref row reads them as a sequence and writes them back
// as this map. A two-value prefix of it is refused as one short of 3.
const Entries kGraphText{{{"graph_id", s("g")}, {"type_id", s("Doc")}, {"property_id", s("body")}}};
// content_digest "not-hex" round-trips through canonical_text_asset unchanged. So this field is
// any text, not held to the sha256 form that binding_digest and approval_digest must meet.
const Entries kTextAsset{{{"asset_id", s("a1")}, {"asset_revision", s("r7")}, {"content_digest", s("not-hex")}}};
// Seven plain text fields. The rows use a six-value prefix and an eight-value sequence to show
// that a short and a long sequence fail with different messages.
const Entries kComposite{{
    {"agent_id", s("agent")},
    {"role_digest", s("r")},
    {"system_prompt_digest", s("p")},
    {"tool_set_digest", s("t")},
    {"skill_set_digest", s("k")},
    {"model_profile_digest", s("m")},
    {"ontology_set_digest", s("o")},
}};
// Read back by field index (by_index) in the multimodal_asset_ref row and written as this map.
// media_kind is a plain text here, not an enum.
const Entries kMedia{{{"asset_id", s("img")}, {"media_kind", s("image")}, {"asset_revision", s("3")},
                      {"content_digest", s("d")}}};
// window_start "9" lies above window_end "1", and source_revision is empty, yet the record
// round-trips unchanged. So neither the bounds' order nor a non-empty revision is checked. An
// empty map for this kind reports series_id, its first field, as missing.
const Entries kWindow{{{"series_id", s("cpu")}, {"window_start", s("9")}, {"window_end", s("1")},
                       {"source_revision", s("")}}};
// Five fields, so source_revision sits at index 4. Keying it by 5 lands one past the end and is
// refused with the bound 0 <= i < 5.
const Entries kLakehouse{{{"catalog_id", s("lc")}, {"namespace_id", s("ns")}, {"table_id", s("tb")},
                          {"projection_id", s("pj")}, {"source_revision", s("v1")}}};

// The seven names in declaration order; a name's position is its variant index. For example, index
// 5 selects time_series_window_ref and 7 is the first out of range. Every unknown-variant message
// lists all seven, and matching is case-sensitive, as the SQL_COLUMN_REF row shows.
const std::string kSelectorNames =
    "one of `sql_column_ref`, `graph_text_property_ref`, `canonical_text_asset`, `agent_library_composite`, "
    "`multimodal_asset_ref`, `time_series_window_ref`, `lakehouse_vector_projection_ref`";

// Builds the canonical adjacently tagged form: a two-entry map with kind first and the record
// under selector. Every decoded selector is written back in this order. The record string is
// passed through as given, so callers may hand in a map, a sequence or an index-keyed record to
// test decoding of each.
std::string selector(const std::string& kind, const std::string& record) {
  return m({s("kind"), s(kind), s("selector"), record});
}

// Pins every outer shape a selector may arrive in and what each becomes. A map may hold kind and
// selector in either order, or key them by index 0 and 1. A two-element sequence may start with
// the name, with bytes or with an index. Each is written back as canon. The refused rows fix the
// exact wording of each failure, since callers see these messages unchanged.
TEST(SemanticIndexRecords, SourceSelectorForms) {
  // The canonical selector, used both as input and as the expected output of every accepted row
  // below.
  const std::string canon = selector("sql_column_ref", kSqlColumn.map());
  // The string holds two hex digits per byte. The 79 bytes break down as follows: 1 outer header,
  // then the three texts kind, sql_column_ref and selector at 5+15+9, then 1 record header. The
  // four keys take 11+10+9+10, and the four one-letter values take 2 each. Sum: 1+29+1+40+8 = 79.
  EXPECT_EQ(canon.size(), 2u * 79);  // the 79 bytes of the example
  // 62 hex digits make up this prefix: 2 for the two-entry header, then 10, 30 and 18 for the
  // three texts. Each text is one fixstr header byte plus its letters, e.g. 1+14 bytes = 30
  // digits. The last 2 are the record's four-entry header. This fixes kind ahead of selector in
  // the written form.
  EXPECT_EQ(canon.substr(0, 2 + 10 + 30 + 18 + 2), "82" + s("kind") + s("sql_column_ref") + s("selector") + "84");
  // The lakehouse name is 31 bytes: the largest fixstr.
  EXPECT_EQ(s("lakehouse_vector_projection_ref").substr(0, 2), "bf");
  // selector comes before kind here, so the decoder must hold the record until the kind is read.
  // It still writes kind first.
  const std::string held = m({s("selector"), kSqlColumn.map(), s("kind"), s("sql_column_ref")});
  // The sequence form takes its kind as a positive fixint, uint8 or uint64 index, while the uint16
  // row is refused as no variant identifier. In the map form the kind must be a name, or a
  // one-entry map whose value is nil or an empty map. A three-element sequence fails with
  // "elements in sequence", while shorter ones name the enum.
  check(se::t_semantic_source_selector, {
      {canon, canon},
      {held, canon},
      {a({s("sql_column_ref"), kSqlColumn.map()}), canon},
      {a({s("sql_column_ref"), kSqlColumn.seq()}), canon},
      {a({b("sql_column_ref"), kSqlColumn.by_index()}), canon},
      {a({"00", kSqlColumn.map()}), canon},
      {a({"cc00", kSqlColumn.map()}), canon},
      {a({"cf0000000000000000", kSqlColumn.map()}), canon},
      {a({"cd0000", kSqlColumn.map()}), err("invalid type: integer `0`, expected variant identifier")},
      {a({"05", kWindow.seq()}), selector("time_series_window_ref", kWindow.map())},
      {a({"07", kSqlColumn.map()}), err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {a({"c0", kSqlColumn.map()}), err("invalid type: unit value, expected variant identifier")},
      {m({"00", s("sql_column_ref"), "01", kSqlColumn.map()}), canon},
      {m({b("kind"), s("sql_column_ref"), b("selector"), kSqlColumn.seq()}), canon},
      // A map-form kind is a name or a one-entry map naming it, never a bare index or bytes.
      {m({s("kind"), "05", s("selector"), kWindow.map()}), err("invalid type: integer `5`, expected string or map")},
      {m({s("kind"), b("sql_column_ref"), s("selector"), kSqlColumn.map()}),
       err("invalid type: byte array, expected string or map")},
      {m({s("kind"), m({s("sql_column_ref"), "c0"}), s("selector"), kSqlColumn.map()}), canon},
      {m({s("kind"), m({s("sql_column_ref"), "80"}), s("selector"), kSqlColumn.map()}), canon},
      {m({s("kind"), m({"00", "c0"}), s("selector"), kSqlColumn.map()}), canon},
      {m({s("kind"), m({b("sql_column_ref"), "c0"}), s("selector"), kSqlColumn.map()}), canon},
      {m({s("kind"), m({s("sql_column_ref"), "c3"}), s("selector"), kSqlColumn.map()}),
       err("invalid type: boolean `true`, expected unit")},
      {m({s("kind"), "80", s("selector"), kSqlColumn.map()}), err("invalid value: map, expected map with a single key")},
      {m({s("kind"), m({s("sql_column_ref"), "c0", s("graph_text_property_ref"), "c0"}), s("selector"),
          kSqlColumn.map()}),
       err("invalid value: map, expected map with a single key")},
      {m({s("kind"), m({"07", "c0"}), s("selector"), kSqlColumn.map()}),
       err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {m({s("kind"), m({"c2", "c0"}), s("selector"), kSqlColumn.map()}),
       err("invalid type: boolean `false`, expected variant identifier")},
      {selector("SQL_COLUMN_REF", kSqlColumn.map()), err("unknown variant `SQL_COLUMN_REF`, expected " + kSelectorNames)},
      {selector("canonical_text_asset_ref", kTextAsset.map()),
       err("unknown variant `canonical_text_asset_ref`, expected " + kSelectorNames)},
      {selector("agent_library_composite_ref", kComposite.map()),
       err("unknown variant `agent_library_composite_ref`, expected " + kSelectorNames)},
      {a({"c403ff7478", kSqlColumn.map()}), err("unknown variant `\xEF\xBF\xBDtx`, expected " + kSelectorNames)},
      // The outer form.
      {"80", err("missing field `kind`")},
      {m({s("selector"), kSqlColumn.map()}), err("missing field `kind`")},
      {m({s("kind"), s("sql_column_ref")}), err("missing field `selector`")},
      {m({s("kind"), s("sql_column_ref"), s("kind"), s("sql_column_ref"), s("selector"), kSqlColumn.map()}),
       err("duplicate field `kind`")},
      {m({s("kind"), s("sql_column_ref"), s("kind"), "d40100"}), err("duplicate field `kind`")},
      {m({s("selector"), kSqlColumn.map(), s("selector"), kSqlColumn.map(), s("kind"), s("sql_column_ref")}),
       err("duplicate field `selector`")},
      {m({s("kind"), s("sql_column_ref"), s("selector"), kSqlColumn.map(), s("kind"), s("sql_column_ref")}),
       err("duplicate field `kind`")},
      {m({s("selector"), kSqlColumn.map(), s("kind"), s("sql_column_ref"), s("selector"), "c0"}),
       err("duplicate field `selector`")},
      {m({s("extra"), "c0", s("kind"), s("sql_column_ref"), s("selector"), kSqlColumn.map()}),
       err("invalid value: string \"extra\", expected \"kind\" or \"selector\"")},
      {m({s("kind"), s("sql_column_ref"), s("selector"), kSqlColumn.map(), s("extra"), "c0"}),
       err("invalid value: string \"extra\", expected \"kind\" or \"selector\"")},
      {m({s("kind"), s("sql_column_ref"), "02", "c0"}),
       err("invalid value: integer `2`, expected \"kind\" or \"selector\"")},
      {m({"c0", "c0"}), err("invalid type: unit value, expected \"kind\" or \"selector\"")},
      {a({}), err("invalid length 0, expected adjacently tagged enum SemanticSourceSelector")},
      {a({s("sql_column_ref")}), err("invalid length 1, expected adjacently tagged enum SemanticSourceSelector")},
      {a({s("sql_column_ref"), kSqlColumn.map(), "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {s("sql_column_ref"), err("invalid type: string \"sql_column_ref\", expected adjacently tagged enum "
                                "SemanticSourceSelector")},
      {"c0", err("invalid type: unit value, expected adjacently tagged enum SemanticSourceSelector")},
      // A record held before its kind is read once the kind is known.
      {m({s("selector"), kGraphText.map(), s("kind"), s("sql_column_ref")}),
       err("unknown field `graph_id`, expected one of `catalog_id`, `schema_id`, `table_id`, `column_id`")},
      {m({s("selector"), "c0", s("kind"), s("bogus")}), err("unknown variant `bogus`, expected " + kSelectorNames)},
  });
}

// Each of the six other kinds, given in a different input shape, must come back as the map form.
// The remaining rows fix field-level rules using sql_column_ref: missing fields are reported in
// declaration order (schema_id before column_id), unknown ones list the expected names, the field
// index is bounded by 4, and a uint16 field key is refused.
TEST(SemanticIndexRecords, SourceSelectorRecords) {
  // The unknown-field message for this kind, with its four names in declaration order.
  const std::string sql = "one of `catalog_id`, `schema_id`, `table_id`, `column_id`";
  // Field values are texts or bytes that form valid UTF-8. The bytes "c401ff" hold an invalid byte
  // and are refused as a byte array. A short sequence names the struct and its field count, while
  // one element too many (seq_plus) reports only the expected count.
  check(se::t_semantic_source_selector, {
      {selector("graph_text_property_ref", kGraphText.seq()), selector("graph_text_property_ref", kGraphText.map())},
      {selector("canonical_text_asset", kTextAsset.reversed().map()), selector("canonical_text_asset", kTextAsset.map())},
      {selector("agent_library_composite", kComposite.seq()), selector("agent_library_composite", kComposite.map())},
      {selector("multimodal_asset_ref", kMedia.by_index()), selector("multimodal_asset_ref", kMedia.map())},
      {selector("time_series_window_ref", kWindow.map()), selector("time_series_window_ref", kWindow.map())},
      {selector("lakehouse_vector_projection_ref", kLakehouse.seq()),
       selector("lakehouse_vector_projection_ref", kLakehouse.map())},
      // Fields are texts, bytes of valid UTF-8 included; nothing else.
      {selector("sql_column_ref", kSqlColumn.with("table_id", b("t")).map()), selector("sql_column_ref", kSqlColumn.map())},
      {selector("sql_column_ref", kSqlColumn.with("table_id", "c401ff").map()),
       err("invalid value: byte array, expected a string")},
      {selector("sql_column_ref", kSqlColumn.with("table_id", "01").map()),
       err("invalid type: integer `1`, expected a string")},
      {selector("sql_column_ref", kSqlColumn.with("table_id", "c0").map()),
       err("invalid type: unit value, expected a string")},
      {selector("sql_column_ref", kSqlColumn.without("schema_id").without("column_id").map()),
       err("missing field `schema_id`")},
      {selector("sql_column_ref", kSqlColumn.with("graph_id", s("g")).map()),
       err("unknown field `graph_id`, expected " + sql)},
      {selector("sql_column_ref", m({s("catalog_id"), s("c"), s("catalog_id"), s("c")})),
       err("duplicate field `catalog_id`")},
      {selector("sql_column_ref", kSqlColumn.keyed("column_id", "04")),
       err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {selector("sql_column_ref", kSqlColumn.keyed("column_id", "cd0003")),
       err("invalid type: integer `3`, expected field identifier")},
      {selector("sql_column_ref", "c0"), err("invalid type: unit value, expected struct SqlColumnRef")},
      {selector("graph_text_property_ref", seq_first(kGraphText, 2)),
       err("invalid length 2, expected struct GraphTextPropertyRef with 3 elements")},
      {selector("agent_library_composite", seq_first(kComposite, 6)),
       err("invalid length 6, expected struct AgentLibraryCompositeRef with 7 elements")},
      {selector("agent_library_composite", kComposite.seq_plus(s("z"), 1)),
       err("invalid length 8, expected 7 elements in sequence")},
      {selector("lakehouse_vector_projection_ref", kLakehouse.keyed("source_revision", "05")),
       err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {selector("time_series_window_ref", "80"), err("missing field `series_id`")},
      {selector("multimodal_asset_ref", a({})), err("invalid length 0, expected struct MultimodalAssetRef with 4 elements")},
  });
}

// ---- the binding draft

const Entries kComponents{{
    {"rbac_policy_revision", "01"},
    {"rbac_policy_digest", s("rbac")},
    {"row_policy_revision", "cd0100"},
    {"row_policy_digest", s("")},
    {"source_acl_revision", "cf0000000100000000"},
    {"source_acl_digest", s("acl")},
}};
// Four text fields. In the draft it must be a record: nil in its place is refused as no struct
// SemanticModelIdentity.
const Entries kModel{{{"model_id", s("mini")}, {"model_revision", s("r1")}, {"preprocess_digest", s("pp")},
                      {"model_digest", s("md")}}};
// analyzer_revision is the text "2", not an integer; all three fields are texts.
const Entries kLexical{{{"analyzer_id", s("std")}, {"analyzer_revision", s("2")}, {"analyzer_config_digest", s("cfg")}}};
// method is an enum with the names hnsw and ivf_pq. "flat" is refused as an unknown variant.
const Entries kAnn{{{"method", s("hnsw")}, {"parameters_digest", s("m16")}}};

// Eighteen fields, with every nested record in its canonical map form so that kDraft.map() is also
// the expected output. source_schema_digest "not a digest" round-trips, so only some digest fields
// are held to the sha256 form. dimension "cc80" is 128 as uint8, the smallest form for a value
// above 127; generation 7 is a positive fixint.
const Entries kDraft{{
    {"binding_id", s("bind-1")},
    {"tenant_id", s("tenant-a")},
    {"actor_scope", s("actor")},
    {"effective_actor_scope", s("eff")},
    {"purpose_id", s("search")},
    {"policy", kComponents.map()},
    {"source_selector", selector("sql_column_ref", kSqlColumn.map())},
    {"source_schema_digest", s("not a digest")},
    {"source_revision", s("rev-3")},
    {"source_field_set_digest", s("fs")},
    {"dimension", "cc80"},
    {"metric", s("cosine")},
    {"model", kModel.map()},
    {"generation", "07"},
    {"maintenance_policy_id", s("nightly")},
    {"lexical_index", kLexical.map()},
    {"ann_index", kAnn.map()},
    {"created_at", s("2026-12-15T00:00:00Z")},
}};

// Pins the draft's accepted shapes, its integer bounds (dimension u32, generation u64), the metric
// and ann method enums, and the refusals for missing, duplicate, unknown and out-of-range fields.
TEST(SemanticIndexRecords, BindingDraft) {
  // Written in declaration order, so a reversed map, a sequence and an index-keyed map must all
  // produce these bytes.
  const std::string canon = kDraft.map();
  // "de" is the MessagePack map16 header, needed because 18 entries exceed fixmap's limit of 15.
  // "0012" is the count 18.
  ASSERT_EQ(canon.substr(0, 6), "de0012");
  // After the six header digits comes the first declared key: one fixstr header byte plus ten
  // letters, 22 digits. This shows the fields are written in declaration order.
  ASSERT_EQ(canon.substr(6, 22), s("binding_id"));
  // created_at is field 17 (0x11), the last of 18, so 0x12 is refused. dimension accepts
  // 0xffffffff but not 4294967296, -1 or a float. generation up to the uint64 maximum is accepted,
  // and int64 7 is rewritten as canon. metric also takes a one-entry map: index 01 selects
  // dot_product, the second of cosine, dot_product, euclidean. With two fields absent, the
  // earlier-declared tenant_id is reported.
  check(se::t_semantic_binding_draft, {
      {canon, canon},
      {kDraft.reversed().map(), canon},
      {kDraft.seq(), canon},
      {kDraft.by_index(), canon},
      {kDraft.with("policy", kComponents.seq()).with("model", kModel.seq()).with("lexical_index", kLexical.seq())
           .with("ann_index", kAnn.seq()).with("source_selector", a({"00", kSqlColumn.seq()})).seq(),
       canon},
      {kDraft.keyed("created_at", "11"), canon},
      {kDraft.keyed("created_at", "12"), err("invalid value: integer `18`, expected field index 0 <= i < 18")},
      {kDraft.without("ann_index").map(), err("missing field `ann_index`")},
      {kDraft.without("ann_index").without("tenant_id").map(), err("missing field `tenant_id`")},
      {m({s("binding_id"), s("b"), s("binding_id"), s("b")}), err("duplicate field `binding_id`")},
      {kDraft.with("extra", "c0").map(), err("unknown field `extra`, expected " + kDraft.names())},
      {kDraft.with("dimension", "00").map(), kDraft.with("dimension", "00").map()},
      {kDraft.with("dimension", "ceffffffff").map(), kDraft.with("dimension", "ceffffffff").map()},
      {kDraft.with("dimension", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {kDraft.with("dimension", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kDraft.with("dimension", "cb3ff0000000000000").map(), err("invalid type: floating point `1.0`, expected u32")},
      {kDraft.with("generation", "00").map(), kDraft.with("generation", "00").map()},
      {kDraft.with("generation", "cfffffffffffffffff").map(), kDraft.with("generation", "cfffffffffffffffff").map()},
      {kDraft.with("generation", "d30000000000000007").map(), canon},
      {kDraft.with("generation", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kDraft.with("metric", s("dot_product")).map(), kDraft.with("metric", s("dot_product")).map()},
      {kDraft.with("metric", m({"01", "c0"})).map(), kDraft.with("metric", s("dot_product")).map()},
      {kDraft.with("metric", s("Dot_product")).map(),
       err("unknown variant `Dot_product`, expected one of `cosine`, `dot_product`, `euclidean`")},
      {kDraft.with("binding_id", s("")).map(), kDraft.with("binding_id", s("")).map()},
      {kDraft.with("binding_id", "c0").map(), err("invalid type: unit value, expected a string")},
      {kDraft.with("policy", "c0").map(), err("invalid type: unit value, expected struct SemanticPolicyComponents")},
      {kDraft.with("source_selector", "c0").map(),
       err("invalid type: unit value, expected adjacently tagged enum SemanticSourceSelector")},
      {kDraft.with("model", "c0").map(), err("invalid type: unit value, expected struct SemanticModelIdentity")},
      {kDraft.with("ann_index", m({s("method"), s("flat"), s("parameters_digest"), s("p")})).map(),
       err("unknown variant `flat`, expected `hnsw` or `ivf_pq`")},
      {seq_first(kDraft, 17), err("invalid length 17, expected struct SemanticBindingDraft with 18 elements")},
      {kDraft.seq_plus("c0", 1), err("invalid length 19, expected 18 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct SemanticBindingDraft")},
  });
}

// Integers take their smallest form whatever form they arrived in.
TEST(SemanticIndexRecords, BindingDraftIntegerForms) {
  // "cd00c8" is 200 as uint16; 200 exceeds the positive fixint limit of 127, so it is written as
  // the uint8 "ccc8". 4294967296 needs eight bytes, so uint64 "cf" is its smallest form; the same
  // value sent as int64 "d3" is rewritten to it.
  check(se::t_semantic_binding_draft, {
      {kDraft.with("dimension", "cd00c8").map(), kDraft.with("dimension", "ccc8").map()},
      {kDraft.with("generation", "cf0000000100000000").map(), kDraft.with("generation", "cf0000000100000000").map()},
      {kDraft.with("generation", "d30000000100000000").map(), kDraft.with("generation", "cf0000000100000000").map()},
  });
}

// ---- the filter and the search probe

const Entries kFilter{{
    {"source_entity_ids", a({s("e1"), s("e2")})},
    {"required_source_revision", s("r9")},
    {"max_results", "0a"},
}};
// The unknown-field message for the filter, with its three names in declaration order.
const std::string kFilterNames = "one of `source_entity_ids`, `required_source_revision`, `max_results`";

// Pins which filter fields are optional, the u32 bound on max_results, and that entity ids are a
// sequence of texts.
TEST(SemanticIndexRecords, IndexFilter) {
  // The canonical filter: two entity ids, a revision and max_results 10.
  const std::string canon = kFilter.map();
  // What a filter with no ids, no revision and max_results 0 is written as. The revision stays as
  // a nil entry rather than being dropped. A map lacking required_source_revision decodes to this,
  // so that field alone is optional: missing max_results, or an empty map, is refused.
  const std::string bare = kFilter.with("source_entity_ids", "90").with("required_source_revision", "c0")
                               .with("max_results", "00").map();
  // The sequence form has no optional tail: it must carry all three values, with nil for no
  // revision, and two values are refused. max_results stops at 0xffffffff. An entity id given as
  // bytes is read as text, but an integer id or a nil list is refused.
  check(se::t_semantic_index_filter, {
      {canon, canon},
      {kFilter.reversed().map(), canon},
      {kFilter.seq(), canon},
      {kFilter.by_index(), canon},
      {m({s("source_entity_ids"), "90", s("max_results"), "00"}), bare},
      {a({a({s("e1")}), "c0", "0a"}),
       kFilter.with("source_entity_ids", a({s("e1")})).with("required_source_revision", "c0").map()},
      {a({a({s("e1")}), "c0"}), err("invalid length 2, expected struct SemanticIndexFilter with 3 elements")},
      {a({a({s("e1")}), "c0", "0a", "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {kFilter.with("limit", "01").map(), err("unknown field `limit`, expected " + kFilterNames)},
      {kFilter.keyed("max_results", "03"), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {kFilter.without("max_results").map(), err("missing field `max_results`")},
      {m({}), err("missing field `source_entity_ids`")},
      {m({s("required_source_revision"), "c0", s("required_source_revision"), "c0"}),
       err("duplicate field `required_source_revision`")},
      {kFilter.with("max_results", "ceffffffff").map(), kFilter.with("max_results", "ceffffffff").map()},
      {kFilter.with("max_results", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {kFilter.with("max_results", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kFilter.with("source_entity_ids", a({b("e1"), s("e2")})).map(), canon},
      {kFilter.with("source_entity_ids", a({"01"})).map(), err("invalid type: integer `1`, expected a string")},
      {kFilter.with("source_entity_ids", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {kFilter.with("required_source_revision", "01").map(), err("invalid type: integer `1`, expected a string")},
      {"c0", err("invalid type: unit value, expected struct SemanticIndexFilter")},
  });
}

// A vector record for the vector probe. binding_digest is checked: replacing it with "x" is
// refused for lacking the sha256 prefix. model_digest "md" and policy_digest "pd" are plain texts
// that pass. values holds two float32 elements, matching dimension 2.
const Entries kVector{{
    {"binding_id", s("bind-1")},
    {"binding_digest", dg('a')},
    {"generation", "07"},
    {"source_entity_id", s("e1")},
    {"source_revision", s("r1")},
    {"model_digest", s("md")},
    {"preprocess_digest", s("pp")},
    {"dimension", "02"},
    {"purpose_id", s("search")},
    {"policy_digest", s("pd")},
    {"values", a({"ca3f800000", "ca40000000"})},
    {"values_digest", dg('b')},
}};

// Pins the internally tagged probe. The tag key probe shares one map with the variant's own
// fields. In the sequence form the tag comes first and the field counts in messages exclude it.
TEST(SemanticIndexRecords, SearchProbe) {
  // The canonical_text variant has its three fields flat beside the tag, in declaration order
  // after it.
  const std::string text = m({s("probe"), s("canonical_text"), s("text"), s("t"), s("model_digest"), s("m"),
                              s("preprocess_digest"), s("p")});
  // The vector variant has one field, vector, holding the whole record.
  const std::string vector = m({s("probe"), s("vector"), s("vector"), kVector.map()});
  // "84" is a four-entry fixmap: the tag plus canonical_text's three fields.
  ASSERT_EQ(text.substr(0, 2), "84");
  // The tag may come last in the map, and its key may be bytes with the variant given as index 00.
  // The variant index is bounded by 2. In the vector variant the only field index is 0, so 1 is
  // refused. canonical_text with two values reports "invalid length 2 ... with 3", counting fields
  // without the tag. An empty sequence reports the missing tag.
  check(se::t_semantic_search_probe, {
      {text, text},
      {m({s("text"), s("t"), s("model_digest"), s("m"), s("preprocess_digest"), s("p"), s("probe"),
          s("canonical_text")}),
       text},
      {a({s("canonical_text"), s("t"), s("m"), s("p")}), text},
      {m({b("probe"), "00", "00", s("t"), "01", s("m"), "02", s("p")}), text},
      {vector, vector},
      {m({s("probe"), "01", s("vector"), kVector.seq()}), vector},
      {a({b("vector"), kVector.map()}), vector},
      {m({s("probe"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("probe"), s("text")}), err("unknown variant `text`, expected `canonical_text` or `vector`")},
      {m({s("probe"), s("Vector")}), err("unknown variant `Vector`, expected `canonical_text` or `vector`")},
      {m({s("probe"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({s("vector"), kVector.map(), s("probe"), s("vector"), s("text"), s("t")}),
       err("unknown field `text`, expected `vector`")},
      {m({s("probe"), s("vector"), "01", kVector.map()}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("probe"), s("canonical_text"), s("text"), s("t"), s("score"), "01"}),
       err("unknown field `score`, expected one of `text`, `model_digest`, `preprocess_digest`")},
      {m({s("probe"), s("canonical_text"), s("text"), s("t")}), err("missing field `model_digest`")},
      {m({s("probe"), s("canonical_text"), s("text"), s("t"), s("text"), s("t")}), err("duplicate field `text`")},
      {m({s("text"), s("t"), s("model_digest"), s("m"), s("preprocess_digest"), s("p")}),
       err("missing field `probe`")},
      {m({s("probe"), s("vector"), s("probe"), s("vector")}), err("duplicate field `probe`")},
      {a({}), err("missing field `probe`")},
      {a({s("canonical_text"), s("t"), s("m")}),
       err("invalid length 2, expected struct variant SemanticSearchProbe::CanonicalText with 3 elements")},
      {a({s("canonical_text"), s("t"), s("m"), s("p"), s("q")}),
       err("invalid length 4, expected 3 elements in sequence")},
      {a({s("vector")}), err("invalid length 0, expected struct variant SemanticSearchProbe::Vector with 1 element")},
      {a({s("vector"), kVector.map(), "c0"}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("probe"), s("vector"), s("vector"), kVector.with("binding_digest", s("x")).map()}),
       err("semantic digest must start with 'sha256:'")},
      {"c0", err("invalid type: unit value, expected internally tagged enum SemanticSearchProbe")},
  });
}

// ---- the approval

const Entries kApproval{{
    {"approval_id", s("ap-1")},
    {"approval_digest", dg('d')},
    {"operation", s("semantic_search")},
    {"binding_id", s("bind-1")},
    {"tenant_id", s("tenant-a")},
    {"actor_scope", s("actor")},
    {"effective_actor_scope", s("eff")},
    {"purpose_id", s("search")},
    {"policy_digest", s("any text")},
    {"approved_at_ms", "cd03e8"},
    {"expires_at_ms", "cd07d0"},
}};

// The eight operation names in declaration order; a name's position is its variant index. For
// example, semantic_binding_get is 1, semantic_search is 6, and 8 is the first out of range. The
// approval's operation field and the command's tag share this list.
const std::string kOperationNames =
    "one of `semantic_binding_create`, `semantic_binding_get`, `semantic_binding_list`, `semantic_binding_refresh`, "
    "`semantic_binding_disable`, `semantic_binding_drop`, `semantic_search`, `semantic_queue_status`";

// Pins the approval's fields, the forms its operation may take, and which of its values are
// checked.
TEST(SemanticIndexRecords, Approval) {
  // The canonical approval. It is reused inside kRequest, so its bytes also appear in the
  // request's canonical form.
  const std::string canon = kApproval.map();
  // "8b" is a fixmap of 11 entries, one per approval field.
  ASSERT_EQ(canon.substr(0, 2), "8b");
  // Rebuilds the approval with only the operation replaced; the field keeps its position, so
  // accepted forms compare equal to canon.
  const auto op = [](const std::string& v) { return kApproval.with("operation", v).map(); };
  // approved_at_ms is index 9, so keying it by 09 gives canon, while 0b (11) is past the last
  // index 10. approved_at_ms 2001 (cd07d1) after expires 2000 (cd07d0) still round-trips, as do
  // both times at zero. approval_digest needs lowercase hex: a trailing "D" is refused. With two
  // fields absent, the earlier-declared approval_digest is reported.
  check(se::t_semantic_index_approval, {
      {canon, canon},
      {kApproval.reversed().map(), canon},
      {kApproval.seq(), canon},
      {kApproval.by_index(), canon},
      {kApproval.keyed("approved_at_ms", "09"), canon},
      {kApproval.keyed("expires_at_ms", "0b"), err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      // The operation: a name, or a one-entry map naming it; written as the name.
      {op(m({s("semantic_search"), "c0"})), canon},
      {op(m({s("semantic_search"), "80"})), canon},
      {op(m({"06", "c0"})), canon},
      {op(m({b("semantic_search"), "c0"})), canon},
      {op("06"), err("invalid type: integer `6`, expected string or map")},
      {op(b("semantic_search")), err("invalid type: byte array, expected string or map")},
      {op(m({s("semantic_search"), "c0", s("semantic_binding_get"), "c0"})),
       err("invalid value: map, expected map with a single key")},
      {op(m({s("semantic_search"), "c3"})), err("invalid type: boolean `true`, expected unit")},
      {op(m({"08", "c0"})), err("invalid value: integer `8`, expected variant index 0 <= i < 8")},
      {op(m({"cd0006", "c0"})), err("invalid type: integer `6`, expected variant identifier")},
      {op(s("SEMANTIC_SEARCH")), err("unknown variant `SEMANTIC_SEARCH`, expected " + kOperationNames)},
      {op(s("semantic_queue_status")), op(s("semantic_queue_status"))},
      // The digest is checked for form; the policy digest and the times are not.
      {kApproval.with("approval_digest", s("sha256:" + std::string(63, 'd') + "D")).map(),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {kApproval.with("policy_digest", s("")).map(), kApproval.with("policy_digest", s("")).map()},
      {kApproval.with("approved_at_ms", "cd07d1").map(), kApproval.with("approved_at_ms", "cd07d1").map()},
      {kApproval.with("approved_at_ms", "00").with("expires_at_ms", "00").map(),
       kApproval.with("approved_at_ms", "00").with("expires_at_ms", "00").map()},
      {kApproval.with("expires_at_ms", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kApproval.without("approval_digest").without("operation").map(), err("missing field `approval_digest`")},
      {m({s("approval_id"), s("x"), s("approval_id"), s("x")}), err("duplicate field `approval_id`")},
      {kApproval.with("approver", s("x")).map(), err("unknown field `approver`, expected " + kApproval.names())},
      {seq_first(kApproval, 10), err("invalid length 10, expected struct SemanticIndexApproval with 11 elements")},
      {kApproval.seq_plus("c0", 1), err("invalid length 12, expected 11 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct SemanticIndexApproval")},
  });
}

// ---- the command

std::string command(const std::string& op, std::initializer_list<std::string> kv) {
  // The entry count is one for the operation pair plus one per key/value pair in kv, so kv must
  // alternate keys and values. For example, refresh's four items give a three-entry header, and an
  // empty kv gives one. The operation is written first, as the canonical form puts it.
  std::string out = header(true, 1 + kv.size() / 2) + s("operation") + s(op);
  for (const std::string& x : kv) out += x;
  return out;
}

// Pins the command tagged by operation: each variant's fields, the map and sequence forms, the
// optional fields of list and queue status, and the failures when the tag is missing, repeated or
// unknown.
TEST(SemanticIndexRecords, Command) {
  // A get command holding only binding_id. Its bytes must equal the literal below and are reused
  // as kGet.
  const std::string get = command("semantic_binding_get", {s("binding_id"), s("b1")});
  // The worked example, less the key "command" that the request writes.
  EXPECT_EQ(get, "82a96f7065726174696f6eb473656d616e7469635f62696e64696e675f676574aa62696e64696e675f6964a26231");
  // A search with its fields in declaration order: binding_id, then the probe in canonical_text
  // form, then the filter map.
  const std::string search = command("semantic_search", {s("binding_id"), s("b1"), s("probe"),
                                                         m({s("probe"), s("canonical_text"), s("text"), s("t"),
                                                            s("model_digest"), s("m"), s("preprocess_digest"), s("p")}),
                                                         s("filter"), kFilter.map()});
  // binding_id is nil. A queue-status command with no fields decodes to this, so binding_id is
  // optional and written as nil.
  const std::string queue = command("semantic_queue_status", {s("binding_id"), "c0"});
  // expected_generation at the uint64 maximum round-trips. The same bits sent as int64 mean -1 and
  // are refused as u64.
  const std::string refresh = command("semantic_binding_refresh", {s("binding_id"), s("b1"), s("expected_generation"),
                                                                   "cfffffffffffffffff"});
  // cursor is nil. A list command without a cursor decodes to this, so cursor is optional and
  // written as nil.
  const std::string list = command("semantic_binding_list", {s("filter"), kFilter.map(), s("cursor"), "c0"});
  // A create command carrying the whole draft under draft.
  const std::string create = command("semantic_binding_create", {s("draft"), kDraft.map()});
  // Refresh's two field names. With exactly two, the unknown-field message joins them with "or";
  // three or more use "one of".
  const std::string gen_names = "`binding_id` or `expected_generation`";
  // In the sequence form the first element is the operation name or index, then the variant's
  // fields; 01 with bytes b1 still decodes to get. An unknown variant is reported even when an
  // earlier key holds an integer, since fields are read only after the tag. queue_status may omit
  // binding_id in a map but not in a sequence. A duplicate operation is refused even when its
  // second value is not a name.
  check(se::t_semantic_index_command, {
      {get, get},
      {m({s("binding_id"), s("b1"), s("operation"), s("semantic_binding_get")}), get},
      {m({b("operation"), "01", "00", s("b1")}), get},
      {a({s("semantic_binding_get"), s("b1")}), get},
      {a({"01", b("b1")}), get},
      {search, search},
      {a({s("semantic_search"), s("b1"), a({s("canonical_text"), s("t"), s("m"), s("p")}), kFilter.seq()}), search},
      {refresh, refresh},
      {a({s("semantic_binding_refresh"), s("b1"), "d3ffffffffffffffff"}), err("invalid value: integer `-1`, expected u64")},
      {command("semantic_binding_drop", {s("binding_id"), s("b1"), s("expected_generation"), "ff"}),
       err("invalid value: integer `-1`, expected u64")},
      {command("semantic_binding_disable", {s("binding_id"), s("b1"), s("expected_generation"), s("1")}),
       err("invalid type: string \"1\", expected u64")},
      {list, list},
      {command("semantic_binding_list", {s("filter"), kFilter.map()}), list},
      {command("semantic_binding_list", {s("filter"), kFilter.map(), s("cursor"), s("c-2")}),
       command("semantic_binding_list", {s("filter"), kFilter.map(), s("cursor"), s("c-2")})},
      {command("semantic_binding_list", {s("cursor"), "c0", s("cursor"), "c0", s("filter"), kFilter.map()}),
       err("duplicate field `cursor`")},
      {command("semantic_binding_list", {s("limit"), "01"}), err("unknown field `limit`, expected `filter` or `cursor`")},
      {create, create},
      {a({s("semantic_binding_create"), kDraft.seq()}), create},
      {command("semantic_binding_create", {}), err("missing field `draft`")},
      // The queue status names its binding or none.
      {queue, queue},
      {command("semantic_queue_status", {}), queue},
      {a({s("semantic_queue_status"), "c0"}), queue},
      {a({s("semantic_queue_status")}),
       err("invalid length 0, expected struct variant SemanticIndexCommand::QueueStatus with 1 element")},
      {command("semantic_queue_status", {s("binding_id"), s("b1")}),
       command("semantic_queue_status", {s("binding_id"), s("b1")})},
      // The tag.
      {"80", err("missing field `operation`")},
      {m({s("binding_id"), s("b1")}), err("missing field `operation`")},
      {a({}), err("missing field `operation`")},
      {m({s("operation"), s("semantic_binding_get"), s("operation"), s("semantic_binding_get"), s("binding_id"),
          s("b1")}),
       err("duplicate field `operation`")},
      {m({s("operation"), s("semantic_binding_get"), s("operation"), "d40100"}), err("duplicate field `operation`")},
      {m({s("operation"), s("nothing"), s("operation"), s("semantic_binding_get")}),
       err("unknown variant `nothing`, expected " + kOperationNames)},
      {m({s("operation"), "08"}), err("invalid value: integer `8`, expected variant index 0 <= i < 8")},
      {m({s("operation"), "cd0001", s("binding_id"), s("b1")}),
       err("invalid type: integer `1`, expected variant identifier")},
      {m({s("operation"), s("Semantic_search")}), err("unknown variant `Semantic_search`, expected " + kOperationNames)},
      {m({s("binding_id"), "05", s("operation"), s("nothing")}), err("unknown variant `nothing`, expected " + kOperationNames)},
      {"c0", err("invalid type: unit value, expected internally tagged enum SemanticIndexCommand")},
      // The fields of each variant.
      {a({s("semantic_binding_get"), s("b1"), s("b2")}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("semantic_search"), s("b1"), a({s("vector"), kVector.seq()})}),
       err("invalid length 2, expected struct variant SemanticIndexCommand::Search with 3 elements")},
      {a({s("semantic_binding_drop"), s("b1")}),
       err("invalid length 1, expected struct variant SemanticIndexCommand::DropBinding with 2 elements")},
      {a({s("semantic_binding_refresh"), s("b1"), "01", "02"}), err("invalid length 3, expected 2 elements in sequence")},
      {command("semantic_binding_get", {}), err("missing field `binding_id`")},
      {command("semantic_search", {s("filter"), kFilter.map()}), err("missing field `binding_id`")},
      {command("semantic_search", {s("filter"), kFilter.map(), s("binding_id"), s("b1")}), err("missing field `probe`")},
      {command("semantic_binding_get", {"00", s("b1")}), get},
      {command("semantic_binding_get", {"01", s("b1")}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {command("semantic_binding_get", {s("cursor"), "c0"}), err("unknown field `cursor`, expected `binding_id`")},
      {command("semantic_search", {s("limit"), "01"}),
       err("unknown field `limit`, expected one of `binding_id`, `probe`, `filter`")},
      {command("semantic_binding_refresh", {s("generation"), "01"}), err("unknown field `generation`, expected " + gen_names)},
  });
}

// ---- the request

const Entries kPolicy{{
    {"tenant_id", s("tenant-a")},
    {"effective_actor_scope", s("eff")},
    {"purpose_id", s("search")},
    {"components", kComponents.map()},
    {"policy_digest", s("pd")},
}};

// The same get command as in the Command test, used as the request's command field.
const std::string kGet = command("semantic_binding_get", {s("binding_id"), s("b1")});

// Eight fields, with command at index 6 and approval at index 7. approval is the request's only
// optional field, written as nil when absent.
const Entries kRequest{{
    {"request_id", s("req-1")},
    {"tenant_id", s("tenant-a")},
    {"actor_scope", s("actor")},
    {"effective_actor_scope", s("eff")},
    {"purpose_id", s("search")},
    {"policy_identity", kPolicy.map()},
    {"command", kGet},
    {"approval", kApproval.map()},
}};

// Pins the request's shapes, the optional approval, and that each nested record's refusal is
// passed out unchanged.
TEST(SemanticIndexRecords, Request) {
  // The canonical request, with every nested record in its canonical map form.
  const std::string canon = kRequest.map();
  // The request with no approval: approval holds nil.
  const std::string bare = kRequest.with("approval", "c0").map();
  // "88" is an eight-entry fixmap, so the nil approval is still written as a key rather than
  // dropped. Next comes the first field's key, one header byte and ten letters.
  ASSERT_EQ(bare.substr(0, 2 + 22), "88aa726571756573745f6964");
  // A map may omit approval, but a sequence must carry all eight values, with nil for no approval,
  // so seven are refused. Field names are case-sensitive. The tenant-b row decodes unchanged
  // although the approval names tenant-a and a drop operation while the command is a get.
  check(se::t_semantic_index_request, {
      {canon, canon},
      {kRequest.reversed().map(), canon},
      {kRequest.seq(), canon},
      {kRequest.by_index(), canon},
      {kRequest.with("policy_identity", kPolicy.seq()).with("command", a({"01", s("b1")}))
           .with("approval", kApproval.seq()).seq(),
       canon},
      {kRequest.without("approval").map(), bare},
      {bare, bare},
      {m({s("approval"), "c0", s("approval"), kApproval.map()}), err("duplicate field `approval`")},
      {seq_first(kRequest, 7), err("invalid length 7, expected struct SemanticIndexRequest with 8 elements")},
      {kRequest.with("approval", "c0").seq(), bare},
      {kRequest.seq_plus("c0", 1), err("invalid length 9, expected 8 elements in sequence")},
      {"80", err("missing field `request_id`")},
      {a({}), err("invalid length 0, expected struct SemanticIndexRequest with 8 elements")},
      {kRequest.without("tenant_id").without("command").map(), err("missing field `tenant_id`")},
      {kRequest.without("command").map(), err("missing field `command`")},
      {kRequest.keyed("command", "06"), canon},
      {kRequest.keyed("command", "08"), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {kRequest.keyed("request_id", s("Request_id")), err("unknown field `Request_id`, expected " + kRequest.names())},
      {kRequest.keyed("tenant_id", s("Tenant_ID")), err("unknown field `Tenant_ID`, expected " + kRequest.names())},
      // Nested refusals end the request unchanged; nothing relates the fields.
      {kRequest.with("command", m({s("binding_id"), s("b1")})).map(), err("missing field `operation`")},
      {kRequest.with("approval", kApproval.with("approval_digest", s("")).map()).map(),
       err("semantic digest must start with 'sha256:'")},
      {kRequest.with("policy_identity", seq_first(kPolicy, 4)).map(),
       err("invalid length 4, expected struct SemanticPolicyIdentity with 5 elements")},
      {kRequest.with("tenant_id", s("tenant-b")).with("approval", kApproval.with("operation", s("semantic_binding_drop"))
                                                                      .map()).map(),
       kRequest.with("tenant_id", s("tenant-b")).with("approval", kApproval.with("operation", s("semantic_binding_drop"))
                                                                      .map()).map()},
      {kRequest.with("request_id", "c0").map(), err("invalid type: unit value, expected a string")},
      {"c0", err("invalid type: unit value, expected struct SemanticIndexRequest")},
  });
}

// ---- the authorization receipt and the semantic digest

const Entries kReceipt{{
    {"tenant_id", s("tenant-a")},
    {"actor_scope", s("actor")},
    {"effective_actor_scope", s("eff")},
    {"purpose_id", s("search")},
    {"policy_identity", kPolicy.map()},
    {"policy_decision_digest", s("decision")},
    {"binding_id", s("bind-1")},
    {"binding_digest", dg('0')},
    {"generation", "07"},
    {"scope", m({s("scope"), s("generation")})},
    {"source_revision", s("r1")},
    {"authorized_at", s("now")},
    {"authorization_receipt_digest", dg('f')},
}};

// Pins the receipt's fields and, through binding_digest, the form every semantic digest must take.
TEST(SemanticIndexRecords, AuthorizationReceipt) {
  // The canonical receipt. Its scope is a nested record tagged by scope, here the generation
  // variant with no other fields.
  const std::string canon = kReceipt.map();
  // Exactly 64 lowercase hex digits, the length a semantic digest needs after its prefix.
  const std::string hex64 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  // Rebuilds the receipt with only binding_digest replaced, so each row tests one digest value in
  // place.
  const auto digest = [](const std::string& v) { return kReceipt.with("binding_digest", v).map(); };
  // A valid digest given as bytes is written back as text. Anything other than 64 lowercase hex
  // digits after the prefix is refused: 63 digits, 65 digits, an uppercase F, or a trailing
  // newline. The prefix is matched exactly, so uppercase, a hyphen or a leading space fails.
  // policy_decision_digest may be empty. The last field is index 12 (0c), so 0d is past the end.
  // The entity scope adds source_entity_id.
  check(se::t_semantic_authorization_receipt, {
      {canon, canon},
      {kReceipt.seq(), canon},
      {digest(s("sha256:" + hex64)), digest(s("sha256:" + hex64))},
      {digest(b("sha256:" + hex64)), digest(s("sha256:" + hex64))},
      {digest(s("sha256:" + hex64.substr(0, 63) + "F")), err("semantic digest must contain exactly 64 hexadecimal digits")},
      {digest(s("sha256:" + hex64.substr(0, 63))), err("semantic digest must contain exactly 64 hexadecimal digits")},
      {digest(s("sha256:" + hex64 + "0")), err("semantic digest must contain exactly 64 hexadecimal digits")},
      {digest(s("sha256:" + hex64 + "\n")), err("semantic digest must contain exactly 64 hexadecimal digits")},
      {digest(s("sha256:")), err("semantic digest must contain exactly 64 hexadecimal digits")},
      // The length is counted in bytes: a two-byte letter among 63 digits makes 65.
      {digest(s("sha256:" + hex64.substr(0, 63) + "\xC3\xA9")),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {digest(s("sha256:" + hex64.substr(0, 62) + "\xC3\xA9")),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {digest(s(hex64)), err("semantic digest must start with 'sha256:'")},
      {digest(s("SHA256:" + hex64)), err("semantic digest must start with 'sha256:'")},
      {digest(s("sha-256:" + hex64)), err("semantic digest must start with 'sha256:'")},
      {digest(s(" sha256:" + hex64)), err("semantic digest must start with 'sha256:'")},
      {digest(s("")), err("semantic digest must start with 'sha256:'")},
      {digest(s("sha256")), err("semantic digest must start with 'sha256:'")},
      {digest("01"), err("invalid type: integer `1`, expected a string")},
      {digest("c401ff"), err("invalid value: byte array, expected a string")},
      {kReceipt.with("policy_decision_digest", s("")).map(), kReceipt.with("policy_decision_digest", s("")).map()},
      {kReceipt.without("scope").map(), err("missing field `scope`")},
      {kReceipt.without("authorization_receipt_digest").map(), err("missing field `authorization_receipt_digest`")},
      {kReceipt.without("scope").without("tenant_id").map(), err("missing field `tenant_id`")},
      {kReceipt.keyed("authorization_receipt_digest", "0c"), canon},
      {kReceipt.keyed("authorization_receipt_digest", "0d"),
       err("invalid value: integer `13`, expected field index 0 <= i < 13")},
      {seq_first(kReceipt, 12), err("invalid length 12, expected struct SemanticAuthorizationReceipt with 13 elements")},
      {kReceipt.with("generation", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kReceipt.with("scope", m({s("scope"), s("entity"), s("source_entity_id"), s("e1")})).map(),
       kReceipt.with("scope", m({s("scope"), s("entity"), s("source_entity_id"), s("e1")})).map()},
  });
}

}  // namespace
