// The learning writes of the decision log's `learn` operation and the requests
// two of them carry (adapter fitting, generation evaluation): read from hex
// MessagePack and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/decision/decision.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::repeat;
using ov::test::s;
namespace d = ov::protocol::decision;

// An array of `n` copies of `item`.
std::string list(std::size_t n, const std::string& item) { return ov::test::header(false, n) + repeat(item, n); }

// The window of the fit request, from_ms 1 and to_ms 1000 (cd03e8 is the MessagePack uint16 form
// of 1000); a map lacking to_ms is rejected further down.
const std::string kWindow = m({s("from_ms"), "01", s("to_ms"), "cd03e8"});
// The eight fields in declaration order, each in its shortest MessagePack form: rank 8,
// max_gain_q16 as int16 -256 (d1ff00), holdout_per_mille as uint8 200 (ccc8), min_eval_items 32.
// Cases below change one entry at a time through with, without and keyed, so each error can be
// traced to a single field.
const Entries kFit{{{"graph", s("g1")}, {"space_digest", s("sp")}, {"question_id", s("q1")}, {"window", kWindow},
                    {"rank", "08"}, {"max_gain_q16", "d1ff00"}, {"holdout_per_mille", "ccc8"},
                    {"min_eval_items", "20"}}};

// A fit request may be read as a map in any key order, as a positional sequence, or with field
// indices for keys, and it is written back as the name-keyed map in declaration order. Integer
// widths are checked against the declared Rust-style integer types, while values within range are
// kept as given.
TEST(DecisionAdapterFit, FormsAndDefaults) {
  // The canonical written form, which every accepted spelling of kFit must reproduce.
  const std::string full = kFit.map();
  // Setting question_id to nil (c0) gives the written form of a request whose question_id is
  // absent.
  const std::string no_question = kFit.with("question_id", "c0").map();
  // Each case pairs an input with the written form or the error it must produce. Worked bounds:
  // ce80000000 is uint32 2147483648, one past the i32 maximum, and it fails, while d280000000 is
  // int32 -2147483648 and it is kept. ff is the negative fixint -1, which fails for the u32
  // min_eval_items. A float fails even when it is integral. A key sent as uint8 (cc04, index 4,
  // which is rank) is accepted, but a uint16 key (cd0000) is refused as a field identifier. With
  // both rank and window removed, window is reported because it comes first in declaration order.
  check(d::t_adapter_fit_request, {
      {full, full},
      {kFit.reversed().map(), full},  // keys in any order, written in declaration order
      {kFit.seq(), full},
      {kFit.by_index(), full},
      {kFit.keyed("rank", "cc04"), full},
      // `question_id` may be left out of a map or be nil; it is written as nil
      {kFit.without("question_id").map(), no_question},
      {no_question, no_question},
      {kFit.with("question_id", "c0").seq(), no_question},
      // a sequence that stops after `space_digest` is short of `window`, at its position
      {a({s("g1"), s("sp")}), err("invalid length 3, expected struct AdapterFitRequest with 8 elements")},
      {a({s("g1")}), err("invalid length 1, expected struct AdapterFitRequest with 8 elements")},
      {"90", err("invalid length 0, expected struct AdapterFitRequest with 8 elements")},
      {kFit.seq_plus("01", 1), err("invalid length 9, expected 8 elements in sequence")},
      // nothing is interpreted: a holdout past 1000 per mille, a zero rank
      {kFit.with("holdout_per_mille", "cd1388").with("rank", "00").map(),
       kFit.with("holdout_per_mille", "cd1388").with("rank", "00").map()},
      {kFit.with("space_digest", b("sp")).map(), full},
      // widths and signs
      {kFit.with("rank", "cd0100").map(), err("invalid value: integer `256`, expected u8")},
      {kFit.with("rank", "ccff").map(), kFit.with("rank", "ccff").map()},
      {kFit.with("max_gain_q16", "ce80000000").map(), err("invalid value: integer `2147483648`, expected i32")},
      {kFit.with("max_gain_q16", "d280000000").map(), kFit.with("max_gain_q16", "d280000000").map()},
      {kFit.with("min_eval_items", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kFit.with("holdout_per_mille", "cb3ff0000000000000").map(),
       err("invalid type: floating point `1.0`, expected u16")},
      {kFit.with("graph", "01").map(), err("invalid type: integer `1`, expected a string")},
      {kFit.with("graph", "c4" "01" "ff").map(), err("invalid value: byte array, expected a string")},
      // keys
      {kFit.keyed("graph", "08"), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {kFit.keyed("graph", "cd0000"), err("invalid type: integer `0`, expected field identifier")},
      {kFit.keyed("graph", s("Graph")),
       err("unknown field `Graph`, expected one of `graph`, `space_digest`, `question_id`, `window`, `rank`, "
           "`max_gain_q16`, `holdout_per_mille`, `min_eval_items`")},
      {m({s("graph"), s("g1"), s("graph"), s("g2")}), err("duplicate field `graph`")},
      {kFit.without("rank").without("window").map(), err("missing field `window`")},
      {kFit.with("window", m({s("from_ms"), "01"})).map(), err("missing field `to_ms`")},
      {s("g1"), err("invalid type: string \"g1\", expected struct AdapterFitRequest")},
  });
}

// The same item as the hex spelled out below, kept as Entries so that its sequence form and its
// variants with one field replaced can be built.
const Entries kItem{{{"record_id", s("r1")}, {"active_q16", a({"ce00010000", "ff"})}, {"shadow_q16", "90"}}};

TEST(DecisionGenerationEval, ItemsAndScoreLists) {
  // The item of record r1 with active scores 65536 and -1 and no shadow scores.
  const std::string item = "83" + s("record_id") + s("r1") + s("active_q16") + "92ce00010000ff" + s("shadow_q16") + "90";
  // This ties the Entries helper to hand-written bytes: a fixmap header of 3 (83), then the keys
  // in the order given.
  EXPECT_EQ(kItem.map(), item);
  // Each score list is capped at 4096 entries, and exactly 4096 round-trips. Because 4097 nils
  // fail with the cap error and not with a type error, the length is checked before any entry is
  // read. d3ffffffff7fffffff is int64 -2147483649, one below the i32 minimum. A fixarray of two
  // values reports length 2 of 3, and a map key of index 3 is out of range for three fields.
  check(d::t_generation_eval_item, {
      {item, item},
      {kItem.seq(), item},
      {kItem.with("active_q16", list(4096, "01")).map(), kItem.with("active_q16", list(4096, "01")).map()},
      {kItem.with("shadow_q16", list(4097, "01")).map(), err("collection exceeds 4096 items")},
      {kItem.with("shadow_q16", list(4097, "c0")).map(), err("collection exceeds 4096 items")},
      {kItem.with("active_q16", m({s("x"), "01"})).map(),
       err("invalid type: map, expected an array containing at most 4096 items")},
      {kItem.with("active_q16", a({"ce80000000"})).map(), err("invalid value: integer `2147483648`, expected i32")},
      {kItem.with("active_q16", a({"d3ffffffff7fffffff"})).map(),
       err("invalid value: integer `-2147483649`, expected i32")},
      {"92" + s("r1") + "90", err("invalid length 2, expected struct GenerationEvalItem with 3 elements")},
      {m({"03", s("r1")}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
  });
}

// A request with nine fields: one item, top_k 10, min_eval_items 1, and max_score_psi_q16 as the
// negative fixint f0 (-16).
const Entries kEval{{{"logical", s("L")}, {"active_graph", s("ag")}, {"active_space", s("as")},
                     {"shadow_graph", s("sg")}, {"shadow_space", s("ss")}, {"items", a({kItem.map()})},
                     {"top_k", "0a"}, {"min_eval_items", "01"}, {"max_score_psi_q16", "f0"}}};

// Generation-eval requests follow the same read forms as fit requests. Items may come in either
// form, and they are written as maps.
TEST(DecisionGenerationEval, Requests) {
  const std::string full = kEval.map();
  // The written form with an empty items list, which is accepted unchanged.
  const std::string no_items = kEval.with("items", "90").map();
  // The i64 bound is exact: cf7fffffffffffffff (uint64 equal to the i64 maximum) is kept, and
  // cf8000000000000000, one above it, is refused. Items are capped at 1024. "98" is a fixarray
  // header of 8 placed before eight values, which is one short of nine. With top_k and logical
  // both missing, logical is reported because it comes first in declaration order.
  check(d::t_generation_eval_request, {
      {full, full},
      {kEval.reversed().map(), full},
      {kEval.seq(), full},
      {kEval.with("items", a({kItem.seq()})).map(), full},
      {no_items, no_items},
      // the active and shadow names may be equal, top_k zero, the score lists unequal in length
      {kEval.with("shadow_graph", s("ag")).with("top_k", "00").map(),
       kEval.with("shadow_graph", s("ag")).with("top_k", "00").map()},
      {kEval.with("max_score_psi_q16", "cf7fffffffffffffff").map(),
       kEval.with("max_score_psi_q16", "cf7fffffffffffffff").map()},
      {kEval.with("max_score_psi_q16", "cf8000000000000000").map(),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {kEval.with("items", list(1024, kItem.map())).map(), kEval.with("items", list(1024, kItem.map())).map()},
      // the cap is checked before any item is read
      {kEval.with("items", list(1025, "c0")).map(), err("collection exceeds 1024 items")},
      {kEval.with("items", "c0").map(), err("invalid type: unit value, expected an array containing at most 1024 items")},
      {kEval.with("items", a({s("r1")})).map(), err("invalid type: string \"r1\", expected struct GenerationEvalItem")},
      {kEval.with("top_k", "ce00010000").map(), err("invalid value: integer `65536`, expected u16")},
      {kEval.seq_plus("01", 1), err("invalid length 10, expected 9 elements in sequence")},
      {"98" + kEval.values(8), err("invalid length 8, expected struct GenerationEvalRequest with 9 elements")},
      {kEval.keyed("logical", "09"), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {kEval.without("top_k").without("logical").map(), err("missing field `logical`")},
      {"c0", err("invalid type: unit value, expected struct GenerationEvalRequest")},
  });
}

// A `learn` operation of the decision log around a learning write.
std::string learn(const std::string& write) { return m({s("op"), s("learn"), s("tenant_id"), s("t"), s("write"), write}); }

// A learning write is an internally tagged enum whose tag key is write, and the other fields of
// the chosen variant sit beside the tag. It may also be read as a sequence of the variant name
// followed by that variant's fields in position, and the tag may be a name, an index or a byte
// string. The output places the tag first and the fields in declaration order.
TEST(DecisionLearningWrite, TagsAndVariants) {
  const std::string fit = kFit.map();
  const std::string eval = kEval.map();
  // Fit-adapter variant: the tag and a single request field holding the fit request map.
  const std::string fit_write = m({s("write"), s("fit_adapter"), s("request"), fit});
  const std::string eval_write = m({s("write"), s("evaluate_generation"), s("request"), eval});
  // The pointer is itself internally tagged on its own pointer key, here the generation pointer
  // with logical name g.
  const std::string pointer = m({s("pointer"), s("generation"), s("logical"), s("g")});
  // A movement variant with no fields, which leaves the tag as its only entry.
  const std::string rollback = m({s("movement"), s("rollback")});
  // The move-pointer variant carries two fields, pointer then movement, which is the order in
  // which they are written.
  const std::string move = m({s("write"), s("move_pointer"), s("pointer"), pointer, s("movement"), rollback});
  // The pointer move written whole, byte for byte.
  EXPECT_EQ(move, "83a5" "7772697465" "ac" "6d6f76655f706f696e746572" "a7" "706f696e746572"
                  "82a7" "706f696e746572" "aa" "67656e65726174696f6e" "a7" "6c6f676963616c" "a167"
                  "a8" "6d6f76656d656e74" "81a8" "6d6f76656d656e74" "a8" "726f6c6c6261636b");
  // A minimal outcome: empty returned and cited lists, and nil query and path.
  const std::string outcome = m({s("record_id"), s("r"), s("returned"), "90", s("cited"), "90", s("query"), "c0",
                                 s("path"), "c0"});
  const std::string record = m({s("write"), s("record_outcome"), s("outcome"), outcome});
  // The variant list in index order (record_outcome 0 through move_pointer 3), which is why
  // integer tags 01 and 02 select fit_adapter and evaluate_generation and 04 is out of range.
  const std::string four = "one of `record_outcome`, `fit_adapter`, `evaluate_generation`, `move_pointer`";
  // An integer tag is accepted as a fixint or a uint8 (cc02) but not as a uint16 (cd0001). An
  // empty map and an empty array both report the missing write tag. An unknown field is refused
  // even when it comes before the tag, so entries are held until the variant is known. Field
  // indices are counted per variant: fit_adapter has only index 0 and move_pointer has indices 0
  // and 1. Errors from the payload surface unchanged. A fit payload under evaluate_generation
  // fails on its first key, graph.
  check(d::t_decision_log_op, {
      {learn(fit_write), learn(fit_write)},
      {learn(m({s("request"), fit, s("write"), s("fit_adapter")})), learn(fit_write)},  // the tag may come last
      {learn(a({s("fit_adapter"), kFit.seq()})), learn(fit_write)},
      {learn(m({s("write"), "01", s("request"), fit})), learn(fit_write)},
      {learn(m({s("write"), b("fit_adapter"), s("request"), fit})), learn(fit_write)},
      {learn(eval_write), learn(eval_write)},
      {learn(m({s("write"), "02", s("request"), eval})), learn(eval_write)},
      {learn(m({s("write"), "cc02", s("request"), eval})), learn(eval_write)},
      {learn(move), learn(move)},
      {learn(m({s("movement"), rollback, s("write"), s("move_pointer"), s("pointer"), pointer})), learn(move)},
      {learn(a({s("move_pointer"), a({s("generation"), s("g")}), a({s("rollback")})})), learn(move)},
      {learn(record), learn(record)},
      // the tag
      {learn(m({s("write"), "04"})), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {learn(m({s("write"), "cd0001", s("request"), fit})), err("invalid type: integer `1`, expected variant identifier")},
      {learn(m({s("write"), s("Fit_adapter")})), err("unknown variant `Fit_adapter`, expected " + four)},
      {learn("80"), err("missing field `write`")},
      {learn("90"), err("missing field `write`")},
      {learn(s("fit_adapter")), err("invalid type: string \"fit_adapter\", expected internally tagged enum LearningWrite")},
      {learn(m({s("write"), s("record_outcome"), s("outcome"), outcome, s("write"), s("record_outcome")})),
       err("duplicate field `write`")},
      // the fields, once the tag is known
      {learn(m({s("write"), s("record_outcome"), s("outcome"), outcome, s("note"), "01"})),
       err("unknown field `note`, expected `outcome`")},
      {learn(m({s("note"), "01", s("write"), s("record_outcome"), s("outcome"), outcome})),
       err("unknown field `note`, expected `outcome`")},
      {learn(m({s("write"), s("fit_adapter"), "01", fit})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {learn(m({s("write"), s("move_pointer"), "02", pointer})),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {learn(m({s("write"), s("move_pointer"), s("x"), "01"})),
       err("unknown field `x`, expected `pointer` or `movement`")},
      {learn(m({s("write"), s("fit_adapter"), s("request"), fit, s("request"), fit})),
       err("duplicate field `request`")},
      {learn(m({s("write"), s("fit_adapter")})), err("missing field `request`")},
      {learn(m({s("write"), s("move_pointer"), s("pointer"), pointer})), err("missing field `movement`")},
      {learn(m({s("write"), s("move_pointer"), s("movement"), rollback})), err("missing field `pointer`")},
      // the sequence form
      {learn(a({s("fit_adapter")})), err("invalid length 0, expected struct variant LearningWrite::FitAdapter with 1 element")},
      {learn(a({s("evaluate_generation")})),
       err("invalid length 0, expected struct variant LearningWrite::EvaluateGeneration with 1 element")},
      {learn(a({s("record_outcome")})),
       err("invalid length 0, expected struct variant LearningWrite::RecordOutcome with 1 element")},
      {learn(a({s("move_pointer"), pointer})),
       err("invalid length 1, expected struct variant LearningWrite::MovePointer with 2 elements")},
      {learn(a({s("fit_adapter"), fit, fit})), err("invalid length 2, expected 1 element in sequence")},
      {learn(a({s("move_pointer"), pointer, rollback, "c0"})), err("invalid length 3, expected 2 elements in sequence")},
      // errors of the payloads pass through
      {learn(m({s("write"), s("fit_adapter"), s("request"), kFit.with("rank", "cd0100").map()})),
       err("invalid value: integer `256`, expected u8")},
      {learn(m({s("write"), s("evaluate_generation"), s("request"), fit})),
       err("unknown field `graph`, expected one of `logical`, `active_graph`, `active_space`, `shadow_graph`, "
           "`shadow_space`, `items`, `top_k`, `min_eval_items`, `max_score_psi_q16`")},
  });
}

}  // namespace
