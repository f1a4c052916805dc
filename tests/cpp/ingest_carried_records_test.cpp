// Records of the ingestion domain that other domains' operations carry: the
// claim-mapping rule of an identity provider, the graph source of association
// mining (lenient about keys, defaults left out when written) and the item of a
// served-modality stream ingest (always five entries, payloads as bin). Each
// case is read from hand-written MessagePack and written back.
#include <gtest/gtest.h>

#include <string>

#include "protocol/ingest/ingest.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
namespace ig = ov::protocol::ingest;

// ---- mapping rules

const Entries kRule{{{"rule_id", s("r")}, {"claim_path", s("groups")}, {"match_kind", s("equals")},
                     {"value", s("admins")}, {"target", s("role:admin")}, {"privileged", "c3"}}};

TEST(IngestMappingRule, ReadsBothFormsAndWritesSixEntries) {
  const std::string plain = kRule.with("privileged", "c2").map();
  check(ig::t_mapping_rules, {
      {"90", "90"},
      {a({kRule.map()}), a({kRule.map()})},
      {a({kRule.reversed().map()}), a({kRule.map()})},
      {a({kRule.seq()}), a({kRule.map()})},
      // left out, by key or off the end of the sequence: written as false
      {a({kRule.without("privileged").map()}), a({plain})},
      {a({"95" + kRule.values(5)}), a({plain})},
      // any match kind, the empty text included; bytes of valid UTF-8 are text
      {a({kRule.with("match_kind", s("")).map()}), a({kRule.with("match_kind", s("")).map()})},
      {a({kRule.with("value", b("admins")).map()}), a({kRule.map()})},
      // field indexes
      {a({m({"00", s("r"), "01", s("groups"), "02", s("equals"), "03", s("admins"), "04", s("role:admin"), "05",
             "c3"})}),
       a({kRule.map()})},
  });
}

TEST(IngestMappingRule, Refusals) {
  check(ig::t_mapping_rules, {
      {m({s("r"), kRule.map()}), err("invalid type: map, expected a sequence")},
      {a({s("r")}), err("invalid type: string \"r\", expected struct MappingRule")},
      {a({kRule.with("privileged", "c0").map()}), err("invalid type: unit value, expected a boolean")},
      {a({kRule.with("privileged", "01").map()}), err("invalid type: integer `1`, expected a boolean")},
      {a({kRule.with("privileged", s("true")).map()}),
       err("invalid type: string \"true\", expected a boolean")},
      {a({kRule.without("claim_path").without("target").map()}), err("missing field `claim_path`")},
      {a({kRule.map(), "94" + kRule.values(4)}),
       err("invalid length 4, expected struct MappingRule with 6 elements")},
      {a({"90"}), err("invalid length 0, expected struct MappingRule with 6 elements")},
      {a({kRule.with("rule_id", "c0").map()}), err("invalid type: unit value, expected a string")},
      {a({kRule.with("value", "c401ff").map()}), err("invalid value: byte array, expected a string")},
      {a({"87" + kRule.map().substr(2) + s("target") + s("x")}), err("duplicate field `target`")},
      // the first failing rule ends the list
      {a({kRule.without("rule_id").map(), s("x")}), err("missing field `rule_id`")},
  });
}

// ---- transaction source

const std::string kLabelOnly = m({s("node_label"), s("Basket")});
const std::string kLabelOut = m({s("node_label"), s("Basket"), s("direction"), s("out")});

