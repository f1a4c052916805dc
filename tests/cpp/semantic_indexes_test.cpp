// Index and generation records of the semantic index pipeline: model
// identities, lexical and ANN index specifications, identities and manifests,
// vectors, activation targets and active pointers, and the generation artifact
// that carries the manifests and the activation. Every record is strict: read
// from a map (names, byte-string names or field indexes as keys) or from the
// sequence of its values, written back as a map of every field in declaration
// order. Only the fields named as semantic digests are checked as such.
#include <gtest/gtest.h>

#include <string>

#include "protocol/semantic/stages.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::s;
namespace se = ov::protocol::semantic;

// A semantic digest whose 64 digits all are `d`, as its str.
std::string dg(char d) { return s("sha256:" + std::string(64, d)); }

// The hex of a positive fixint key or index.
std::string ix(std::size_t k) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[k >> 4], kDigits[k & 15]};
}

// The map form keyed by field indexes (positive fixint) instead of names.
std::string indexed(const Entries& e) {
  std::string out = header(true, e.items.size());
  for (std::size_t k = 0; k < e.items.size(); ++k) out += ix(k) + e.items[k].second;
  return out;
}

// ---- model identity

const Entries kModel{{{"model_id", s("e5-small")},
                      {"model_revision", s("r2")},
                      {"preprocess_digest", s("abc")},
                      {"model_digest", s("")}}};

const std::string kModelNames = "one of `model_id`, `model_revision`, `preprocess_digest`, `model_digest`";

