// The records a policy-evolution request carries beside its captures: training
// methods, estimators and adapters, training runs with their status and output,
// model policy versions, policy evaluations with their metrics, named
// evaluators, held blob references and the open-weight capability. Each case is
// read from hand-written MessagePack and written back in the one canonical form.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/component/component.hpp"
#include "protocol/evolution/evolution.hpp"
#include "protocol/storage/held_blob_ref.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::compact_hex;
using ov::test::err;
using ov::test::m;
using ov::test::s;
using ov::test::digest;
using ov::test::repeat;
namespace ev = ov::protocol::evolution;
namespace st = ov::protocol::storage;
namespace cp = ov::protocol::component;

// MessagePack nil, used both as the value of an absent optional field and as a wrong-typed input.
const std::string kNil = "c0";
// Refusal shared by every digest given as a string of the wrong length or case: 64 'A', 63 'a', 65
// 'f', or 63 'c' plus one 'C'.
const std::string kNotHex = "value must be exactly 32 bytes encoded as lowercase hex";
// A digest given as 32 raw bytes ("c420" bin8) is refused by type; only the hex string form is
// read.
const std::string kDigestType = "invalid type: byte array, expected exactly 64 lowercase hexadecimal characters";
// Suffix joined after "invalid type: <kind>, ", so a single text covers ids given as a byte array
// or as nil.
const std::string kIdType = "expected a canonical opaque id containing at most 1024 bytes";
// An empty id and one of 1025 bytes get this message, and an id of exactly 1024 bytes is accepted.
const std::string kIdLength = "opaque id must contain 1..=1024 bytes";
// Blanks and '+' are refused, while ':', '/', '@' and '#' pass, as in "cap:1", "wi/2", "v@3" and
// "a1/b:c@d#e".
const std::string kIdAlphabet = "opaque id must use the canonical ASCII identifier alphabet";

// ---- training methods, estimators and adapters

const std::string kSft = "81a6" "6d6574686f64" "a3" "736674";  // {"method": "sft"}, byte for byte
// Training method map with only its tag. Fieldless methods are written this way; for klpo it lacks
// the estimator and so draws the missing-field refusal.
std::string method(const std::string& name) { return m({s("method"), s(name)}); }
// KL estimator map with only its tag, the form for fieldless estimators.
std::string estimator(const std::string& name) { return m({s("estimator"), s(name)}); }
// The k argument is raw MessagePack, so cases can pass out-of-range widths, negatives or strings
// and see the u16 check.
std::string top_k(const std::string& k) { return m({s("estimator"), s("top_k"), s("k"), k}); }
// Canonical klpo form: tag first, then the estimator.
std::string klpo(const std::string& est) { return m({s("method"), s("klpo"), s("estimator"), est}); }
// Rank is raw MessagePack so each integer encoding can be fed in; the output shows which form is
// written back.
std::string lora(const std::string& rank) { return m({s("adapter"), s("lora"), s("rank"), rank}); }

// TrainingMethod is tagged by "method" with variant indices sft 0 and klpo 3. It is accepted as an
// array [tag, fields…], with the tag by index, with bin keys and tags, or with the tag after its
// fields, and it is always written tag first.
TEST(TrainingMethod, TagAnywhereAndFieldsAfterIt) {
  // In map form, a method or estimator without fields ignores entries it does not use: sft drops
  // an estimator, and binary drops draws. The Refusals test shows an array with an element after
  // "sft" is refused instead. monte_carlo keeps draws written in its given width, "cd0100".
  check(ev::t_training_method, {
      {method("sft"), kSft},
      {method("dpo"), method("dpo")},
      {method("grpo"), method("grpo")},
      {a({s("sft")}), kSft},
      {m({s("method"), "00"}), kSft},
      {m({b("method"), b("dpo")}), method("dpo")},
      // a method without fields drops the other entries
      {m({s("method"), s("sft"), s("estimator"), estimator("binary")}), kSft},
      // the tag may follow the fields; it is written first
      {m({s("estimator"), top_k("05"), s("method"), s("klpo")}), klpo(top_k("05"))},
      {m({s("method"), "03", "00", estimator("binary")}), klpo(estimator("binary"))},
      {a({s("klpo"), a({s("top_k"), "08"})}), klpo(top_k("08"))},
      {klpo(estimator("sampled_token")), klpo(estimator("sampled_token"))},
      {klpo(estimator("full_vocabulary")), klpo(estimator("full_vocabulary"))},
      {klpo(m({s("estimator"), s("monte_carlo"), s("draws"), "cd0100"})),
       klpo(m({s("estimator"), s("monte_carlo"), s("draws"), "cd0100"}))},
      // an estimator without fields drops `draws`
      {klpo(m({s("estimator"), s("binary"), s("draws"), "04"})), klpo(estimator("binary"))},
  });
}

