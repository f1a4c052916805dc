// The knowledge-gap operations and `Discover`: their params read from the
// request map and written back canonically, the gap records read from their map
// and sequence forms, the two gap enumerations (whose variant indices differ),
// and the discovery scope, outcome and counts that fleet records carry.
#include <gtest/gtest.h>

#include <string>

#include "protocol/knowledge/knowledge.hpp"
#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

namespace kn = ov::protocol::knowledge;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::request_params;
using ov::test::s;

// Every operation case goes through the method codec, so a method name and its params are read and
// written together as one body. Each body is built with method_body from a variant name and a
// params value. Errors raised inside the params therefore appear here exactly as the struct codecs
// raise them.
const ov::codec::Type& kMethod = ov::protocol::t_method;

// Hex of the MessagePack nil marker. The check cases spell every encoding as hex text, so nil
// fields, nil params and nil variant payloads are written with this.
const std::string kNil = "c0";
// The uint 32 form of the largest u32. Inputs holding the same value in the uint 64 form are
// expected back in this shorter form, for the severity and the list limit.
const std::string kU32Max = "ceffffffff";
// The uint 64 form of the largest u64. No shorter form holds this value, so it is written back as
// given for revisions, attempts and Discover's k.
const std::string kU64Max = "cfffffffffffffffff";

// ---- the documented bodies, byte for byte

TEST(KnowledgeGaps, DocumentedBodies) {
  // Each input is loose in some way and must come back as exactly the bytes shown. The upsert's
  // keys arrive out of order. The transition params arrive as a six-element sequence: its revision
  // is kU64Max, and its target is the one-key map of variant index 1, which is resolved in the
  // target list of TransitionRequest. GapGet's keys arrive as field indexes 1 and 0, and
  // Discover's keys arrive in reverse order. The empty reference and idempotency key of the
  // transition are written back as empty texts.
  check(kMethod, {
      // An upsert without domain and concept ids gets both written back, empty.
      {method_body("GapUpsert", request_params(m({
           s("idempotency_key"), s("k1"), s("work"), m({s("max_attempts"), "03", s("kind"), s("probe")}),
           s("evidence"), a({a({s("d"), s("k"), s("r")})}), s("severity_ppm"), "ce001e8480",
           s("statement"), s("why"), s("signature"), s("sig"), s("source"), s("s"), s("gap_id"), s("g1"),
           s("tenant"), s("t1")}))),
       "82a66d6574686f64a9476170557073657274a6706172616d7381a7726571756573748ba674656e616e74a27431a66761705f"
       "6964a26731a6736f75726365a173a97369676e6174757265a3736967a973746174656d656e74a3776879a6646f6d61696e"
       "a0ac73657665726974795f70706dce001e8480ab636f6e636570745f69647390a865766964656e63659183a6646967657374"
       "a164a46b696e64a16ba97265666572656e6365a172a4776f726b82a46b696e64a570726f6265ac6d61785f617474656d7074"
       "7303af6964656d706f74656e63795f6b6579a26b31"},
      {method_body("GapTransition", request_params(a({s("t1"), s("g1"), kU64Max, m({"01", kNil}), s(""), s("")}))),
       "82a66d6574686f64ad4761705472616e736974696f6ea6706172616d7381a77265717565737486a674656e616e74a27431a6"
       "6761705f6964a26731b165787065637465645f7265766973696f6ecfffffffffffffffffa2746fa87265736f6c766564a972"
       "65666572656e6365a0af6964656d706f74656e63795f6b6579a0"},
      {method_body("GapSettle", request_params(m({s("gap_id"), s("g1"), s("idempotency_key"), s("k1"), s("tenant"), s("t1")}))),
       "82a66d6574686f64a9476170536574746c65a6706172616d7381a77265717565737483a674656e616e74a27431a66761705f"
       "6964a26731af6964656d706f74656e63795f6b6579a26b31"},
      {method_body("GapGet", m({"01", s("g1"), "00", s("t1")})),
       "82a66d6574686f64a6476170476574a6706172616d7382a674656e616e74a27431a66761705f6964a26731"},
      // Only tenant and limit: the filters and the cursor are written as nil.
      {method_body("GapList", request_params(m({s("limit"), "14", s("tenant"), s("t1")}))),
       "82a66d6574686f64a74761704c697374a6706172616d7381a77265717565737485a674656e616e74a27431a6737461747573"
       "c0a6736f75726365c0a6637572736f72c0a56c696d697414"},
      {method_body("Discover", m({s("k"), "00", s("query_embedding"), "90", s("keywords"), "90"})),
       "82a66d6574686f64a8446973636f766572a6706172616d7383a86b6579776f72647390af71756572795f656d62656464696e"
       "6790a16b00"},
  });
}

