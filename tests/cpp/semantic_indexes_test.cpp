// Index and generation records of the semantic index pipeline: model
// identities, lexical and ANN index specs, identities and manifests,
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
using ov::test::dg;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::s;
namespace se = ov::protocol::semantic;

// The hex of a positive fixint key or index.
std::string ix(std::size_t k) {
  // Lowercase hex digits; the result is two characters, high nibble then low nibble, so ix(10) is
  // "0a" and ix(12) is "0c". k must stay below 256 for k >> 4 to index the table, and below 128
  // for the byte to be a positive fixint.
  static constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[k >> 4], kDigits[k & 15]};
}

// The map form keyed by field indexes (positive fixint) instead of names.
std::string indexed(const Entries& e) {
  // The header takes the entry count, so a record of ten fields opens with the same header as its
  // name-keyed map form.
  std::string out = header(true, e.items.size());
  // Field k in declaration order is keyed by the integer k, so the entries must already be in
  // declaration order for the result to read back as the same record; each test compares it with
  // the name-keyed canonical output.
  for (std::size_t k = 0; k < e.items.size(); ++k) out += ix(k) + e.items[k].second;
  return out;
}

// ---- model identity

const Entries kModel{{{"model_id", s("e5-small")},
                      {"model_revision", s("r2")},
                      {"preprocess_digest", s("abc")},
                      {"model_digest", s("")}}};

// The field list as unknown-field errors print it, in declaration order; every case expecting such
// an error for this record reuses it.
const std::string kModelNames = "one of `model_id`, `model_revision`, `preprocess_digest`, `model_digest`";