TEST(IngestTransactionSource, DefaultsAreLeftOutWhenWritten) {
  const std::string full = m({s("node_label"), s("Basket"), s("direction"), s("in"), s("item_field"), s("sku"),
                              s("relation"), s("CONTAINS"), s("limit"), "19"});
  check(ig::t_transaction_source, {
      // only the label: direction "out", nothing else written
      {kLabelOnly, kLabelOut},
      {a({s("Basket")}), kLabelOut},
      {full, full},
      {a({s("Basket"), s("in"), s("sku"), s("CONTAINS"), "19"}), full},
      // relation and limit without an item field: four entries in declaration order
      {m({s("limit"), "19", s("relation"), s("CONTAINS"), s("node_label"), s("Basket")}),
       m({s("node_label"), s("Basket"), s("direction"), s("out"), s("relation"), s("CONTAINS"), s("limit"), "19"})},
      // nil optional texts and a zero limit are the same as left out
      {m({s("node_label"), s("Basket"), s("item_field"), "c0", s("relation"), "c0", s("limit"), "00"}), kLabelOut},
      {a({s("Basket"), s("out"), "c0", "c0", "00"}), kLabelOut},
      // the sequence may end after any field past the label
      {a({s("Basket"), s("in"), s("sku")}),
       m({s("node_label"), s("Basket"), s("direction"), s("in"), s("item_field"), s("sku")})},
      // any direction text, the empty one included, is kept as given
      {m({s("node_label"), s("B"), s("direction"), s("")}), m({s("node_label"), s("B"), s("direction"), s("")})},
      {m({s("node_label"), b("Basket")}), kLabelOut},
      // a limit past the 32-bit range keeps its value
      {m({s("node_label"), s("B"), s("limit"), "cf0000000100000000"}),
       m({s("node_label"), s("B"), s("direction"), s("out"), s("limit"), "cf0000000100000000"})},
      {m({"00", s("Basket"), "04", "cc07"}),
       m({s("node_label"), s("Basket"), s("direction"), s("out"), s("limit"), "07"})},
  });
}

TEST(IngestTransactionSource, UnknownKeysAreSkippedWithTheirValues) {
  check(ig::t_transaction_source, {
      {m({s("weight"), "cb3ff0000000000000", s("node_label"), s("Basket")}), kLabelOut},
      {m({s("node_label"), s("Basket"), "07", m({s("anything"), a({"c2", "cb7ff8000000000000"})})}), kLabelOut},
      {m({s("node_label"), s("Basket"), "cf0000000000000005", "c0"}), kLabelOut},
      {m({s("node_label"), s("Basket"), "c4026869", "01"}), kLabelOut},
      // a skipped key does not count as a field: a repeated unknown key is fine
      {m({s("x"), "01", s("x"), "02", s("node_label"), s("Basket")}), kLabelOut},
  });
}

TEST(IngestTransactionSource, Refusals) {
  check(ig::t_transaction_source, {
      {s("Basket"), err("invalid type: string \"Basket\", expected struct TransactionSource")},
      {"c0", err("invalid type: unit value, expected struct TransactionSource")},
      {"80", err("missing field `node_label`")},
      {m({s("direction"), s("in")}), err("missing field `node_label`")},
      {"90", err("invalid length 0, expected struct TransactionSource with 5 elements")},
      {a({s("B"), s("out"), "c0", "c0", "00", "c0"}), err("invalid length 6, expected 5 elements in sequence")},
      {m({s("node_label"), s("B"), s("limit"), "ff"}), err("invalid value: integer `-1`, expected usize")},
      {m({s("node_label"), s("B"), s("limit"), "cb4004000000000000"}),
       err("invalid type: floating point `2.5`, expected usize")},
      {m({s("node_label"), s("B"), s("item_field"), "c0", s("item_field"), s("sku")}),
       err("duplicate field `item_field`")},
      {m({s("node_label"), s("B"), "00", s("C")}), err("duplicate field `node_label`")},
      {m({s("node_label"), s("B"), s("direction"), "c0"}), err("invalid type: unit value, expected a string")},
      {a({s("B"), "c0"}), err("invalid type: unit value, expected a string")},
      {m({s("node_label"), "c0"}), err("invalid type: unit value, expected a string")},
      {m({s("node_label"), s("B"), s("relation"), "01"}), err("invalid type: integer `1`, expected a string")},
      // integer keys of the 16- and 32-bit forms and signed ones are no field identifiers
      {m({s("node_label"), s("B"), "cd0007", "c0"}), err("invalid type: integer `7`, expected field identifier")},
      {m({s("node_label"), s("B"), "ff", "c0"}), err("invalid type: integer `-1`, expected field identifier")},
  });
}

TEST(IngestTransactionSource, OptionalSourceTakesNilAsNone) {
  check(ig::t_opt_transaction_source, {
      {"c0", "c0"},
      {kLabelOnly, kLabelOut},
      {"80", err("missing field `node_label`")},
  });
}