TEST(SemanticIndexes, ModelIdentity) {
  const std::string out = kModel.map();
  check(se::t_semantic_model_identity, {
      {out, out},
      {kModel.reversed().map(), out},
      {indexed(kModel), out},
      {kModel.seq(), out},
      // names and indexes mixed; a name sent as a byte string
      {m({ix(3), s(""), s("model_id"), s("e5-small"), b("model_revision"), s("r2"), ix(2), s("abc")}), out},
      // the two digests are texts of any form; a text may come as bytes of valid UTF-8
      {kModel.with("model_digest", b("x")).map(), kModel.with("model_digest", s("x")).map()},
      {kModel.with("model_id", "cc07").map(), err("invalid type: integer `7`, expected a string")},
      {kModel.with("model_id", "c401ff").map(), err("invalid value: byte array, expected a string")},
      {m({s("model_id"), s("a"), s("model_id"), s("a")}), err("duplicate field `model_id`")},
      {m({s("model_id"), s("a"), ix(0), s("a")}), err("duplicate field `model_id`")},
      {kModel.without("model_revision").without("model_digest").map(), err("missing field `model_revision`")},
      {kModel.with("model", s("x")).map(), err("unknown field `model`, expected " + kModelNames)},
      {m({s("Model_id"), s("x")}), err("unknown field `Model_id`, expected " + kModelNames)},
      {m({b("mod\xff"), s("x")}), err("unknown field `mod\xef\xbf\xbd`, expected " + kModelNames)},
      {m({ix(4), s("x")}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({"cc04", s("x")}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({"cd0001", s("x")}), err("invalid type: integer `1`, expected field identifier")},
      {m({"ff", s("x")}), err("invalid type: integer `-1`, expected field identifier")},
      {a({s("a"), s("b"), s("c")}), err("invalid length 3, expected struct SemanticModelIdentity with 4 elements")},
      {kModel.seq().replace(0, 2, "95") + s("e"), err("invalid length 5, expected 4 elements in sequence")},
      {"07", err("invalid type: integer `7`, expected struct SemanticModelIdentity")},
      {s("m"), err("invalid type: string \"m\", expected struct SemanticModelIdentity")},
  });
}

// ---- lexical index records

const Entries kLexSpec{{{"analyzer_id", s("std")}, {"analyzer_revision", s("7")}, {"analyzer_config_digest", s("abc")}}};

const Entries kLexIdentity{{{"binding_id", s("b1")},
                            {"binding_digest", dg('1')},
                            {"analyzer_id", s("std")},
                            {"analyzer_revision", s("7")},
                            {"analyzer_config_digest", s("abc")},
                            {"generation", "03"},
                            {"source_revision", s("r9")},
                            {"purpose_id", s("search")},
                            {"policy_digest", s("abc")},
                            {"lexical_index_digest", dg('2')}}};

Entries lex_manifest(const std::string& identity = kLexIdentity.map()) {
  return {{{"binding_id", s("other")},  // need not match the identity's
           {"binding_digest", dg('3')},
           {"generation", "04"},
           {"source_revision", s("r10")},
           {"identity", identity},
           {"artifact_digest", dg('4')},
           {"row_count", "00"},
           {"completed_receipt_digest", dg('5')},
           {"completed_at", s("yesterday")}}};
}

const std::string kLexIdentityNames =
    "one of `binding_id`, `binding_digest`, `analyzer_id`, `analyzer_revision`, `analyzer_config_digest`, "
    "`generation`, `source_revision`, `purpose_id`, `policy_digest`, `lexical_index_digest`";
const std::string kLexSpecNames = "one of `analyzer_id`, `analyzer_revision`, `analyzer_config_digest`";

TEST(SemanticIndexes, LexicalIndexSpec) {
  const std::string out = kLexSpec.map();
  ASSERT_EQ(out.substr(0, 2), "83");
  check(se::t_semantic_lexical_index_spec, {
      {out, out},
      {kLexSpec.reversed().map(), out},
      {kLexSpec.seq(), out},
      {kLexSpec.with("analyzer_revision", "07").map(), err("invalid type: integer `7`, expected a string")},
      {m({s("analyzer_revision"), s("1"), s("analyzer_revision"), s("1")}), err("duplicate field `analyzer_revision`")},
      {kLexSpec.with("Analyzer_id", s("x")).map(), err("unknown field `Analyzer_id`, expected " + kLexSpecNames)},
      {m({ix(9), dg('2')}), err("invalid value: integer `9`, expected field index 0 <= i < 3")},
      {a({s("a"), s("b"), s("c"), s("d")}), err("invalid length 4, expected 3 elements in sequence")},
      {a({s("a"), s("b")}), err("invalid length 2, expected struct SemanticLexicalIndexSpec with 3 elements")},
      {"c0", err("invalid type: unit value, expected struct SemanticLexicalIndexSpec")},
  });
}

TEST(SemanticIndexes, LexicalIndexIdentity) {
  const std::string out = kLexIdentity.map();
  ASSERT_EQ(out.substr(0, 2), "8a");
  const std::string max_gen = kLexIdentity.with("generation", "cfffffffffffffffff").map();
  check(se::t_semantic_lexical_index_identity, {
      {out, out},
      {kLexIdentity.reversed().map(), out},
      {indexed(kLexIdentity), out},
      {kLexIdentity.seq(), out},
      {m({ix(9), dg('7')}), err("missing field `binding_id`")},
      {kLexIdentity.with("generation", "cd0003").map(), out},  // any integer width, written smallest
      {max_gen, max_gen},
      {kLexIdentity.with("generation", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kLexIdentity.with("generation", "cb3ff0000000000000").map(),
       err("invalid type: floating point `1.0`, expected u64")},
      // plain texts keep any form; the two semantic digests are checked
      {kLexIdentity.with("policy_digest", s("ABC")).map(), kLexIdentity.with("policy_digest", s("ABC")).map()},
      {kLexIdentity.with("binding_digest", s("abc")).map(), err("semantic digest must start with 'sha256:'")},
      {kLexIdentity.with("lexical_index_digest", s("sha256:" + std::string(64, 'A'))).map(),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {kLexIdentity.with("lexical_index_digest", s("sha256:" + std::string(63, 'a'))).map(),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {kLexIdentity.with("binding_digest", "07").map(), err("invalid type: integer `7`, expected a string")},
      {kLexIdentity.with("analyzer", s("x")).map(), err("unknown field `analyzer`, expected " + kLexIdentityNames)},
      {kLexIdentity.without("analyzer_id").without("generation").map(), err("missing field `analyzer_id`")},
      {m({ix(10), s("x")}), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {header(false, 9) + kLexIdentity.values(9),
       err("invalid length 9, expected struct SemanticLexicalIndexIdentity with 10 elements")},
  });
}

TEST(SemanticIndexes, LexicalIndexManifest) {
  const std::string out = lex_manifest().map();
  ASSERT_EQ(out.substr(0, 2), "89");
  check(se::t_semantic_lexical_index_manifest, {
      {out, out},
      {lex_manifest().reversed().map(), out},
      {lex_manifest(kLexIdentity.seq()).map(), out},           // a map holding its identity as a sequence
      {lex_manifest(kLexIdentity.reversed().map()).seq(), out},  // a sequence holding it as a map
      {lex_manifest().with("row_count", "cf00000000000000ff").map(), lex_manifest().with("row_count", "ccff").map()},
      {lex_manifest().with("row_count", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {lex_manifest().without("identity").map(), err("missing field `identity`")},
      {lex_manifest().without("artifact_digest").map(), err("missing field `artifact_digest`")},
      {lex_manifest(kLexIdentity.with("binding_digest", s("abc")).map()).map(),
       err("semantic digest must start with 'sha256:'")},
      {lex_manifest(s("x")).map(), err("invalid type: string \"x\", expected struct SemanticLexicalIndexIdentity")},
      {m({ix(9), s("x")}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {m({ix(4), kLexSpec.map()}), err("missing field `binding_id`")},
  });
}

// ---- ANN index records

const Entries kAnnIdentity{{{"binding_id", s("b1")},
                            {"binding_digest", dg('1')},
                            {"method", s("hnsw")},
                            {"parameters_digest", s("abc")},
                            {"generation", "03"},
                            {"source_revision", s("r9")},
                            {"model_digest", s("abc")},
                            {"dimension", "cd0180"},
                            {"purpose_id", s("search")},
                            {"policy_digest", s("abc")},
                            {"ann_index_digest", dg('2')}}};

Entries ann_manifest(const std::string& identity = kAnnIdentity.map()) {
  return {{{"binding_id", s("other")},
           {"binding_digest", dg('3')},
           {"generation", "04"},
           {"source_revision", s("r10")},
           {"identity", identity},
           {"artifact_digest", dg('4')},
           {"vector_count", "00"},
           {"completed_receipt_digest", dg('5')},
           {"completed_at", s("")}}};
}

const std::string kAnnIdentityNames =
    "one of `binding_id`, `binding_digest`, `method`, `parameters_digest`, `generation`, `source_revision`, "
    "`model_digest`, `dimension`, `purpose_id`, `policy_digest`, `ann_index_digest`";
const std::string kAnnManifestNames =
    "one of `binding_id`, `binding_digest`, `generation`, `source_revision`, `identity`, `artifact_digest`, "
    "`vector_count`, `completed_receipt_digest`, `completed_at`";

TEST(SemanticIndexes, AnnMethodAndMetric) {
  check(se::t_semantic_ann_method, {
      {s("hnsw"), s("hnsw")},
      {s("ivf_pq"), s("ivf_pq")},
      {m({s("ivf_pq"), "c0"}), s("ivf_pq")},
      {m({s("hnsw"), "80"}), s("hnsw")},
      {m({ix(1), "c0"}), s("ivf_pq")},
      {m({"cc00", "c0"}), s("hnsw")},
      {m({b("hnsw"), "c0"}), s("hnsw")},
      {m({ix(2), "c0"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({"cd0000", "c0"}), err("invalid type: integer `0`, expected variant identifier")},
      {m({s("hnsw"), "01"}), err("invalid type: integer `1`, expected unit")},
      {m({s("hnsw"), "c0", s("ivf_pq"), "c0"}), err("invalid value: map, expected map with a single key")},
      {"80", err("invalid value: map, expected map with a single key")},
      {"00", err("invalid type: integer `0`, expected string or map")},
      {b("hnsw"), err("invalid type: byte array, expected string or map")},
      {s("HNSW"), err("unknown variant `HNSW`, expected `hnsw` or `ivf_pq`")},
  });
  check(se::t_semantic_distance_metric, {
      {s("cosine"), s("cosine")},
      {s("dot_product"), s("dot_product")},
      {m({ix(2), "c0"}), s("euclidean")},
      {m({ix(3), "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {s("dot product"), err("unknown variant `dot product`, expected one of `cosine`, `dot_product`, `euclidean`")},
  });
}

TEST(SemanticIndexes, AnnIndexSpec) {
  const std::string out = m({s("method"), s("hnsw"), s("parameters_digest"), s("m=16")});
  check(se::t_semantic_ann_index_spec, {
      {out, out},
      {a({m({ix(0), "c0"}), s("m=16")}), out},
      {m({ix(1), s("m=16"), ix(0), s("hnsw")}), out},
      {m({s("metric"), s("cosine")}), err("unknown field `metric`, expected `method` or `parameters_digest`")},
      {m({ix(2), s("x")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("method"), s("hnsw")}), err("missing field `parameters_digest`")},
      {a({s("hnsw")}), err("invalid length 1, expected struct SemanticAnnIndexSpec with 2 elements")},
  });
}

TEST(SemanticIndexes, AnnIndexIdentity) {
  const std::string out = kAnnIdentity.map();
  ASSERT_EQ(out.substr(0, 2), "8b");
  const std::string max_dim = kAnnIdentity.with("dimension", "ceffffffff").map();
  check(se::t_semantic_ann_index_identity, {
      {out, out},
      {kAnnIdentity.reversed().map(), out},
      {indexed(kAnnIdentity), out},
      {kAnnIdentity.seq(), out},
      {kAnnIdentity.with("method", m({s("hnsw"), "c0"})).map(), out},  // written as the bare name
      {kAnnIdentity.with("dimension", "00").map(), kAnnIdentity.with("dimension", "00").map()},
      {max_dim, max_dim},
      {kAnnIdentity.with("dimension", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {kAnnIdentity.with("dimension", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kAnnIdentity.with("method", s("flat")).map(), err("unknown variant `flat`, expected `hnsw` or `ivf_pq`")},
      {kAnnIdentity.with("ann_index_digest", s("sha256:" + std::string(64, 'F'))).map(),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {kAnnIdentity.without("method").without("dimension").map(), err("missing field `method`")},
      {kAnnIdentity.with("analyzer_id", s("x")).map(), err("unknown field `analyzer_id`, expected " + kAnnIdentityNames)},
      {m({ix(11), s("x")}), err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {header(false, 10) + kAnnIdentity.values(10),
       err("invalid length 10, expected struct SemanticAnnIndexIdentity with 11 elements")},
  });
}

TEST(SemanticIndexes, AnnIndexManifest) {
  const std::string out = ann_manifest().map();
  check(se::t_semantic_ann_index_manifest, {
      {out, out},
      {ann_manifest(kAnnIdentity.seq()).map(), out},
      {ann_manifest(kAnnIdentity.reversed().map()).seq(), out},
      {m({ix(10), dg('1')}), err("invalid value: integer `10`, expected field index 0 <= i < 9")},
      {ann_manifest().without("identity").map(), err("missing field `identity`")},
      {ann_manifest().without("completed_receipt_digest").map(), err("missing field `completed_receipt_digest`")},
      {m({s("vector_count"), "00", s("vector_count"), "00"}), err("duplicate field `vector_count`")},
      {header(false, 10) + ann_manifest().values(9) + s("x"), err("invalid length 10, expected 9 elements in sequence")},
      // a lexical identity where the ANN one stands: its first unknown key is refused
      {ann_manifest(kLexIdentity.map()).map(), err("unknown field `analyzer_id`, expected " + kAnnIdentityNames)},
      {m({s("row_count"), "00"}), err("unknown field `row_count`, expected " + kAnnManifestNames)},
  });
  check(se::t_semantic_lexical_index_manifest, {
      {lex_manifest(kAnnIdentity.map()).map(), err("unknown field `method`, expected " + kLexIdentityNames)},
  });
}

}  // namespace