// ---- params maps of the gap operations

TEST(KnowledgeGaps, ParamsMaps) {
  // Settle params in declaration order, which is also their written order. They serve as both the
  // loose input and the expected params of each wrapped body.
  const std::string settle = m({s("tenant"), s("t"), s("gap_id"), s("g"), s("idempotency_key"), s("k")});
  // GapGet params are the two texts themselves, tenant then gap_id, which are field indexes 0 and
  // 1.
  const std::string get = m({s("tenant"), s("t"), s("gap_id"), s("g")});
  // The wrapper struct has the single field request. Its key is accepted as text, as bin, or as
  // index 0 in the fixint, uint 8 and uint 64 forms. The uint 16, uint 32 and negative forms are
  // refused as field identifiers. Key errors are raised before the value is read, which is why the
  // GapUpsert cases can carry settle params. The variants take only the map form, so a sequence or
  // a nil body fails at the variant. A nil inside the wrapper fails at the request struct instead.
  check(kMethod, {
      {method_body("GapSettle", m({"00", settle})), method_body("GapSettle", request_params(settle))},
      {method_body("GapSettle", m({b("request"), settle})), method_body("GapSettle", request_params(settle))},
      {method_body("GapSettle", m({"cc00", settle})), method_body("GapSettle", request_params(settle))},
      {method_body("GapSettle", m({"cf0000000000000000", settle})), method_body("GapSettle", request_params(settle))},
      {method_body("GapSettle", "80"), err("missing field `request`")},
      {method_body("GapSettle", m({s("request"), settle, s("request"), "c3"})), err("duplicate field `request`")},
      {method_body("GapUpsert", m({s("requests"), settle})), err("unknown field `requests`, expected `request`")},
      {method_body("GapUpsert", m({"01", settle})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("GapUpsert", m({"cd0000", settle})), err("invalid type: integer `0`, expected field identifier")},
      {method_body("GapUpsert", m({"ce00000000", settle})), err("invalid type: integer `0`, expected field identifier")},
      {method_body("GapUpsert", m({"ff", settle})), err("invalid type: integer `-1`, expected field identifier")},
      {method_body("GapUpsert", a({settle})), err("invalid type: sequence, expected struct variant Method::GapUpsert")},
      {method_body("GapTransition", a({settle})),
       err("invalid type: sequence, expected struct variant Method::GapTransition")},
      {method_body("GapSettle", kNil), err("invalid type: unit value, expected struct variant Method::GapSettle")},
      {method_body("GapList", a({a({s("t"), "05"})})), err("invalid type: sequence, expected struct variant Method::GapList")},
      {method_body("GapSettle", request_params(kNil)), err("invalid type: unit value, expected struct GapSettleRequest")},
      // GapGet takes its two texts directly, not wrapped in a request.
      {method_body("GapGet", m({s("gap_id"), s("g"), s("tenant"), s("t")})), method_body("GapGet", get)},
      {method_body("GapGet", request_params(get)), err("unknown field `request`, expected `tenant` or `gap_id`")},
      {method_body("GapGet", m({s("tenant"), s("t")})), err("missing field `gap_id`")},
      {method_body("GapGet", "80"), err("missing field `tenant`")},
      {method_body("GapGet", m({s("tenant"), s("t"), s("tenant"), s("u")})), err("duplicate field `tenant`")},
      {method_body("GapGet", m({"02", s("g")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("GapGet", a({s("t"), s("g")})), err("invalid type: sequence, expected struct variant Method::GapGet")},
      {method_body("GapGet", m({s("tenant"), kNil, s("gap_id"), s("g")})), err("invalid type: unit value, expected a string")},
  });
}

// ---- GapUpsertRequest, GapEvidenceInput, GapWorkSpec

const std::string kEvidence = m({s("digest"), s("d"), s("kind"), s("k"), s("reference"), s("r")});
// Evidence and work entries in declaration order, so each is its own canonical written form and
// can be embedded unchanged in the upsert.
const std::string kWork = m({s("kind"), s("probe"), s("max_attempts"), "03"});

// Upsert entries in declaration order; their map is the canonical form. The cases derive variants
// from it by replacing, dropping or adding entries, and by writing it reversed, keyed by field
// index, or as a sequence.
const Entries kUpsert{{
    {"tenant", s("t")},
    {"gap_id", s("g")},
    {"source", s("src")},
    {"signature", s("sig")},
    {"statement", s("st")},
    {"domain", s("dom")},
    {"severity_ppm", "cd03e8"},
    {"concept_ids", a({s("c1"), s("c2")})},
    {"evidence", a({kEvidence})},
    {"work", kWork},
    {"idempotency_key", s("k")},
}};
// The field list the unknown-field error quotes, in declaration order, joined with commas and a
// final field name.
const std::string kUpsertNames =
    "one of `tenant`, `gap_id`, `source`, `signature`, `statement`, `domain`, `severity_ppm`, `concept_ids`, "
    "`evidence`, `work`, `idempotency_key`";

// The second check fixes the value forms. Text arrives as str 8, bin or fixstr and is written as
// plain text. severity_ppm accepts any integer encoding within the u32 range and is written in the
// shortest unsigned form: a uint 64 holding the u32 maximum becomes kU32Max, and an int 8 zero
// becomes fixint zero. 2^32, -1, a float and nil all fail. Empty evidence and concept lists are
// kept, but evidence given as a single map is refused.
TEST(KnowledgeGaps, UpsertRequest) {
  // Each case here is read with this request type alone, without the method wrapper.
  const auto& t = kn::t_gap_upsert_request;
  // The canonical form that every loose input in the first check must become.
  const std::string full = kUpsert.map();
  // domain and concept_ids are the only fields that may be absent from the map. They are written
  // back as the empty text and the empty sequence. A nil in either is still refused, as the cases
  // below show.
  const std::string defaulted = kUpsert.with("domain", s("")).with("concept_ids", "90").map();
  // The expected-length text that short-sequence errors of this struct carry.
  const std::string expect_11 = "struct GapUpsertRequest with 11 elements";
  // Missing required fields are reported in declaration order, so dropping both source and
  // evidence names source. The severity key may be given as bin. Index 11 is one past the last
  // field and is out of range, while a uint 16 index is refused as an identifier before its value
  // is considered. A sequence longer than eleven elements names its own length instead.
  check(t, {
      {full, full},
      {kUpsert.reversed().map(), full},
      {kUpsert.by_index(), full},
      {kUpsert.seq(), full},
      {kUpsert.keyed("severity_ppm", b("severity_ppm")), full},
      {kUpsert.without("domain").without("concept_ids").map(), defaulted},
      // Defaults hold in the sequence form only where the array ends before them;
      // every later field is required, so short arrays name the next required one.
      {a({s("t"), s("g"), s("src"), s("sig"), s("st")}), err("invalid length 6, expected " + expect_11)},
      {a({s("t"), s("g"), s("src"), s("sig"), s("st"), s("dom"), "01"}), err("invalid length 8, expected " + expect_11)},
      {a({s("t"), s("g"), s("src")}), err("invalid length 3, expected " + expect_11)},
      {"90", err("invalid length 0, expected " + expect_11)},
      {"9a" + kUpsert.values(10), err("invalid length 10, expected " + expect_11)},
      {kUpsert.seq_plus(s("x"), 1), err("invalid length 12, expected 11 elements in sequence")},
      {kUpsert.without("work").map(), err("missing field `work`")},
      {kUpsert.without("source").without("evidence").map(), err("missing field `source`")},
      {kUpsert.with("work", kNil).map(), err("invalid type: unit value, expected struct GapWorkSpec")},
      {kUpsert.with("extra", "01").map(), err("unknown field `extra`, expected " + kUpsertNames)},
      {kUpsert.keyed("severity_ppm", "0b"), err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {kUpsert.keyed("severity_ppm", "cd0006"), err("invalid type: integer `6`, expected field identifier")},
      {kUpsert.with("tenant", kNil).map(), err("invalid type: unit value, expected a string")},
      {kUpsert.with("domain", kNil).map(), err("invalid type: unit value, expected a string")},
      {kUpsert.with("statement", b("\xff")).map(), err("invalid value: byte array, expected a string")},
      {kUpsert.with("concept_ids", kNil).map(), err("invalid type: unit value, expected a sequence")},
      {kUpsert.with("concept_ids", a({"01"})).map(), err("invalid type: integer `1`, expected a string")},
      {"c0", err("invalid type: unit value, expected struct GapUpsertRequest")},
  });
  // Field values: text forms, the severity's whole u32 range, empty lists.
  check(t, {
      {kUpsert.with("statement", b("why")).map(), kUpsert.with("statement", s("why")).map()},
      {kUpsert.with("statement", "d903776879").map(), kUpsert.with("statement", s("why")).map()},
      {kUpsert.with("tenant", s("")).map(), kUpsert.with("tenant", "a0").map()},
      {kUpsert.with("severity_ppm", "ce001e8480").map(), kUpsert.with("severity_ppm", "ce001e8480").map()},
      {kUpsert.with("severity_ppm", "cf00000000ffffffff").map(), kUpsert.with("severity_ppm", kU32Max).map()},
      {kUpsert.with("severity_ppm", "d000").map(), kUpsert.with("severity_ppm", "00").map()},
      {kUpsert.with("severity_ppm", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {kUpsert.with("severity_ppm", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kUpsert.with("severity_ppm", "cb3ff0000000000000").map(), err("invalid type: floating point `1.0`, expected u32")},
      {kUpsert.with("severity_ppm", kNil).map(), err("invalid type: unit value, expected u32")},
      {kUpsert.with("evidence", "90").with("concept_ids", "90").map(),
       kUpsert.with("evidence", "90").with("concept_ids", "90").map()},
      {kUpsert.with("evidence", kEvidence).map(), err("invalid type: map, expected a sequence")},
      {kUpsert.with("evidence", a({kEvidence, kNil})).map(), err("invalid type: unit value, expected struct GapEvidenceInput")},
  });
}

// Both nested records are read on their own here, separately from the upsert that carries them.
TEST(KnowledgeGaps, EvidenceAndWork) {
  // Evidence keys may arrive as indexes in reverse order and are written back by name. The digest,
  // kind and reference are all required, unknown keys are refused, and the sequence form must have
  // exactly three elements.
  check(kn::t_gap_evidence_input, {
      {kEvidence, kEvidence},
      {a({s("d"), s("k"), s("r")}), kEvidence},
      {m({"02", s("r"), "01", s("k"), "00", s("d")}), kEvidence},
      // The digest is a text like the others: never decoded, any content.
      {m({s("digest"), s(""), s("kind"), s(""), s("reference"), s("")}), m({s("digest"), "a0", s("kind"), "a0", s("reference"), "a0"})},
      {m({s("digest"), s("d"), s("reference"), s("r")}), err("missing field `kind`")},
      {m({s("hash"), s("d")}), err("unknown field `hash`, expected one of `digest`, `kind`, `reference`")},
      {m({"03", s("d")}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {a({s("d"), s("k")}), err("invalid length 2, expected struct GapEvidenceInput with 3 elements")},
      {a({s("d"), s("k"), s("r"), s("x")}), err("invalid length 4, expected 3 elements in sequence")},
      {s("d"), err("invalid type: string \"d\", expected struct GapEvidenceInput")},
  });
  // max_attempts covers the whole u64 range, zero and kU64Max included. A float is refused even
  // when it holds a whole number. The sequence form must have both fields.
  check(kn::t_gap_work_spec, {
      {kWork, kWork},
      {a({s("probe"), "00"}), m({s("kind"), s("probe"), s("max_attempts"), "00"})},
      {a({s("probe"), kU64Max}), m({s("kind"), s("probe"), s("max_attempts"), kU64Max})},
      {m({s("kind"), s("probe"), s("max_attempts"), "03", s("deadline"), "01"}),
       err("unknown field `deadline`, expected `kind` or `max_attempts`")},
      {m({s("kind"), s("probe"), s("max_attempts"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      {m({s("kind"), s("probe"), s("max_attempts"), "ca3f800000"}), err("invalid type: floating point `1.0`, expected u64")},
      {m({s("kind"), s("probe")}), err("missing field `max_attempts`")},
      {m({"02", "01"}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({s("probe")}), err("invalid length 1, expected struct GapWorkSpec with 2 elements")},
  });
}

// ---- transitions and settlement

const Entries kTransition{{
    {"tenant", s("t")},
    {"gap_id", s("g")},
    {"expected_revision", "07"},
    {"to", s("resolved")},
    {"reference", s("ref")},
    {"idempotency_key", s("k")},
}};

// The transition request has six required fields and no defaults, so a five-element sequence is
// refused, and dropping two fields names the earlier one.
TEST(KnowledgeGaps, TransitionRequest) {
  const auto& t = kn::t_gap_transition_request;
  const std::string full = kTransition.map();
  // The field list the unknown-field error quotes, in declaration order.
  const std::string names = "one of `tenant`, `gap_id`, `expected_revision`, `to`, `reference`, `idempotency_key`";
  // The to key may be given as its field index 3 in the uint 64 form, while index 6 is out of
  // range. expected_revision accepts any integer encoding of a u64 and is written shortest, so the
  // int 64 form of 255 comes back as uint 8. Zero and kU64Max are kept, and empty texts stay
  // present.
  check(t, {
      {full, full},
      {kTransition.reversed().map(), full},
      {kTransition.seq(), full},
      {kTransition.by_index(), full},
      {kTransition.keyed("to", "cf0000000000000003"), full},
      {a({s("t"), s("g"), "07", s("resolved"), s("ref")}), err("invalid length 5, expected struct GapTransitionRequest with 6 elements")},
      {kTransition.seq_plus(s("x"), 1), err("invalid length 7, expected 6 elements in sequence")},
      {kTransition.with("extra", "01").map(), err("unknown field `extra`, expected " + names)},
      {kTransition.without("gap_id").without("reference").map(), err("missing field `gap_id`")},
      {kTransition.keyed("to", "06"), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {kTransition.with("idempotency_key", kNil).map(), err("invalid type: unit value, expected a string")},
      {kTransition.with("reference", s("")).with("idempotency_key", s("")).map(),
       kTransition.with("reference", "a0").with("idempotency_key", "a0").map()},
      {kTransition.with("expected_revision", "d300000000000000ff").map(), kTransition.with("expected_revision", "ccff").map()},
      {kTransition.with("expected_revision", "00").map(), kTransition.with("expected_revision", "00").map()},
      {kTransition.with("expected_revision", kU64Max).map(), kTransition.with("expected_revision", kU64Max).map()},
      {kTransition.with("expected_revision", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kTransition.with("expected_revision", "cb3ff0000000000000").map(), err("invalid type: floating point `1.0`, expected u64")},
      {s("t"), err("invalid type: string \"t\", expected struct GapTransitionRequest")},
  });
  // The target: three variants, indexed from "specified"; "open" is no target.
  const std::string resolved = kTransition.map();
  // The variant names the unknown-variant error quotes, in index order.
  const std::string targets = "one of `specified`, `resolved`, `deferred`";
  // A target is read from its name or from a one-key map whose value is nil or an empty map. The
  // map key may be the name as text or bin, or an index in the fixint or uint 8 form; uint 8 zero
  // picks specified. The target is always written back as the plain name. Names are
  // case-sensitive. An integer or bin on its own, a map of zero or two keys, a non-unit value,
  // index 3 and a uint 16 index all fail.
  check(t, {
      {kTransition.with("to", m({s("resolved"), kNil})).map(), resolved},
      {kTransition.with("to", m({s("resolved"), "80"})).map(), resolved},
      {kTransition.with("to", m({"01", kNil})).map(), resolved},
      {kTransition.with("to", m({b("resolved"), kNil})).map(), resolved},
      {kTransition.with("to", m({"cc00", kNil})).map(), kTransition.with("to", s("specified")).map()},
      {kTransition.with("to", s("deferred")).map(), kTransition.with("to", s("deferred")).map()},
      {kTransition.with("to", s("open")).map(), err("unknown variant `open`, expected " + targets)},
      {kTransition.with("to", s("Resolved")).map(), err("unknown variant `Resolved`, expected " + targets)},
      {kTransition.with("to", m({s("resolved"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {kTransition.with("to", "01").map(), err("invalid type: integer `1`, expected string or map")},
      {kTransition.with("to", b("resolved")).map(), err("invalid type: byte array, expected string or map")},
      {kTransition.with("to", m({s("resolved"), kNil, s("deferred"), kNil})).map(),
       err("invalid value: map, expected map with a single key")},
      {kTransition.with("to", "80").map(), err("invalid value: map, expected map with a single key")},
      {kTransition.with("to", m({"03", kNil})).map(), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {kTransition.with("to", m({"cd0001", kNil})).map(), err("invalid type: integer `1`, expected variant identifier")},
  });
}

// Settlement carries only the tenant, the gap and the idempotency key, all of them required. A
// target key such as to is unknown here.
TEST(KnowledgeGaps, SettleRequest) {
  const Entries settle{{{"tenant", s("t")}, {"gap_id", s("g")}, {"idempotency_key", s("k")}}};
  // The two appended elements bring the sequence to five, which is past its three fields.
  check(kn::t_gap_settle_request, {
      {settle.seq(), settle.map()},
      {settle.reversed().map(), settle.map()},
      {a({s("t"), s("g")}), err("invalid length 2, expected struct GapSettleRequest with 3 elements")},
      {settle.seq_plus(s("x") + s("y"), 2), err("invalid length 5, expected 3 elements in sequence")},
      {settle.with("to", s("resolved")).map(), err("unknown field `to`, expected one of `tenant`, `gap_id`, `idempotency_key`")},
      {settle.without("idempotency_key").map(), err("missing field `idempotency_key`")},
      {settle.keyed("gap_id", "03"), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
  });
}

// ---- listing and the gap status

const Entries kList{{
    {"tenant", s("t")},
    {"status", s("open")},
    {"source", s("src")},
    {"cursor", s("c")},
    {"limit", "05"},
}};

// The filters status, source and cursor are optional. Unlike the upsert defaults, they are written
// back as nil keys rather than left out, so every written map in these cases has five entries.
TEST(KnowledgeGaps, ListRequest) {
  const auto& t = kn::t_gap_list_request;
  const std::string full = kList.map();
  // All three filters are none. Leaving them out, giving them as nil, or passing nil in the
  // sequence form all produce this.
  const std::string bare = kList.with("status", kNil).with("source", kNil).with("cursor", kNil).map();
  // The expected-length text shared by the short-sequence errors below.
  const std::string expect_5 = "struct GapListRequest with 5 elements";
  // tenant and limit are required. A one-element sequence reports the same length 4 as a
  // four-element one, the point where the required limit is missing. limit takes the u32 range and
  // is written shortest, so the uint 64 form of the u32 maximum becomes kU32Max, while 2^32, -1
  // and nil fail.
  check(t, {
      {full, full},
      {kList.reversed().map(), full},
      {kList.seq(), full},
      {kList.by_index(), full},
      {kList.without("status").without("source").without("cursor").map(), bare},
      {a({s("t"), kNil, kNil, kNil, "05"}), bare},
      {kList.with("status", kNil).with("source", kNil).with("cursor", kNil).map(), bare},
      // An empty text is present, not none.
      {kList.with("source", s("")).with("cursor", s("")).map(), kList.with("source", "a0").with("cursor", "a0").map()},
      {a({s("t")}), err("invalid length 4, expected " + expect_5)},
      {a({s("t"), kNil, kNil, kNil}), err("invalid length 4, expected " + expect_5)},
      {"90", err("invalid length 0, expected " + expect_5)},
      {kList.seq_plus(kNil, 1), err("invalid length 6, expected 5 elements in sequence")},
      // a nil filter is none, yet its key counts as seen
      {kList.with("status", kNil).with("again", kNil).keyed("again", s("status")), err("duplicate field `status`")},
      {kList.without("limit").map(), err("missing field `limit`")},
      {kList.without("limit").without("tenant").map(), err("missing field `tenant`")},
      {kList.with("page", "01").map(), err("unknown field `page`, expected one of `tenant`, `status`, `source`, `cursor`, `limit`")},
      {kList.keyed("limit", "05"), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {kList.with("limit", "00").map(), kList.with("limit", "00").map()},
      {kList.with("limit", "cf00000000ffffffff").map(), kList.with("limit", kU32Max).map()},
      {kList.with("limit", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {kList.with("limit", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kList.with("limit", kNil).map(), err("invalid type: unit value, expected u32")},
      {kList.with("tenant", kNil).map(), err("invalid type: unit value, expected a string")},
      {kList.with("cursor", "01").map(), err("invalid type: integer `1`, expected a string")},
      {"c3", err("invalid type: boolean `true`, expected struct GapListRequest")},
  });
  // The status: four variants, indexed from "open".
  const std::string statuses = "one of `open`, `specified`, `resolved`, `deferred`";
  // A status is read as a name, or as a one-key map whose key is a name or an index in the fixint
  // or uint 64 form and whose value is nil or an empty map. It is written back as the plain name:
  // index 1 is specified, 2 is resolved and 3 is deferred. The int 8 form of zero is refused as a
  // variant identifier, and a non-unit value such as the empty text fails.
  check(t, {
      {kList.with("status", m({s("deferred"), kNil})).map(), kList.with("status", s("deferred")).map()},
      {kList.with("status", m({"03", kNil})).map(), kList.with("status", s("deferred")).map()},
      {kList.with("status", m({"01", kNil})).map(), kList.with("status", s("specified")).map()},
      {kList.with("status", m({"cf0000000000000002", "80"})).map(), kList.with("status", s("resolved")).map()},
      {kList.with("status", s("Open")).map(), err("unknown variant `Open`, expected " + statuses)},
      {kList.with("status", m({s("open"), kNil, s("resolved"), kNil})).map(),
       err("invalid value: map, expected map with a single key")},
      {kList.with("status", "00").map(), err("invalid type: integer `0`, expected string or map")},
      {kList.with("status", m({"04", kNil})).map(), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {kList.with("status", m({"d000", kNil})).map(), err("invalid type: integer `0`, expected variant identifier")},
      {kList.with("status", m({s("open"), s("")})).map(), err("invalid type: string \"\", expected unit")},
  });
}

// ---- Discover

const Entries kDiscover{{
    {"keywords", a({s("rust"), b("graph")})},
    {"query_embedding", a({"01", "ca3f000000", "cb3fb999999999999a"})},
    {"k", "cc80"},
}};
// The written form of kDiscover. The bin keyword comes back as text, and every embedding element,
// whether fixint, f32 or f64, is written as an f32, with the f64 narrowed to single precision. k
// keeps its uint 8 form.
const std::string kDiscoverWritten =
    m({s("keywords"), a({s("rust"), s("graph")}), s("query_embedding"), a({"ca3f800000", "ca3f000000", "ca3dcccccd"}),
       s("k"), "cc80"});

// Discover params are read only from a map, by name or by field index, and k and keywords must be
// present.
TEST(KnowledgeGaps, DiscoverParams) {
  // Wraps a params value in a Discover method body so each case needs only its params.
  auto body = [](const std::string& params) { return method_body("Discover", params); };
  // The field list the unknown-field error quotes, in declaration order.
  const std::string names = "one of `keywords`, `query_embedding`, `k`";
  // k is a usize: the largest u64 is kept, while -1, nil and a float holding a whole number fail.
  // Field index 3 is out of range, and a uint 16 index is refused as an identifier. Keywords must
  // be texts, and bin that is not valid UTF-8 fails. Each embedding element must be a number, so
  // text and nil fail, and the embedding itself must be a sequence.
  check(kMethod, {
      {body(kDiscover.map()), body(kDiscoverWritten)},
      {body(kDiscover.reversed().map()), body(kDiscoverWritten)},
      {body(kDiscover.by_index()), body(kDiscoverWritten)},
      {body(kDiscover.seq()), err("invalid type: sequence, expected struct variant Method::Discover")},
      {body(kDiscover.without("k").map()), err("missing field `k`")},
      {body("80"), err("missing field `keywords`")},
      {body(kDiscover.with("limit", "01").map()), err("unknown field `limit`, expected " + names)},
      {body(m({s("k"), "01", s("keywords"), "90", s("k"), "c3"})), err("duplicate field `k`")},
      {body(kDiscover.keyed("k", "03")), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {body(kDiscover.keyed("k", "cd0002")), err("invalid type: integer `2`, expected field identifier")},
      {body(kDiscover.with("k", "cb4014000000000000").map()), err("invalid type: floating point `5.0`, expected usize")},
      {body(kDiscover.with("k", "ff").map()), err("invalid value: integer `-1`, expected usize")},
      {body(kDiscover.with("k", kNil).map()), err("invalid type: unit value, expected usize")},
      {body(kDiscover.with("k", kU64Max).map()),
       body(m({s("keywords"), a({s("rust"), s("graph")}), s("query_embedding"),
               a({"ca3f800000", "ca3f000000", "ca3dcccccd"}), s("k"), kU64Max}))},
      {body(kDiscover.with("keywords", kNil).map()), err("invalid type: unit value, expected a sequence")},
      {body(kDiscover.with("keywords", a({"01"})).map()), err("invalid type: integer `1`, expected a string")},
      {body(kDiscover.with("keywords", a({b("\xff")})).map()), err("invalid value: byte array, expected a string")},
      {body(kDiscover.with("query_embedding", s("x")).map()), err("invalid type: string \"x\", expected a sequence")},
      {body(kDiscover.with("query_embedding", a({s("x")})).map()), err("invalid type: string \"x\", expected f32")},
      {body(kDiscover.with("query_embedding", a({kNil})).map()), err("invalid type: unit value, expected f32")},
      // Non-finite values pass; a double past the single range becomes infinity.
      {body(kDiscover.with("query_embedding", a({"cb7ff8000000000000", "cbfff0000000000000", "cb7fefffffffffffff"})).map()),
       body(m({s("keywords"), a({s("rust"), s("graph")}), s("query_embedding"),
               a({"ca7fc00000", "caff800000", "ca7f800000"}), s("k"), "cc80"}))},
  });
}

// ---- discovery scope, outcome and counts: what the fleet catalog's own cases leave out

TEST(KnowledgeGaps, DiscoveryRecords) {
  // A valid digest: 64 lowercase hexadecimal characters.
  const std::string digest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  // The expected written oauth scope. Its digest is given a str 8 header because 64 characters
  // exceed the fixstr limit of 31.
  const std::string grant = m({s("authority"), s("oauth_grant"), s("grant_digest"), "d940" + ov::test::compact_hex(digest)});
  // The written form of a tenant_local scope: the authority key alone.
  const std::string tenant = m({s("authority"), s("tenant_local")});
  // The message both digest shape errors share, whether one character is uppercase or one is
  // missing.
  const std::string hex_error = "value must be exactly 32 bytes encoded as lowercase hex";
  // One uppercase character makes an otherwise valid digest break the lowercase rule.
  std::string upper = digest;
  upper[10] = 'A';
  // The authority key selects the variant, and the other keys belong to that variant. tenant_local
  // drops a grant_digest key and is written with the authority alone, while oauth_grant requires
  // the digest and refuses other keys. The authority may be given as index 1. The digest must be
  // text of exactly 64 lowercase hex characters, and bin is refused by type. In sequence form the
  // tag is followed by exactly its variant's fields: none for tenant_local and one for
  // oauth_grant. An empty sequence lacks the tag.
  check(kn::t_discovery_scope, {
      {m({s("authority"), s("tenant_local"), s("grant_digest"), s("x")}), tenant},
      {m({s("authority"), "01", s("grant_digest"), s(digest)}), grant},
      {m({s("authority"), s("oauth_grant"), s("grant_digest"), s(digest), s("note"), s("x")}),
       err("unknown field `note`, expected `grant_digest`")},
      {m({s("grant_digest"), s(digest)}), err("missing field `authority`")},
      {m({s("authority"), s("tenant")}), err("unknown variant `tenant`, expected `tenant_local` or `oauth_grant`")},
      {m({s("authority"), s("oauth_grant"), s("grant_digest"), s(upper)}), err(hex_error)},
      {m({s("authority"), s("oauth_grant"), s("grant_digest"), s(digest.substr(1))}), err(hex_error)},
      {m({s("authority"), s("oauth_grant"), s("grant_digest"), "c420" + std::string(64, '0')}),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {a({s("oauth_grant"), s(digest), s(digest)}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("tenant_local"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      {"90", err("missing field `authority`")},
  });
  // The outcome's status selects the variant. unreachable carries an error text, which stays
  // present when empty and is read from bin as text. Its sequence form is the status plus exactly
  // one field, and a repeated status key fails.
  check(kn::t_discovery_outcome, {
      {m({s("status"), s("unreachable"), s("error"), s("")}), m({s("status"), s("unreachable"), s("error"), "a0"})},
      {m({s("status"), s("unreachable"), s("error"), b("e")}), m({s("status"), s("unreachable"), s("error"), s("e")})},
      {a({s("unreachable"), s("e"), s("f")}), err("invalid length 2, expected 1 element in sequence")},
      {m({s("status"), s("reachable"), s("status"), s("reachable")}), err("duplicate field `status`")},
  });
  // Four u32 counts in declaration order, with zeros and one at the u32 maximum. They are written
  // back unchanged.
  const std::string counts = m({s("tools"), "03", s("skills"), "00", s("prompts"), "00", s("resources"), "ceffffffff"});
  // All four counts are required, the sequence form takes exactly four, and a float is refused
  // even when it is whole.
  check(kn::t_discovery_counts, {
      {counts, counts},
      {m({s("tools"), "03", s("skills"), "00"}), err("missing field `prompts`")},
      {a({"01", "02", "03", "04", "05"}), err("invalid length 5, expected 4 elements in sequence")},
      {m({s("tools"), "cb3ff0000000000000"}), err("invalid type: floating point `1.0`, expected u32")},
      {s("x"), err("invalid type: string \"x\", expected struct DiscoveryCounts")},
  });
}

}  // namespace