// ---- served-modality ingest item

const Entries kItem{{{"idempotency_ref", s("idem-1")}, {"target_occurrence_id", s("occ-7")},
                     {"expected_version", "03"}, {"bundle_msgpack", b("\x81\xa1k\x01")},
                     {"source_bytes", b("%PDF")}}};

TEST(IngestServedItem, WritesFiveEntries) {
  const Entries none = kItem.with("expected_version", "c0");
  check(ig::t_served_modality_ingest_item, {
      {kItem.map(), kItem.map()},
      {kItem.reversed().map(), kItem.map()},
      {kItem.seq(), kItem.map()},
      // no expected version: the key is still written, with nil
      {kItem.without("expected_version").map(), none.map()},
      {none.map(), none.map()},
      // version 0 is present and distinct from none
      {kItem.with("expected_version", "00").map(), kItem.with("expected_version", "00").map()},
      {kItem.with("expected_version", "cf00000000ffffffff").map(),
       kItem.with("expected_version", "ceffffffff").map()},
      // empty payloads
      {kItem.with("bundle_msgpack", "c400").with("source_bytes", "c400").map(),
       kItem.with("bundle_msgpack", "c400").with("source_bytes", "c400").map()},
      // bytes arrive as bin, as text or as a list of bytes; they are written as bin
      {kItem.with("source_bytes", s("%PDF")).map(), kItem.map()},
      {kItem.with("source_bytes", a({"25", "50", "44", "46"})).map(), kItem.map()},
  });
  // the canonical item opens with the map header and the first key
  EXPECT_EQ(kItem.map().substr(0, 4), "85af");
}

TEST(IngestServedItem, BinHeadersFollowTheLength) {
  const std::string b255(255, 'x'), b256(256, '\0'), b65536(65536, 'y');
  const std::string in256 = kItem.with("bundle_msgpack", b(b256)).map();
  check(ig::t_served_modality_ingest_item, {
      {kItem.with("bundle_msgpack", b(b255)).map(), kItem.with("bundle_msgpack", b(b255)).map()},
      {in256, in256},
      {kItem.with("source_bytes", b(b65536)).map(), kItem.with("source_bytes", b(b65536)).map()},
  });
  EXPECT_EQ(b(b255).substr(0, 4), "c4ff");
  EXPECT_EQ(b(b256).substr(0, 6), "c50100");
  EXPECT_EQ(b(b65536).substr(0, 10), "c600010000");
}

TEST(IngestServedItem, Refusals) {
  const std::string five =
      "one of `idempotency_ref`, `target_occurrence_id`, `expected_version`, `bundle_msgpack`, `source_bytes`";
  check(ig::t_served_modality_ingest_items, {
      {a({kItem.map(), kItem.seq()}), a({kItem.map(), kItem.map()})},
      {"90", "90"},
      {m({s("a"), kItem.map()}), err("invalid type: map, expected a sequence")},
      {a({s("x")}), err("invalid type: string \"x\", expected struct ServedModalityIngestItem")},
      {a({kItem.with("modality", s("image")).map()}), err("unknown field `modality`, expected " + five)},
      {a({"92" + kItem.values(2)}),
       err("invalid length 3, expected struct ServedModalityIngestItem with 5 elements")},
      {a({"96" + kItem.values(5) + "c0"}), err("invalid length 6, expected 5 elements in sequence")},
      {a({kItem.without("source_bytes").without("idempotency_ref").map()}), err("missing field `idempotency_ref`")},
      {a({kItem.with("expected_version", "ff").map()}), err("invalid value: integer `-1`, expected u64")},
      {a({kItem.with("expected_version", s("3")).map()}), err("invalid type: string \"3\", expected u64")},
      {a({kItem.with("bundle_msgpack", "c0").map()}), err("invalid type: unit value, expected byte array")},
      {a({kItem.with("bundle_msgpack", a({"cd0100"})).map()}), err("invalid value: integer `256`, expected u8")},
      {a({m({"05", "c0"})}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
  });
}

}  // namespace