// Covers the top-level type and tag errors, then klpo's estimator field, then the u16 range of
// top_k's k.
TEST(TrainingMethod, Refusals) {
  // A fieldless variant tolerates extra map entries, but klpo with a stray key "k" is refused with
  // "expected `estimator`", so variants that have fields name each unknown key. Valid tag indices
  // are 0..4 for methods and 0..5 for estimators, and a boolean is refused as a tag or field key.
  // k must fit u16: 70000 as uint32 and -1 are refused, and the string "8" is not converted.
  check(ev::t_training_method, {
      {s("sft"), err("invalid type: string \"sft\", expected internally tagged enum TrainingMethod")},
      {kNil, err("invalid type: unit value, expected internally tagged enum TrainingMethod")},
      {a({}), err("missing field `method`")},
      {m({}), err("missing field `method`")},
      {m({s("method"), s("sft"), s("method"), s("sft")}), err("duplicate field `method`")},
      {method("Sft"), err("unknown variant `Sft`, expected one of `sft`, `dpo`, `grpo`, `klpo`")},
      {method("Klpo"), err("unknown variant `Klpo`, expected one of `sft`, `dpo`, `grpo`, `klpo`")},
      {m({s("method"), "04"}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({s("method"), "c3"}), err("invalid type: boolean `true`, expected variant identifier")},
      {a({s("sft"), "01"}), err("invalid length 1, expected 0 elements in sequence")},
      // klpo and its estimator
      {method("klpo"), err("missing field `estimator`")},
      {a({s("klpo")}), err("invalid length 0, expected struct variant TrainingMethod::Klpo with 1 element")},
      {a({s("klpo"), estimator("binary"), estimator("binary")}),
       err("invalid length 2, expected 1 element in sequence")},
      {m({s("method"), s("klpo"), s("estimator"), estimator("binary"), s("estimator"), estimator("binary")}),
       err("duplicate field `estimator`")},
      {m({s("method"), s("klpo"), s("estimator"), estimator("binary"), s("k"), "01"}),
       err("unknown field `k`, expected `estimator`")},
      {m({s("method"), s("klpo"), "01", estimator("binary")}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("method"), s("klpo"), "c3", estimator("binary")}), err("invalid type: boolean `true`, expected field identifier")},
      {klpo(s("binary")), err("invalid type: string \"binary\", expected internally tagged enum KlEstimator")},
      {klpo(m({s("estimator"), s("top_k")})), err("missing field `k`")},
      {klpo(m({s("estimator"), s("monte_carlo")})), err("missing field `draws`")},
      {klpo(m({s("estimator"), s("top_k"), s("k"), "01", s("draws"), "01"})),
       err("unknown field `draws`, expected `k`")},
      {klpo(estimator("Binary")),
       err("unknown variant `Binary`, expected one of `sampled_token`, `top_k`, `binary`, `full_vocabulary`, "
           "`monte_carlo`")},
      {klpo(m({s("estimator"), "05"})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {klpo(a({s("top_k")})), err("invalid length 0, expected struct variant KlEstimator::TopK with 1 element")},
      {klpo(a({s("monte_carlo")})),
       err("invalid length 0, expected struct variant KlEstimator::MonteCarlo with 1 element")},
      {klpo(top_k("ce00011170")), err("invalid value: integer `70000`, expected u16")},
      {klpo(top_k("ff")), err("invalid value: integer `-1`, expected u16")},
      {klpo(top_k(s("8"))), err("invalid type: string \"8\", expected u16")},
  });
}

// AdapterSpec has the single variant lora, whose one field, rank, is a u16.
TEST(AdapterSpec, LowRankAdapter) {
  // Rank is written in its shortest encoding: 200 given as uint16 "cd00c8" comes out as uint8
  // "ccc8", and 16 given as int16 "d10010" comes out as the fixint "10". 127 stays a fixint and
  // 65535 stays uint16. -56 as int8 and 65536 as uint32 are refused. The array form accepts the
  // tag by name or by index 0.
  check(ev::t_adapter_spec, {
      {lora("00"), lora("00")},
      {lora("7f"), "82" + s("adapter") + s("lora") + s("rank") + "7f"},
      {lora("ccc8"), lora("ccc8")},
      {lora("cdffff"), lora("cdffff")},
      {lora("cd00c8"), lora("ccc8")},  // the count in its shortest form
      {lora("d0c8"), err("invalid value: integer `-56`, expected u16")},
      {lora("d10010"), lora("10")},    // a signed form of a value in range
      {m({s("rank"), "10", s("adapter"), s("lora")}), lora("10")},
      {a({s("lora"), "10"}), lora("10")},
      {a({"00", "10"}), lora("10")},
      {m({s("adapter"), s("lora")}), err("missing field `rank`")},
      {m({s("adapter"), s("lora"), s("rank"), "10", s("alpha"), "10"}), err("unknown field `alpha`, expected `rank`")},
      {m({s("adapter"), s("Lora"), s("rank"), "10"}), err("unknown variant `Lora`, expected `lora`")},
      {m({s("adapter"), "01", s("rank"), "10"}), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {a({s("lora")}), err("invalid length 0, expected struct variant AdapterSpec::Lora with 1 element")},
      {s("lora"), err("invalid type: string \"lora\", expected internally tagged enum AdapterSpec")},
      {lora("ce00010000"), err("invalid value: integer `65536`, expected u16")},
  });
}

// ---- training runs

const std::string kFailed = "81a6" "737461747573" "a6" "6661696c6564";  // {"status": "failed"}
// TrainingOutput with a digest of '9's and the given ref; its fields are written in the order
// artifact_digest, artifact_ref.
std::string output(const std::string& ref) { return m({s("artifact_digest"), digest('9'), s("artifact_ref"), s(ref)}); }
// The succeeded status with its single field, output.
std::string succeeded(const std::string& out) { return m({s("status"), s("succeeded"), s("output"), out}); }
const std::string kZeroResources = m({s("wall_ms"), "00", s("gpu_seconds"), "00", s("peak_memory_bytes"), "00"});
// Held blob reference with length 1024 as uint16 "cd0400" and 256 elements as "cd0100", shared by
// the run log, the evaluation report and the blob test.
const std::string kBlob = m({s("digest"), digest('7'), s("length"), "cd0400", s("encoding"), s("u32_le"), s("elements"),
                             "cd0100"});

// TrainingRun in field order, so map() is canonical. input_capture_ids repeats "c1" and is kept as
// given, with no de-duplication.
const Entries kRun{{
    {"capability_id", s("cap:1")},
    {"work_item_id", s("wi/2")},
    {"base_version_id", s("v@3")},
    {"input_capture_ids", a({s("c1"), s("c2"), s("c1")})},
    {"method", kSft},
    {"adapter", lora("10")},
    {"trainer_image_digest", digest('a')},
    {"hyperparameters_digest", digest('b')},
    {"resources", m({s("wall_ms"), "cd03e8", s("gpu_seconds"), "3c", s("peak_memory_bytes"), "ce40000000"})},
    {"status", succeeded(output("out#1"))},
    {"log", kBlob},
}};

// Checks that a run is always written with all eleven entries, that resources and log default when
// absent, and the edge cases of the capture list.
TEST(TrainingRun, ReadAndWrittenWithElevenEntries) {
  // Canonical bytes of the complete run.
  const std::string full = kRun.map();
  // Expected output whenever resources and log are left off: zero resources, a nil log, and still
  // eleven keys.
  const std::string bare = kRun.with("resources", kZeroResources).with("log", kNil).map();
  // A ten-element array ("9a" = fixarray of 10) holding values up to status reads with the log set
  // to nil. The capture list accepts 0 items and exactly 256 items, the latter with an array16
  // header "dc0100", and a failed status needs no output.
  check(ev::t_training_run, {
      {full, full},
      {kRun.reversed().map(), full},
      {kRun.seq(), full},
      {kRun.by_index(), full},
      // resources and log left out: zeros and nil, the map still of eleven entries
      {kRun.without("resources").without("log").map(), bare},
      {kRun.with("log", kNil).without("resources").map(), bare},
      {"9a" + kRun.values(10), kRun.with("log", kNil).map()},
      // an empty capture list, repeats kept, 256 identifiers
      {kRun.with("input_capture_ids", "90").map(), kRun.with("input_capture_ids", "90").map()},
      {kRun.with("input_capture_ids", "dc0100" + repeat(s("c"), 256)).map(),
       kRun.with("input_capture_ids", "dc0100" + repeat(s("c"), 256)).map()},
      {kRun.with("status", kFailed).map(), kRun.with("status", kFailed).map()},
  });
  // the written bytes of the keys and fixed parts
  EXPECT_EQ(full.substr(0, 2 + 28), "8b" "ad" + compact_hex("capability_id"));
  // Each counter is written as fixint "00" after its fixstr key header: "a7" for 7 bytes, "ab" for
  // 11, "b1" for 17.
  EXPECT_EQ(kZeroResources, "83a7" + compact_hex("wall_ms") + "00ab" + compact_hex("gpu_seconds") + "00b1" +
                                compact_hex("peak_memory_bytes") + "00");
}

// Covers refusals of the run's shape, its identifiers, the capture-list bound, its digests,
// resources and log.
TEST(TrainingRun, Refusals) {
  // Message for an array with too few elements; an array with too many gets the "elements in
  // sequence" form instead.
  const std::string seq_len = "expected struct TrainingRun with 11 elements";
  // With several fields absent, the first in field order is named: capability_id before status.
  // The capture list is bounded from its array header: 257 items are refused with the count
  // message even when the bad id comes first, so elements are not read. resources may be omitted
  // but not given as nil, and an empty log map fails on its digest field.
  check(ev::t_training_run, {
      {kNil, err("invalid type: unit value, expected struct TrainingRun")},
      {s("run"), err("invalid type: string \"run\", expected struct TrainingRun")},
      {kRun.with("note", kNil).map(), err("unknown field `note`, expected " + kRun.names())},
      {m({s("log"), kNil, s("log"), kNil}), err("duplicate field `log`")},
      {m({"0b", kNil}), err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {m({"cd0001", kNil}), err("invalid type: integer `1`, expected field identifier")},
      {kRun.without("capability_id").without("status").map(), err("missing field `capability_id`")},
      {kRun.without("status").map(), err("missing field `status`")},
      {kRun.without("method").map(), err("missing field `method`")},
      {kRun.without("adapter").map(), err("missing field `adapter`")},
      {kRun.without("input_capture_ids").map(), err("missing field `input_capture_ids`")},
      {"98" + kRun.values(8), err("invalid length 9, " + seq_len)},
      {"93" + kRun.values(3), err("invalid length 3, " + seq_len)},
      {a({}), err("invalid length 0, " + seq_len)},
      {kRun.seq_plus(kNil, 1), err("invalid length 12, expected 11 elements in sequence")},
      // identifiers
      {kRun.with("capability_id", s("cap 1")).map(), err(kIdAlphabet)},
      {kRun.with("work_item_id", s("")).map(), err(kIdLength)},
      {kRun.with("base_version_id", s(std::string(1025, 'v'))).map(), err(kIdLength)},
      {kRun.with("base_version_id", s(std::string(1024, 'v'))).map(),
       kRun.with("base_version_id", s(std::string(1024, 'v'))).map()},
      {kRun.with("capability_id", b("cap")).map(), err("invalid type: byte array, " + kIdType)},
      {kRun.with("capability_id", kNil).map(), err("invalid type: unit value, " + kIdType)},
      // the capture list: bounded before its elements are read
      {kRun.with("input_capture_ids", "dc0101" + repeat(s("c"), 256) + s("bad id")).map(),
       err("collection exceeds 256 items")},
      {kRun.with("input_capture_ids", "dc0101" + s("bad id") + repeat(s("c"), 256)).map(),
       err("collection exceeds 256 items")},
      {kRun.with("input_capture_ids", s("c1")).map(),
       err("invalid type: string \"c1\", expected an array containing at most 256 items")},
      {kRun.with("input_capture_ids", kNil).map(),
       err("invalid type: unit value, expected an array containing at most 256 items")},
      {kRun.with("input_capture_ids", a({s("c1"), s("c+2")})).map(), err(kIdAlphabet)},
      // digests
      {kRun.with("trainer_image_digest", s(std::string(64, 'A'))).map(), err(kNotHex)},
      {kRun.with("hyperparameters_digest", s(std::string(63, 'a'))).map(), err(kNotHex)},
      {kRun.with("hyperparameters_digest", "c420" + repeat("00", 32)).map(), err(kDigestType)},
      // resources: nil is not a default
      {kRun.with("resources", kNil).map(), err("invalid type: unit value, expected struct ResourceObservation")},
      {kRun.with("resources", m({s("wall_ms"), "00"})).map(), err("missing field `gpu_seconds`")},
      // the log
      {kRun.with("log", m({})).map(), err("missing field `digest`")},
  });
}

// TrainingRunStatus is tagged by "status" with indices succeeded 0, failed 1 and cancelled 2; only
// succeeded carries a field, output.
TEST(TrainingRunStatus, TaggedByStatus) {
  // Succeeded status expected from every accepted spelling of a successful run below.
  const std::string ok = succeeded(output("out#1"));
  // The digest in the written output uses str8 ("d940", 64 bytes), since 64 exceeds the fixstr
  // limit of 31. Output may come before the tag, which may be given by index "00", and output
  // itself may be the array [digest, ref]. failed drops an output given in map form, but an extra
  // element after "failed" in array form is refused.
  check(ev::t_training_run_status, {
      {kFailed, kFailed},
      {m({s("status"), s("cancelled")}), "81a6" + compact_hex("status") + "a9" + compact_hex("cancelled")},
      {m({s("status"), "01"}), kFailed},
      {a({s("failed")}), kFailed},
      // a status without fields drops the output
      {m({s("status"), s("failed"), s("output"), output("o")}), kFailed},
      {ok, "82a6" + compact_hex("status") + "a9" + compact_hex("succeeded") + "a6" + compact_hex("output") + "82af" +
               compact_hex("artifact_digest") + "d940" + repeat("39", 64) + "ac" + compact_hex("artifact_ref") +
               s("out#1")},
      {m({s("output"), a({digest('9'), s("out#1")}), s("status"), "00"}), ok},
      {a({s("succeeded"), output("out#1")}), ok},
      {m({s("status"), s("succeeded"), "00", output("out#1")}), ok},
      // refusals
      {m({s("status"), "03"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {m({s("status"), s("done")}), err("unknown variant `done`, expected one of `succeeded`, `failed`, `cancelled`")},
      {m({s("status"), s("succeeded")}), err("missing field `output`")},
      {m({s("status"), s("succeeded"), s("output"), output("o"), s("log"), kNil}),
       err("unknown field `log`, expected `output`")},
      {m({s("status"), s("succeeded"), "01", output("o")}),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("status"), s("succeeded"), s("output"), output("o"), s("output"), output("o")}),
       err("duplicate field `output`")},
      {a({s("succeeded")}), err("invalid length 0, expected struct variant TrainingRunStatus::Succeeded with 1 element")},
      {a({s("succeeded"), output("o"), output("o")}), err("invalid length 2, expected 1 element in sequence")},
      {a({s("failed"), kNil}), err("invalid length 1, expected 0 elements in sequence")},
      {a({}), err("missing field `status`")},
      {m({s("output"), output("o")}), err("missing field `status`")},
      {m({s("status"), s("failed"), s("status"), s("failed")}), err("duplicate field `status`")},
      {s("failed"), err("invalid type: string \"failed\", expected internally tagged enum TrainingRunStatus")},
  });
  // TrainingOutput is a plain two-field struct; both fields are required and the array form
  // [digest, ref] is accepted.
  check(ev::t_training_output, {
      {a({digest('9'), s("o")}), output("o")},
      {m({s("artifact_ref"), s("o")}), err("missing field `artifact_digest`")},
      {m({s("artifact_digest"), digest('9')}), err("missing field `artifact_ref`")},
      {a({digest('9')}), err("invalid length 1, expected struct TrainingOutput with 2 elements")},
      {m({"02", kNil}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("size"), kNil}), err("unknown field `size`, expected `artifact_digest` or `artifact_ref`")},
      {kNil, err("invalid type: unit value, expected struct TrainingOutput")},
  });
}

// ---- model policy versions

const std::string kBase = "81a6" "6f726967696e" "a4" "62617365";  // {"origin": "base"}
// Trained origin; training_run_id is its one field and is required when the tag is trained.
std::string trained(const std::string& run) {
  return m({s("origin"), s("trained"), s("training_run_id"), s(run)});
}

// ModelPolicyVersion in field order; adapter_digest and parent_version_id are the optional fields.
const Entries kVersion{{
    {"checkpoint_digest", digest('1')},
    {"adapter_digest", digest('2')},
    {"tokenizer_digest", digest('3')},
    {"artifact_ref", s("models/v2")},
    {"parent_version_id", s("v1")},
    {"origin", trained("run-7")},
}};

// Checks that a version is always written with six entries, with absent optionals as nil, and the
// two origin kinds.
TEST(ModelPolicyVersion, ReadAndWrittenWithSixEntries) {
  // Canonical bytes of the complete version.
  const std::string full = kVersion.map();
  // Expected output when both optional fields are absent or given as nil.
  const std::string bare = kVersion.with("adapter_digest", kNil).with("parent_version_id", kNil).map();
  // Omitted adapter_digest and parent_version_id are written as nil in their places. A base origin
  // drops a training_run_id given in map form, the origin does not have to match
  // parent_version_id, and the array form ["trained", "run-7"] reads the same as the map form.
  check(ev::t_model_policy_version, {
      {full, full},
      {kVersion.reversed().map(), full},
      {kVersion.seq(), full},
      {kVersion.by_index(), full},
      {kVersion.without("adapter_digest").without("parent_version_id").map(), bare},
      {bare, bare},
      // an origin of either kind goes with or without a parent
      {kVersion.with("origin", kBase).map(), kVersion.with("origin", kBase).map()},
      {kVersion.with("origin", m({s("origin"), s("base"), s("training_run_id"), s("r")})).map(),
       kVersion.with("origin", kBase).map()},
      {kVersion.with("origin", a({s("trained"), s("run-7")})).map(), full},
  });
  // the fixed bytes: the key of each field, the field key "origin" and the tag "origin" inside
  EXPECT_EQ(bare.substr(0, 2 + 36 + 132), "86" "b1" + compact_hex("checkpoint_digest") + "d940" + repeat("31", 64));
  // The nil of an absent adapter_digest is written right after its 14-byte fixstr key ("ae"), not
  // left out.
  EXPECT_NE(bare.find("ae" + compact_hex("adapter_digest") + "c0"), std::string::npos);
  // The same for parent_version_id, whose 17-byte key takes the header "b1".
  EXPECT_NE(bare.find("b1" + compact_hex("parent_version_id") + "c0"), std::string::npos);
}

// Covers the shape, digest, identifier and origin refusals of a version.
TEST(ModelPolicyVersion, Refusals) {
  // Message for an array shorter than the six fields.
  const std::string seq_len = "expected struct ModelPolicyVersion with 6 elements";
  // The first absent field in order is named, so checkpoint_digest is reported before origin. A
  // nil tokenizer_digest is refused by type, since only adapter_digest is optional. A digest of 65
  // 'f' gets the same message as one of 64 uppercase 'F'.
  check(ev::t_model_policy_version, {
      {kNil, err("invalid type: unit value, expected struct ModelPolicyVersion")},
      {kVersion.without("checkpoint_digest").without("origin").map(), err("missing field `checkpoint_digest`")},
      {kVersion.without("tokenizer_digest").without("artifact_ref").map(), err("missing field `tokenizer_digest`")},
      {kVersion.without("origin").map(), err("missing field `origin`")},
      {kVersion.with("note", s("x")).map(), err("unknown field `note`, expected " + kVersion.names())},
      {m({s("origin"), kBase, s("origin"), kBase}), err("duplicate field `origin`")},
      {m({s("adapter_digest"), kNil, s("adapter_digest"), digest('2')}), err("duplicate field `adapter_digest`")},
      {m({"06", kNil}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {a({}), err("invalid length 0, " + seq_len)},
      {"91" + kVersion.values(1), err("invalid length 2, " + seq_len)},
      {"92" + kVersion.values(2), err("invalid length 2, " + seq_len)},
      {"93" + kVersion.values(3), err("invalid length 3, " + seq_len)},
      {"94" + kVersion.values(4), err("invalid length 5, " + seq_len)},
      {"95" + kVersion.values(5), err("invalid length 5, " + seq_len)},
      {kVersion.seq_plus(kNil, 1), err("invalid length 7, expected 6 elements in sequence")},
      {kVersion.with("tokenizer_digest", kNil).map(),
       err("invalid type: unit value, expected exactly 64 lowercase hexadecimal characters")},
      {kVersion.with("checkpoint_digest", s(std::string(64, 'F'))).map(), err(kNotHex)},
      {kVersion.with("adapter_digest", s(std::string(65, 'f'))).map(), err(kNotHex)},
      {kVersion.with("artifact_ref", kNil).map(), err("invalid type: unit value, " + kIdType)},
      {kVersion.with("parent_version_id", s("v 1")).map(), err(kIdAlphabet)},
      {kVersion.with("parent_version_id", s("")).map(), err(kIdLength)},
      {kVersion.with("origin", m({s("origin"), s("trained")})).map(), err("missing field `training_run_id`")},
      {kVersion.with("origin", s("base")).map(),
       err("invalid type: string \"base\", expected internally tagged enum VersionOrigin")},
  });
}

// ---- held blob references

TEST(HeldBlobRef, DigestLengthEncodingElements) {
  // Varies only encoding and elements, keeping digest and length as in kBlob, so each case
  // isolates those two fields.
  const auto blob = [](const std::string& encoding, const std::string& elements) {
    return m({s("digest"), digest('7'), s("length"), "cd0400", s("encoding"), s(encoding), s("elements"), elements});
  };
  // Elements may be omitted and is then written as "00". Encoding may be a name or a one-entry map
  // whose value is nil or an empty map, with index 3 meaning bytes. Elements must fit u32 (2^32 is
  // refused), and a raw 32-byte bin digest is refused by type.
  check(st::t_held_blob_ref, {
      {kBlob, kBlob},
      {a({digest('7'), "cd0400", s("u32_le"), "cd0100"}), kBlob},
      {a({digest('7'), "cd0400", s("bytes")}), blob("bytes", "00")},
      {m({s("digest"), digest('7'), s("length"), "cd0400", s("encoding"), s("u8_mask")}), blob("u8_mask", "00")},
      {m({s("digest"), digest('7'), s("length"), "cd0400", s("encoding"), m({s("f32_le"), kNil})}),
       blob("f32_le", "00")},
      {m({s("digest"), digest('7'), s("length"), "cd0400", s("encoding"), m({"03", m({})})}), blob("bytes", "00")},
      {m({s("digest"), digest('7'), s("length"), "cd0400", s("encoding"), m({"04", kNil})}),
       err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({s("digest"), digest('7'), s("length"), "cd0400", s("encoding"), s("u16_le")}),
       err("unknown variant `u16_le`, expected one of `u32_le`, `f32_le`, `u8_mask`, `bytes`")},
      {a({digest('7'), "cd0400"}), err("invalid length 2, expected struct HeldBlobRef with 4 elements")},
      {a({digest('7'), "cd0400", s("bytes"), "00", "00"}), err("invalid length 5, expected 4 elements in sequence")},
      {m({s("length"), "00", s("encoding"), s("bytes")}), err("missing field `digest`")},
      {m({s("digest"), digest('7'), s("encoding"), s("bytes")}), err("missing field `length`")},
      {m({s("digest"), digest('7'), s("length"), "00", s("codec"), kNil}),
       err("unknown field `codec`, expected one of `digest`, `length`, `encoding`, `elements`")},
      {m({"04", kNil}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {a({"c420" + repeat("07", 32), "00", s("bytes")}), err(kDigestType)},
      {a({digest('7'), "00", s("bytes"), "cf0000000100000000"}),
       err("invalid value: integer `4294967296`, expected u32")},
      {kNil, err("invalid type: unit value, expected struct HeldBlobRef")},
  });
}

// ---- policy evaluations and named evaluators

const Entries kMetrics{{
    {"task_success_ppm", "ce00026d6c"},
    {"baseline_task_success_ppm", "ce000249f0"},
    {"cost_micros", "cd3039"},
    {"latency_p50_ms", "cc96"},
    {"latency_p95_ms", "cd0384"},
    {"gpu_seconds", "cd0e10"},
    {"trace_completeness_ppm", "ce000f4240"},
    {"unsupported_replay_mass_ppm", "00"},
}};

// PolicyEvaluation in field order; baseline_version_id and report are the optional fields.
const Entries kEvaluation{{
    {"version_id", s("v2")},
    {"baseline_version_id", s("v1")},
    {"evaluation_set_digest", digest('c')},
    {"evaluator_digest", digest('d')},
    {"metrics", kMetrics.map()},
    {"safety", s("passed")},
    {"verdict", s("accepted")},
    {"report", kBlob},
}};

// Checks that an evaluation is always written with eight entries, field keys given by index, and
// the two ways safety and verdict can be spelled.
TEST(PolicyEvaluation, ReadAndWrittenWithEightEntries) {
  // Canonical bytes of the complete evaluation.
  const std::string full = kEvaluation.map();
  // Expected output when baseline_version_id and report are absent or nil.
  const std::string bare = kEvaluation.with("baseline_version_id", kNil).with("report", kNil).map();
  // A seven-element array without the report reads with report nil. metrics may be keyed by field
  // index 4 as a fixint or as uint64. safety and verdict accept a one-entry map whose value is nil
  // or an empty map, with its key given by name, by index (verdict 1 is rejected) or as bin.
  check(ev::t_policy_evaluation, {
      {full, full},
      {kEvaluation.reversed().map(), full},
      {kEvaluation.seq(), full},
      {kEvaluation.by_index(), full},
      {kEvaluation.without("baseline_version_id").without("report").map(), bare},
      {bare, bare},
      {"97" + kEvaluation.values(7), kEvaluation.with("report", kNil).map()},
      {kEvaluation.keyed("metrics", "04"), full},
      {kEvaluation.keyed("metrics", "cf0000000000000004"), full},
      // no tie between fields: a failed safety result may be accepted, the baseline may be the version
      {kEvaluation.with("safety", s("failed")).with("baseline_version_id", s("v2")).map(),
       kEvaluation.with("safety", s("failed")).with("baseline_version_id", s("v2")).map()},
      {kEvaluation.with("version_id", s("a1/b:c@d#e")).map(), kEvaluation.with("version_id", s("a1/b:c@d#e")).map()},
      // safety and verdict as a one-entry map
      {kEvaluation.with("safety", m({s("failed"), kNil})).map(), kEvaluation.with("safety", s("failed")).map()},
      {kEvaluation.with("safety", m({s("failed"), m({})})).map(), kEvaluation.with("safety", s("failed")).map()},
      {kEvaluation.with("verdict", m({"01", kNil})).map(), kEvaluation.with("verdict", s("rejected")).map()},
      {kEvaluation.with("verdict", m({b("rejected"), kNil})).map(), kEvaluation.with("verdict", s("rejected")).map()},
  });
  // The nil for an absent baseline is written after its 19-byte key header "b3", not dropped.
  EXPECT_NE(bare.find("b3" + compact_hex("baseline_version_id") + "c0"), std::string::npos);
  // report is the last field, so the last 16 hex characters are "a6" (2), the key "report" (12)
  // and nil "c0" (2).
  EXPECT_EQ(bare.substr(bare.size() - 16), "a6" + compact_hex("report") + "c0");
}

// Covers the shape, identifier, digest, safety, verdict and report refusals of an evaluation.
TEST(PolicyEvaluation, Refusals) {
  // Message for an array shorter than the eight fields.
  const std::string seq_len = "expected struct PolicyEvaluation with 8 elements";
  // The value in the single-entry map form must be unit, so an integer there is refused with
  // "expected unit". A two-entry map is refused outright, and a bin value is refused as safety
  // even though a bin key inside the map form is accepted. A digest with one uppercase character
  // is refused just like one that is short.
  check(ev::t_policy_evaluation, {
      {kNil, err("invalid type: unit value, expected struct PolicyEvaluation")},
      {a({}), err("invalid length 0, " + seq_len)},
      {"91" + kEvaluation.values(1), err("invalid length 2, " + seq_len)},
      {"92" + kEvaluation.values(2), err("invalid length 2, " + seq_len)},
      {"95" + kEvaluation.values(5), err("invalid length 5, " + seq_len)},
      {"96" + kEvaluation.values(6), err("invalid length 6, " + seq_len)},
      {kEvaluation.seq_plus(kNil, 1), err("invalid length 9, expected 8 elements in sequence")},
      {m({"08", kNil}), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {m({"cd0004", kNil}), err("invalid type: integer `4`, expected field identifier")},
      {kEvaluation.with("score", kNil).map(), err("unknown field `score`, expected " + kEvaluation.names())},
      {m({s("report"), kNil, s("report"), kNil}), err("duplicate field `report`")},
      {kEvaluation.without("version_id").without("verdict").map(), err("missing field `version_id`")},
      {kEvaluation.without("safety").without("verdict").map(), err("missing field `safety`")},
      // identifiers and digests
      {kEvaluation.with("version_id", s("")).map(), err(kIdLength)},
      {kEvaluation.with("version_id", s("v 2")).map(), err(kIdAlphabet)},
      {kEvaluation.with("version_id", b("a1/b:c@d#e")).map(), err("invalid type: byte array, " + kIdType)},
      {kEvaluation.with("baseline_version_id", s("v+1")).map(), err(kIdAlphabet)},
      {kEvaluation.with("evaluation_set_digest", s(std::string(63, 'c') + "C")).map(), err(kNotHex)},
      {kEvaluation.with("evaluation_set_digest", s(std::string(63, 'c'))).map(), err(kNotHex)},
      {kEvaluation.with("evaluator_digest", "c420" + repeat("dd", 32)).map(), err(kDigestType)},
      // safety and verdict
      {kEvaluation.with("safety", m({s("failed"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {kEvaluation.with("safety", "01").map(), err("invalid type: integer `1`, expected string or map")},
      {kEvaluation.with("safety", b("passed")).map(), err("invalid type: byte array, expected string or map")},
      {kEvaluation.with("safety", m({s("passed"), kNil, s("failed"), kNil})).map(),
       err("invalid value: map, expected map with a single key")},
      {kEvaluation.with("verdict", s("approved")).map(),
       err("unknown variant `approved`, expected `accepted` or `rejected`")},
      {kEvaluation.with("verdict", m({"02", kNil})).map(),
       err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {kEvaluation.with("verdict", m({"c3", kNil})).map(), err("invalid type: boolean `true`, expected variant identifier")},
      // the report
      {kEvaluation.with("report", s("r")).map(), err("invalid type: string \"r\", expected struct HeldBlobRef")},
  });
}

// Each metric is checked only against its integer width: task_success_ppm, the two latencies and
// trace_completeness_ppm are u32, and cost_micros and gpu_seconds are u64.
TEST(EvaluationMetrics, IntegerWidthsOnly) {
  // Message for an array shorter than the eight metrics.
  const std::string seq_len = "expected struct EvaluationMetrics with 8 elements";
  // 2,500,000 ppm as uint32 "ce002625a0" is accepted unchanged. Zero as uint64 is written as "00".
  // The u64 maximum is kept. -1, 2^32 in a u32 field and the float 1.0 are each refused. All eight
  // metrics are required, and m({}) names task_success_ppm, the first field.
  check(ev::t_evaluation_metrics, {
      {kMetrics.map(), kMetrics.map()},
      {kMetrics.seq(), kMetrics.map()},
      // a rate above one million is carried; p50 above p95 too
      {kMetrics.with("task_success_ppm", "ce002625a0").map(), kMetrics.with("task_success_ppm", "ce002625a0").map()},
      {kMetrics.with("latency_p50_ms", "ceffffffff").map(), kMetrics.with("latency_p50_ms", "ceffffffff").map()},
      {kMetrics.with("cost_micros", "cf0000000000000000").map(), kMetrics.with("cost_micros", "00").map()},
      {kMetrics.with("gpu_seconds", "cfffffffffffffffff").map(),
       kMetrics.with("gpu_seconds", "cfffffffffffffffff").map()},
      {kMetrics.with("task_success_ppm", "ff").map(), err("invalid value: integer `-1`, expected u32")},
      {kMetrics.with("latency_p95_ms", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {kMetrics.with("cost_micros", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kMetrics.with("trace_completeness_ppm", "cb3ff0000000000000").map(),
       err("invalid type: floating point `1.0`, expected u32")},
      {kMetrics.without("unsupported_replay_mass_ppm").map(), err("missing field `unsupported_replay_mass_ppm`")},
      {m({}), err("missing field `task_success_ppm`")},
      {"97" + kMetrics.values(7), err("invalid length 7, " + seq_len)},
      {kMetrics.seq_plus("00", 1), err("invalid length 9, expected 8 elements in sequence")},
      {m({"08", "00"}), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {kMetrics.with("p99", "00").map(), err("unknown field `p99`, expected " + kMetrics.names())},
      {kNil, err("invalid type: unit value, expected struct EvaluationMetrics")},
  });
}

// NamedEvaluator has optional principal and role strings and a required u64 expires_at_ms; its
// optional form writes a missing evaluator as nil.
TEST(NamedEvaluator, PrincipalRoleAndExpiry) {
  // Builds the exact canonical bytes: fixmap of 3, then each fixstr key and the raw value given,
  // so kNil stands for an absent principal or role.
  const auto evaluator = [](const std::string& principal, const std::string& role, const std::string& at) {
    return "83a9" + compact_hex("principal") + principal + "a4" + compact_hex("role") + role + "ad" +
           compact_hex("expires_at_ms") + at;
  };
  // An empty principal is kept, unlike opaque ids. A principal given as bin "bob" is written as a
  // string, while a bin that is not valid UTF-8 and an integer are refused. Absent optionals are
  // written as nil, and an array of four elements is refused.
  check(ev::t_named_evaluator, {
      {m({s("expires_at_ms"), "05"}), evaluator(kNil, kNil, "05")},
      {m({s("principal"), s("alice"), s("role"), s("auditor"), s("expires_at_ms"), "cf0000018c00000000"}),
       evaluator(s("alice"), s("auditor"), "cf0000018c00000000")},
      {m({s("principal"), b("bob"), s("expires_at_ms"), "05"}), evaluator(s("bob"), kNil, "05")},
      {m({s("principal"), s(""), s("role"), kNil, s("expires_at_ms"), "05"}), evaluator(s(""), kNil, "05")},
      {a({kNil, s("r"), "05"}), evaluator(kNil, s("r"), "05")},
      {m({s("principal"), s("alice")}), err("missing field `expires_at_ms`")},
      {a({s("alice"), s("r")}), err("invalid length 2, expected struct NamedEvaluator with 3 elements")},
      {a({}), err("invalid length 2, expected struct NamedEvaluator with 3 elements")},
      {a({kNil, kNil, "05", kNil}), err("invalid length 4, expected 3 elements in sequence")},
      {m({s("principal"), "01", s("expires_at_ms"), "05"}), err("invalid type: integer `1`, expected a string")},
      {m({s("principal"), "c402ffff", s("expires_at_ms"), "05"}),
       err("invalid value: byte array, expected a string")},
      {m({s("expires_at_ms"), "ff"}), err("invalid value: integer `-1`, expected u64")},
      {m({s("team"), kNil}), err("unknown field `team`, expected one of `principal`, `role`, `expires_at_ms`")},
      {m({"03", kNil}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {kNil, err("invalid type: unit value, expected struct NamedEvaluator")},
  });
  // the optional form: none is nil
  check(ev::t_opt_named_evaluator, {
      {kNil, kNil},
      {m({s("expires_at_ms"), "05"}), evaluator(kNil, kNil, "05")},
  });
}

// ---- the open-weight capability (the cases its own tests leave out)

TEST(OpenWeightPolicyCapability, IdentifiersCountsAndBooleans) {
  // Values that match the defaults: the case with only chosen_token reads back to the full
  // capability, so an omitted top_k becomes 0 and an omitted auxiliary_draws becomes false.
  const std::string logprobs = m({s("chosen_token"), "c3", s("top_k"), "00", s("auxiliary_draws"), "c2"});
  // A disabled control with a nil scope.
  const std::string off = m({s("enabled"), "c2", s("scope"), kNil});
  // All three controls disabled.
  const std::string controls = m({s("capture"), off, s("train"), off, s("promote"), off});
  // Eleven capability fields in order, with adapter_digest nil; endpoint_ref "ep:1/a@b" uses only
  // alphabet characters that pass.
  const Entries capability{{
      {"provider", s("acme")},
      {"endpoint_ref", s("ep:1/a@b")},
      {"base_checkpoint_digest", digest('1')},
      {"adapter_digest", kNil},
      {"tokenizer_digest", digest('2')},
      {"decode_params_digest", digest('3')},
      {"artifact_destination_ref", s("bucket/out")},
      {"logprobs", logprobs},
      {"controls", controls},
      {"probe_digest", digest('4')},
      {"probed_at_ms", "05"},
  }};
  // Canonical bytes of the complete capability.
  const std::string full = capability.map();
  // With top_k given as 65535, the missing auxiliary_draws is filled in as false and the entry is
  // written. chosen_token must be a MessagePack boolean, so integer 1 is refused. An array of ten
  // values lacks the required probed_at_ms and is refused.
  check(cp::t_open_weight_policy_capability, {
      {full, full},
      {capability.seq(), full},
      {capability.with("logprobs", m({s("chosen_token"), "c3"})).map(), full},
      {capability.with("logprobs", m({s("chosen_token"), "c3", s("top_k"), "cdffff"})).map(),
       capability.with("logprobs", m({s("chosen_token"), "c3", s("top_k"), "cdffff", s("auxiliary_draws"), "c2"})).map()},
      {capability.with("logprobs", m({s("chosen_token"), "01"})).map(),
       err("invalid type: integer `1`, expected a boolean")},
      {capability.with("endpoint_ref", s("ep+1")).map(), err(kIdAlphabet)},
      {"9a" + capability.values(10), err("invalid length 10, expected struct OpenWeightPolicyCapability with 11 elements")},
  });
}

}  // namespace