TEST(SemanticIndexes, ModelIdentity) {
  // The canonical written form: every accepted input below, whatever its key style, field order or
  // container, must be written back as exactly these bytes.
  const std::string out = kModel.map();
  // Index 3 is `model_digest` and index 2 `preprocess_digest`, so the mixed map covers all four
  // fields once. `model_id` named once by text and once as index 0 counts as a duplicate. With two
  // fields absent, only the first in declaration order is reported. A key that is not valid UTF-8
  // is named with the replacement character. An index key is taken in one-byte and eight-byte
  // widths, not two- or four-byte ones. The sequence header is overwritten to claim five values
  // and a fifth is appended; five is too many, three too few, each with its own message.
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
      {m({"cf0000000000000003", s(""), ix(0), s("e5-small"), ix(1), s("r2"), ix(2), s("abc")}), out},
      {m({"ce00000001", s("x")}), err("invalid type: integer `1`, expected field identifier")},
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

// Ten fields in declaration order; `binding_digest` and `lexical_index_digest` are the ones the
// cases check as semantic digests, while `analyzer_config_digest` and `policy_digest` stay plain
// text. The same entries serve as the nested identity of the lexical manifest, of the activation
// head and of the cross-kind cases in the ANN tests.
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

// The identity defaults to the canonical map but is a parameter, so cases can nest it as a
// sequence, reversed, with a bad digest or of the other kind. Generation 4 and revision r10 differ
// from the identity's 3 and r9 and the record is still accepted, so nothing in the manifest is
// compared with its identity; `completed_at` is free text.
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

// The identity list also appears when an ANN identity is nested where a lexical one stands, since
// the error comes from the lexical identity reader.
const std::string kLexIdentityNames =
    "one of `binding_id`, `binding_digest`, `analyzer_id`, `analyzer_revision`, `analyzer_config_digest`, "
    "`generation`, `source_revision`, `purpose_id`, `policy_digest`, `lexical_index_digest`";
const std::string kLexSpecNames = "one of `analyzer_id`, `analyzer_revision`, `analyzer_config_digest`";

TEST(SemanticIndexes, LexicalIndexSpec) {
  // The spec is always written as a map of every field, even when it was read from the shorter
  // sequence form.
  const std::string out = kLexSpec.map();
  // The written spec must open with a three-entry map header, one entry per field.
  ASSERT_EQ(out.substr(0, 2), "83");
  // The revision is text even when it holds digits, so the integer 7 is refused, not converted.
  // Index 9 is checked against the spec's own count of three. Four sequence values are reported as
  // too long against "3 elements in sequence", two as too short against the struct, and nil shows
  // as a unit value.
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
  // Ten entries, one per identity field.
  ASSERT_EQ(out.substr(0, 2), "8a");
  // The largest u64 sent in the eight-byte integer form; no smaller width holds it, so it is
  // written back unchanged, while the generation 3 sent in two bytes is written in one.
  const std::string max_gen = kLexIdentity.with("generation", "cfffffffffffffffff").map();
  // A map holding only index 9 (`lexical_index_digest`) fails on `binding_id`, the first absent
  // field. Floats, even integral ones, and negative integers are refused for the generation.
  // Uppercase `ABC` survives in `policy_digest`, but in a checked digest 64 uppercase digits fail
  // like 63 lowercase ones: only lowercase hex counts and the count is exact. An integer in a
  // digest field fails on its type before any digest rule. Nine sequence values are one short of
  // ten.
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
  // Nine entries, one per manifest field, whatever form the nested identity came in.
  ASSERT_EQ(out.substr(0, 2), "89");
  // The outer and inner forms vary independently and both reduce to the canonical maps. A row
  // count of 255 sent in the eight-byte form is written in the shorter form the other side spells
  // out. Errors inside the nested identity, such as its bad `binding_digest`, surface from the
  // manifest reader. Index 4 is `identity`; the spec map placed there holds only keys the identity
  // also knows, so the first missing one, `binding_id`, is reported rather than an unknown field.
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
  // The same nine-field shape as the lexical manifest, with `vector_count` where that one has
  // `row_count`; an empty `completed_at` is accepted as text.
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
// Used when a manifest-level key of the other kind, such as `row_count`, is refused.
const std::string kAnnManifestNames =
    "one of `binding_id`, `binding_digest`, `generation`, `source_revision`, `identity`, `artifact_digest`, "
    "`vector_count`, `completed_receipt_digest`, `completed_at`";

TEST(SemanticIndexes, AnnMethodAndMetric) {
  // A method reads as its bare name or as a one-entry map whose key names the variant, by text,
  // bytes or index, and whose value is nil or an empty map; every accepted case writes the bare
  // name. Index keys are taken in one-byte form but not two-byte form. A value of 1 is not a unit.
  // Two entries or none are refused alike, a bare integer or byte string is not a variant, and
  // names are case-sensitive.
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
  // The metric reads the same way; its variants are indexed in the order the error lists them, so
  // index 2 is `euclidean`, 3 is out of range, and a space does not stand for the underscore.
  check(se::t_semantic_distance_metric, {
      {s("cosine"), s("cosine")},
      {s("dot_product"), s("dot_product")},
      {m({ix(2), "c0"}), s("euclidean")},
      {m({ix(3), "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {s("dot product"), err("unknown variant `dot product`, expected one of `cosine`, `dot_product`, `euclidean`")},
  });
}

TEST(SemanticIndexes, AnnIndexSpec) {
  // Written with `method` as its bare name before `parameters_digest`, which takes any text such
  // as `m=16`.
  const std::string out = m({s("method"), s("hnsw"), s("parameters_digest"), s("m=16")});
  // In the sequence the method comes as a one-entry map keyed by variant index 0 (`hnsw`); the
  // indexed map lists index 1 first. The spec has no `metric` field, and with only two names the
  // error reads "`method` or `parameters_digest`" instead of "one of".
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
  // Eleven entries, one per ANN identity field.
  ASSERT_EQ(out.substr(0, 2), "8b");
  // The largest u32 sent in four-byte form, kept as is; one more, 4294967296, is refused as
  // outside u32 even though the eight-byte form it comes in holds it.
  const std::string max_dim = kAnnIdentity.with("dimension", "ceffffffff").map();
  // A dimension of 0 is accepted, since nothing ties it to a vector length. An unknown method
  // surfaces the method reader's own variant error. With `method` and `dimension` both absent,
  // `method` is reported as it comes first. `analyzer_id`, a lexical field, is unknown here. Ten
  // sequence values are one short of eleven.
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
  // Indexes run 0 to 8 for the nine manifest fields, so 10 is refused; a sequence header claiming
  // ten with nine values and one extra is too long. A lexical identity nested here shares its
  // first two keys with the ANN identity, so its third, `analyzer_id`, is the first refused.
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
  // The converse: an ANN identity inside a lexical manifest fails on `method`, its first key the
  // lexical identity does not know.
  check(se::t_semantic_lexical_index_manifest, {
      {lex_manifest(kAnnIdentity.map()).map(), err("unknown field `method`, expected " + kLexIdentityNames)},
  });
}

// ---- semantic vectors

Entries vector(const std::string& values = a({"ca3f800000", "cabf000000"})) {
  // The default values are the singles 1.0 and -0.5, while `dimension` says 3; the `values`
  // parameter lets cases feed other element types and lengths.
  return {{{"binding_id", s("b1")},
           {"binding_digest", dg('1')},
           {"generation", "03"},
           {"source_entity_id", s("doc-1")},
           {"source_revision", s("r9")},
           {"model_digest", s("abc")},
           {"preprocess_digest", s("abc")},
           {"dimension", "03"},  // not compared with the values
           {"purpose_id", s("search")},
           {"policy_digest", s("abc")},
           {"values", values},
           {"values_digest", dg('2')}}};
}

const std::string kVectorNames =
    "one of `binding_id`, `binding_digest`, `generation`, `source_entity_id`, `source_revision`, `model_digest`, "
    "`preprocess_digest`, `dimension`, `purpose_id`, `policy_digest`, `values`, `values_digest`";

TEST(SemanticIndexes, Vector) {
  const std::string out = vector().map();
  // Twelve entries, one per vector field.
  ASSERT_EQ(out.substr(0, 2), "8c");
  // Five integers 0 to 4, which read back as the singles 0.0 to 4.0.
  const std::string five = vector(a({"00", "01", "02", "03", "04"})).map();
  // Each element is read as a single-precision float: integers, negative or eight-byte ones
  // included, become singles; a double rounds to the nearest single, to an infinity of its sign
  // past the range; NaN keeps its sign. An empty list passes, as neither length nor dimension is
  // checked. Bytes, maps, strings and nil are refused. Index 12 is out of range before any missing
  // field is reported; index 10 alone leaves `binding_id` missing. Index 5 names `model_digest`,
  // duplicating the name. Eleven values are short, thirteen long.
  check(se::t_semantic_vector, {
      {out, out},
      {vector().reversed().map(), out},
      {indexed(vector()), out},
      {vector().seq(), out},
      // the integer 1 and the double -0.5 are the singles 1.0 and -0.5
      {vector(a({"01", "cbbfe0000000000000"})).map(), out},
      // a double is narrowed to its nearest single; 2 becomes 2.0
      {vector(a({"02", "cb3fb999999999999a"})).map(), vector(a({"ca40000000", "ca3dcccccd"})).map()},
      // past the single range: an infinity of the input's sign
      {vector(a({"cb483d6329f1c35ca5", "cbc83d6329f1c35ca5"})).map(), vector(a({"ca7f800000", "caff800000"})).map()},
      {vector(a({"d0ff", "cf0000000100000000"})).map(), vector(a({"cabf800000", "ca4f800000"})).map()},
      {vector(a({"ca7fc00000", "cbfff8000000000000"})).map(), vector(a({"ca7fc00000", "caffc00000"})).map()},
      {vector("90").map(), vector("90").map()},
      // the largest single stays; the double halfway past it rounds to even, an infinity
      {vector(a({"cb47efffffe0000000", "cb47effffff0000000"})).map(), vector(a({"ca7f7fffff", "ca7f800000"})).map()},
      {five, vector(a({"ca00000000", "ca3f800000", "ca40000000", "ca40400000", "ca40800000"})).map()},
      {vector(b("ab")).map(), err("invalid type: byte array, expected a sequence")},
      {vector(m({s("a"), "01"})).map(), err("invalid type: map, expected a sequence")},
      {vector(a({"01", s("x")})).map(), err("invalid type: string \"x\", expected f32")},
      {vector(a({"c0"})).map(), err("invalid type: unit value, expected f32")},
      {vector().with("dimension", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {vector().with("dimension", "ceffffffff").map(), vector().with("dimension", "ceffffffff").map()},
      {vector().with("model_digest", s("")).map(), vector().with("model_digest", s("")).map()},
      {vector().with("binding_digest", s("abc")).map(), err("semantic digest must start with 'sha256:'")},
      {vector().with("source_entity_id", b("doc-1")).map(), out},
      {m({ix(10), "90", ix(12), "00"}), err("invalid value: integer `12`, expected field index 0 <= i < 12")},
      {m({s("Values"), "90"}), err("unknown field `Values`, expected " + kVectorNames)},
      {m({s("generation"), "01", s("generation"), "01"}), err("duplicate field `generation`")},
      {m({s("model_digest"), s("a"), ix(5), s("a")}), err("duplicate field `model_digest`")},
      {vector().without("binding_id").without("values_digest").map(), err("missing field `binding_id`")},
      {m({ix(10), "90"}), err("missing field `binding_id`")},
      {header(false, 11) + vector().values(11), err("invalid length 11, expected struct SemanticVector with 12 elements")},
      {header(false, 13) + vector().values(12) + "00", err("invalid length 13, expected 12 elements in sequence")},
      {"01", err("invalid type: integer `1`, expected struct SemanticVector")},
  });
}

// ---- activation targets and active pointers

Entries activation_head(const std::string& lexical = kLexIdentity.map(), const std::string& ann = kAnnIdentity.map()) {
  // Nine fields shared by target and pointer, in their declaration order; the two nested
  // identities are parameters so cases can vary their forms or put a lexical identity in the ANN
  // slot. `composite_policy_digest` is plain text, so `x` and the empty string pass.
  return {{{"tenant_id", s("t1")},
           {"binding_id", s("b1")},
           {"binding_digest", dg('1')},
           {"generation", "03"},
           {"source_revision", s("r9")},
           {"vector_target_id", s("vt")},
           {"lexical_index_identity", lexical},
           {"ann_index_identity", ann},
           {"composite_policy_digest", s("x")}}};
}

Entries target(const std::string& lexical = kLexIdentity.map(), const std::string& ann = kAnnIdentity.map()) {
  // The target's own field comes after the shared nine as its tenth and last, which the indexed
  // form and the length cases rely on.
  return activation_head(lexical, ann).with("target_digest", dg('6'));
}

Entries pointer(const std::string& lexical = kLexIdentity.map(), const std::string& ann = kAnnIdentity.map()) {
  // The pointer adds two fields after the shared nine; `activated_at` is text, so "not a time" is
  // accepted unparsed.
  return activation_head(lexical, ann).with("activation_receipt_digest", dg('7')).with("activated_at", s("not a time"));
}

const std::string kTargetNames =
    "one of `tenant_id`, `binding_id`, `binding_digest`, `generation`, `source_revision`, `vector_target_id`, "
    "`lexical_index_identity`, `ann_index_identity`, `composite_policy_digest`, `target_digest`";
const std::string kPointerNames =
    "one of `tenant_id`, `binding_id`, `binding_digest`, `generation`, `source_revision`, `vector_target_id`, "
    "`lexical_index_identity`, `ann_index_identity`, `composite_policy_digest`, `activation_receipt_digest`, "
    "`activated_at`";

TEST(SemanticIndexes, ActivationTarget) {
  const std::string out = target().map();
  // Compares the header and the encoded first key together, so the written map must have ten
  // entries and put `tenant_id` first.
  ASSERT_EQ(out.substr(0, 2 + s("tenant_id").size()), "8a" + s("tenant_id"));
  // Nested identities in mixed forms still give the canonical output. The pointer's two fields are
  // unknown to the target. A nested lexical identity lacking `purpose_id` fails the whole target.
  // A lexical identity in the ANN slot fails on `analyzer_id`. An empty sequence is short by all
  // ten fields.
  check(se::t_semantic_activation_target, {
      {out, out},
      {target().reversed().map(), out},
      {indexed(target()), out},
      {target().seq(), out},
      {target(kLexIdentity.seq(), kAnnIdentity.reversed().map()).map(), out},
      {target().with("target_digest", s("x")).map(), err("semantic digest must start with 'sha256:'")},
      {target().with("activation_receipt_digest", dg('7')).map(),
       err("unknown field `activation_receipt_digest`, expected " + kTargetNames)},
      {target().with("activated_at", s("now")).map(), err("unknown field `activated_at`, expected " + kTargetNames)},
      {m({ix(10), s("x")}), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {header(false, 11) + target().values(10) + s("x"), err("invalid length 11, expected 10 elements in sequence")},
      {target(kLexIdentity.without("purpose_id").map()).map(), err("missing field `purpose_id`")},
      {target(kLexIdentity.map(), kLexIdentity.map()).map(),
       err("unknown field `analyzer_id`, expected " + kAnnIdentityNames)},
      {a({}), err("invalid length 0, expected struct SemanticActivationTarget with 10 elements")},
      {b("t"), err("invalid type: byte array, expected struct SemanticActivationTarget")},
  });
}

TEST(SemanticIndexes, ActivePointer) {
  const std::string out = pointer().map();
  // Generation 9 inside the lexical identity differs from the pointer's own 3 and `activated_at`
  // is empty, yet it is written back unchanged, so nothing is compared across the nested records.
  const std::string other = pointer(kLexIdentity.with("generation", "09").map()).with("activated_at", s("")).map();
  // `target_digest` belongs to the target and is unknown to the pointer. With `tenant_id` and
  // `activated_at` both absent, `tenant_id` is reported as it comes first; ten sequence values are
  // short of eleven.
  check(se::t_semantic_active_pointer, {
      {out, out},
      {pointer().reversed().map(), out},
      {indexed(pointer()), out},
      {pointer().seq(), out},
      {other, other},
      {pointer().with("composite_policy_digest", s("")).map(), pointer().with("composite_policy_digest", s("")).map()},
      {pointer().with("activation_receipt_digest", s("x")).map(), err("semantic digest must start with 'sha256:'")},
      {pointer().with("target_digest", dg('6')).map(), err("unknown field `target_digest`, expected " + kPointerNames)},
      {m({ix(11), s("x")}), err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {pointer().without("activated_at").map(), err("missing field `activated_at`")},
      {pointer().without("tenant_id").without("activated_at").map(), err("missing field `tenant_id`")},
      {header(false, 10) + pointer().values(10),
       err("invalid length 10, expected struct SemanticActivePointer with 11 elements")},
  });
}

// ---- generation artifacts

const std::string kArtifact = s("artifact");

TEST(SemanticIndexes, GenerationArtifact) {
  // The two manifests, each nested under the `manifest` field of its variant.
  const std::string lex = lex_manifest().map(), ann = ann_manifest().map();
  // Canonical form: the `artifact` tag first, then the variant's fields.
  const std::string lex_out = m({kArtifact, s("lexical_index_manifest"), s("manifest"), lex});
  const std::string ann_out = m({kArtifact, s("ann_index_manifest"), s("manifest"), ann});
  // The activation variant carries a target and a pointer, written target first.
  const std::string act_out =
      m({kArtifact, s("activation"), s("target"), target().map(), s("pointer"), pointer().map()});
  // Variants are indexed lexical, ANN, activation, so index 2 is `activation`, 3 out of range, and
  // inside it index 0 is `target`. The sequence form puts the variant first, then the fields in
  // order. Keys before the tag are held and read only once the variant is known, so the bad
  // variant `vector` is reported rather than `bogus`. An empty map or sequence lacks the tag. A
  // wrong nested record fails at its first bad key in order: the ANN manifest's fifth field,
  // `identity`, precedes `vector_count`, so its `method` is reported.
  check(se::t_semantic_generation_artifact, {
      {lex_out, lex_out},
      {ann_out, ann_out},
      {act_out, act_out},
      // the tag may stand anywhere and is written first; by index or as bytes
      {m({s("manifest"), lex, kArtifact, s("lexical_index_manifest")}), lex_out},
      {m({s("manifest"), ann, b("artifact"), b("ann_index_manifest")}), ann_out},
      {m({s("pointer"), pointer().map(), kArtifact, ix(2), ix(0), target().map()}), act_out},
      {a({s("activation"), target().seq(), pointer().seq()}), act_out},
      {m({kArtifact, s("activation"), b("pointer"), pointer().map(), b("target"), target().map()}), act_out},
      {a({ix(1), ann}), ann_out},
      {m({kArtifact, ix(3)}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {m({kArtifact, s("Activation")}),
       err("unknown variant `Activation`, expected one of `lexical_index_manifest`, `ann_index_manifest`, `activation`")},
      // the tag's value is judged when met, before the other keys
      {m({s("bogus"), "01", kArtifact, s("vector")}),
       err("unknown variant `vector`, expected one of `lexical_index_manifest`, `ann_index_manifest`, `activation`")},
      {m({kArtifact, "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {m({kArtifact, s("activation"), s("target"), target().map()}), err("missing field `pointer`")},
      {m({kArtifact, s("activation"), s("pointer"), pointer().map()}), err("missing field `target`")},
      {m({kArtifact, s("activation"), s("manifest"), lex}), err("unknown field `manifest`, expected `target` or `pointer`")},
      {m({kArtifact, s("lexical_index_manifest"), s("target"), lex}), err("unknown field `target`, expected `manifest`")},
      {m({kArtifact, s("ann_index_manifest"), ix(1), ann}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({kArtifact, s("activation"), ix(2), ann}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({kArtifact, s("lexical_index_manifest"), s("manifest"), lex, s("manifest"), lex}),
       err("duplicate field `manifest`")},
      {m({kArtifact, s("activation"), kArtifact, s("activation")}), err("duplicate field `artifact`")},
      {m({kArtifact, s("lexical_index_manifest")}), err("missing field `manifest`")},
      {m({s("manifest"), lex}), err("missing field `artifact`")},
      {"80", err("missing field `artifact`")},
      {"90", err("missing field `artifact`")},
      {a({s("activation"), target().map()}),
       err("invalid length 1, expected struct variant SemanticGenerationArtifact::Activation with 2 elements")},
      {a({s("lexical_index_manifest"), lex, lex}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("lexical_index_manifest")}),
       err("invalid length 0, expected struct variant SemanticGenerationArtifact::LexicalIndexManifest with 1 element")},
      {a({s("activation"), target().map(), pointer().map(), "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      // a manifest of the other kind is refused by the variant's own reader
      {m({kArtifact, s("lexical_index_manifest"), s("manifest"), ann}),
       err("unknown field `method`, expected " + kLexIdentityNames)},
      {m({kArtifact, s("activation"), s("target"), pointer().map(), s("pointer"), pointer().map()}),
       err("unknown field `activation_receipt_digest`, expected " + kTargetNames)},
      {"01", err("invalid type: integer `1`, expected internally tagged enum SemanticGenerationArtifact")},
      {s("activation"), err("invalid type: string \"activation\", expected internally tagged enum SemanticGenerationArtifact")},
  });
}

// ---- generation dependencies, checkpoints and their updates

const std::string kDep = s("dependency");

// Five aggregate fields; the two counts are u64 values read independently, so a negative completed
// count is refused in the checkpoint test while a completed count unrelated to the expected one
// passes.
const Entries kAggregate{{{"expected_entity_count", "0a"},
                          {"completed_entity_count", "cd0400"},  // no relation to the expected count
                          {"entity_set_digest", dg('a')},
                          {"aggregate_receipt_digest", dg('b')},
                          {"aggregate_artifact_digest", dg('c')}}};

Entries checkpoint(const std::string& dependency = m({kDep, s("none")})) {
  // Ten fields; `dependency` defaults to the `none` variant as a map holding only its tag and is a
  // parameter so cases can give other variants or forms. `stage` is S3 of the six stage variants,
  // and `completed_at` is plain text.
  return {{{"binding_id", s("b1")},
           {"binding_digest", dg('1')},
           {"generation", "03"},
           {"source_revision", s("r9")},
           {"stage", s("S3")},
           {"aggregate", kAggregate.map()},
           {"dependency", dependency},
           {"artifact_digest", dg('4')},
           {"completed_at", s("2026-12-15T00:00:00Z")},
           {"checkpoint_digest", dg('5')}}};
}

// Four member fields; `receipt_digest` sits third, which the reversed-sequence case in the update
// test relies on.
const Entries kMember{{{"source_entity_id", s("doc-1")},
                       {"source_revision", s("r9")},
                       {"receipt_digest", dg('8')},
                       {"artifact_digest", dg('9')}}};

Entries update(const std::string& expected = dg('0')) {
  // The expected previous digest is a parameter so cases can pass nil for a first update or an
  // unprefixed text; the member and the successor checkpoint are the canonical maps.
  return {{{"expected_previous_checkpoint_digest", expected},
           {"expected_previous_completed_count", "02"},
           {"member", kMember.map()},
           {"successor", checkpoint().map()}}};
}

const std::string kDependencyNames = "one of `none`, `checkpoint`, `activation`";

TEST(SemanticIndexes, GenerationDependency) {
  // `none` carries no fields, so its map holds only the tag.
  const std::string none = m({kDep, s("none")});
  // `checkpoint` carries `stage` then `checkpoint_digest`.
  const std::string cp = m({kDep, s("checkpoint"), s("stage"), s("S2"), s("checkpoint_digest"), dg('1')});
  const std::string act = m({kDep, s("activation"), s("lexical_checkpoint_digest"), dg('1'),
                             s("ann_checkpoint_digest"), dg('2')});
  // The tag may follow other keys or be a variant index: ix(1) is `checkpoint` and ix(2)
  // `activation`, with index 0 `stage` and index 1 `checkpoint_digest` inside, and a stage may
  // come as a one-entry map. In the sequence form the variant name leads and `none` takes zero
  // further values. An empty map or sequence lacks the tag, and nil is no variant identifier. Each
  // variant refuses the others' keys; `checkpoint_digest` is checked as a semantic digest. Before
  // the tag, the variant `nothing` is reported, not the key `bogus`.
  check(se::t_semantic_generation_dependency, {
      {none, none},
      {a({s("none")}), none},
      // `none` drops its other entries unread, whatever they are
      {m({s("stage"), s("S1"), "01", "c3", kDep, s("none")}), none},
      {a({s("none"), s("S1")}), err("invalid length 1, expected 0 elements in sequence")},
      {cp, cp},
      {m({s("checkpoint_digest"), dg('1'), s("stage"), s("S2"), kDep, s("checkpoint")}), cp},
      {m({ix(1), dg('1'), kDep, ix(1), ix(0), m({s("S2"), "c0"})}), cp},
      {a({s("checkpoint"), s("S2"), dg('1')}), cp},
      {a({s("checkpoint"), s("S2")}),
       err("invalid length 1, expected struct variant SemanticGenerationDependency::Checkpoint with 2 elements")},
      {a({s("checkpoint"), s("S2"), dg('1'), "00"}), err("invalid length 3, expected 2 elements in sequence")},
      {act, act},
      {m({kDep, ix(2), s("ann_checkpoint_digest"), dg('2'), s("lexical_checkpoint_digest"), dg('1')}), act},
      {a({s("activation"), dg('1')}),
       err("invalid length 1, expected struct variant SemanticGenerationDependency::Activation with 2 elements")},
      {"80", err("missing field `dependency`")},
      {"90", err("missing field `dependency`")},
      {m({kDep, s("none"), kDep, s("none")}), err("duplicate field `dependency`")},
      {m({kDep, s("Checkpoint")}), err("unknown variant `Checkpoint`, expected " + kDependencyNames)},
      {m({kDep, ix(3)}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {m({kDep, "c0"}), err("invalid type: unit value, expected variant identifier")},
      {m({s("bogus"), "01", kDep, s("nothing")}), err("unknown variant `nothing`, expected " + kDependencyNames)},
      {m({kDep, s("activation"), s("lexical_checkpoint_digest"), dg('1')}), err("missing field `ann_checkpoint_digest`")},
      {m({kDep, s("activation"), s("stage"), s("S1")}),
       err("unknown field `stage`, expected `lexical_checkpoint_digest` or `ann_checkpoint_digest`")},
      {m({kDep, s("checkpoint"), s("stage"), s("S2")}), err("missing field `checkpoint_digest`")},
      {m({kDep, s("checkpoint"), s("generation"), "01"}),
       err("unknown field `generation`, expected `stage` or `checkpoint_digest`")},
      {m({kDep, s("checkpoint"), ix(2), "01"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({kDep, s("checkpoint"), s("stage"), s("S1"), s("stage"), s("S1")}), err("duplicate field `stage`")},
      {m({kDep, s("checkpoint"), s("checkpoint_digest"), s("abc")}), err("semantic digest must start with 'sha256:'")},
      {s("none"), err("invalid type: string \"none\", expected internally tagged enum SemanticGenerationDependency")},
      {"02", err("invalid type: integer `2`, expected internally tagged enum SemanticGenerationDependency")},
  });
}

const std::string kCheckpointNames =
    "one of `binding_id`, `binding_digest`, `generation`, `source_revision`, `stage`, `aggregate`, `dependency`, "
    "`artifact_digest`, `completed_at`, `checkpoint_digest`";

TEST(SemanticIndexes, GenerationCheckpoint) {
  const std::string out = checkpoint().map();
  ASSERT_EQ(out.substr(0, 2), "8a");
  // The `activation` dependency in map form, which the sequence given by variant index 2 must turn
  // into.
  const std::string act = m({kDep, s("activation"), s("lexical_checkpoint_digest"), dg('1'),
                             s("ann_checkpoint_digest"), dg('2')});
  // A dependency or aggregate in any accepted form is written as a map. Nil is refused for both
  // nested records. The stage reader knows S1 to S6 and writes a one-entry-map stage as its bare
  // name. A checked digest needs the prefix even when 64 valid digits follow nothing. `member`
  // belongs to the update, not the checkpoint. Errors from the aggregate, such as a negative
  // count, a missing field or index 5 of five, surface unchanged.
  check(se::t_semantic_generation_checkpoint, {
      {out, out},
      {checkpoint().reversed().map(), out},
      {indexed(checkpoint()), out},
      {checkpoint().seq(), out},
      {checkpoint(a({s("none")})).map(), out},
      {checkpoint(a({ix(2), dg('1'), dg('2')})).seq(), checkpoint(act).map()},
      {checkpoint().with("aggregate", kAggregate.reversed().map()).map(), out},
      {checkpoint().with("aggregate", kAggregate.seq()).map(), out},
      {checkpoint().with("aggregate", "c0").map(),
       err("invalid type: unit value, expected struct SemanticGenerationAggregate")},
      {checkpoint().with("dependency", "c0").map(),
       err("invalid type: unit value, expected internally tagged enum SemanticGenerationDependency")},
      {checkpoint().without("dependency").map(), err("missing field `dependency`")},
      {checkpoint().with("stage", m({s("S6"), "c0"})).map(), checkpoint().with("stage", s("S6")).map()},
      {checkpoint().with("stage", s("S7")).map(),
       err("unknown variant `S7`, expected one of `S1`, `S2`, `S3`, `S4`, `S5`, `S6`")},
      {checkpoint().with("binding_digest", s("sha256:" + std::string(64, 'A'))).map(),
       err("semantic digest must contain exactly 64 hexadecimal digits")},
      {checkpoint().with("binding_digest", s(std::string(64, 'a'))).map(),
       err("semantic digest must start with 'sha256:'")},
      {m({ix(10), s("x")}), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {m({s("generation"), "01", s("generation"), "01"}), err("duplicate field `generation`")},
      {m({s("member"), "01"}), err("unknown field `member`, expected " + kCheckpointNames)},
      {header(false, 11) + checkpoint().values(10) + "00", err("invalid length 11, expected 10 elements in sequence")},
      {header(false, 9) + checkpoint().values(9),
       err("invalid length 9, expected struct SemanticGenerationCheckpoint with 10 elements")},
      {checkpoint().with("aggregate", kAggregate.with("completed_entity_count", "ff").map()).map(),
       err("invalid value: integer `-1`, expected u64")},
      {checkpoint().with("aggregate", kAggregate.without("entity_set_digest").map()).map(),
       err("missing field `entity_set_digest`")},
      {checkpoint().with("aggregate", m({ix(5), "00"})).map(),
       err("invalid value: integer `5`, expected field index 0 <= i < 5")},
  });
}

TEST(SemanticIndexes, GenerationCheckpointUpdate) {
  const std::string out = update().map();
  // The update whose expected previous digest is nil.
  const std::string absent = update("c0").map();
  // Four entries, one per update field.
  ASSERT_EQ(out.substr(0, 2), "84");
  // A missing expected digest reads as nil and is written as a nil entry, so both give `absent`.
  // The count is required. A member sequence is read by position: reversed, its third slot,
  // `receipt_digest`, receives the text r9 and fails the digest rule, while the plain sequence
  // reads back to the canonical map. The member has no `stage`. Errors in the nested successor
  // surface as they are, and index 0 duplicates the expected digest's name.
  check(se::t_semantic_generation_checkpoint_update, {
      {out, out},
      {update().reversed().map(), out},
      {update().seq(), out},
      {indexed(update()), out},
      // the first update expects no previous checkpoint: missing or nil, written as nil
      {absent, absent},
      {update().without("expected_previous_checkpoint_digest").map(), absent},
      {update("c0").seq(), absent},
      {update(s("abc")).map(), err("semantic digest must start with 'sha256:'")},
      // the count need not agree with the successor's aggregate
      {update().with("expected_previous_completed_count", "cd2710").map(),
       update().with("expected_previous_completed_count", "cd2710").map()},
      {update().without("expected_previous_completed_count").map(), err("missing field `expected_previous_completed_count`")},
      {update().with("member", "c0").map(), err("invalid type: unit value, expected struct SemanticGenerationMember")},
      {update().with("member", kMember.reversed().seq()).map(), err("semantic digest must start with 'sha256:'")},
      {update().with("member", kMember.seq()).map(), out},
      {update().with("member", kMember.with("stage", s("S1")).map()).map(),
       err("unknown field `stage`, expected one of `source_entity_id`, `source_revision`, `receipt_digest`, "
           "`artifact_digest`")},
      {update().with("member", header(false, 3) + kMember.values(3)).map(),
       err("invalid length 3, expected struct SemanticGenerationMember with 4 elements")},
      {update().with("successor", checkpoint().without("checkpoint_digest").map()).map(),
       err("missing field `checkpoint_digest`")},
      {update().with("successor", "c0").map(), err("invalid type: unit value, expected struct SemanticGenerationCheckpoint")},
      {header(false, 3) + update().values(3),
       err("invalid length 3, expected struct SemanticGenerationCheckpointUpdate with 4 elements")},
      {m({ix(4), "00"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {m({s("expected_previous_checkpoint_digest"), "c0", ix(0), "c0"}),
       err("duplicate field `expected_previous_checkpoint_digest`")},
  });
}

}  // namespace
