// Params of the PolicyEvolution and PolicyEvolutionStore operations: the
// operation tagged by "op" with its six payloads, the get request, and stored
// policy records tagged by "kind". Each case is read from hand-written
// MessagePack and written back in the one canonical form; an accepted output
// must read back to itself.
#include <gtest/gtest.h>

#include <string>

#include "protocol/evolution/evolution.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::s;
namespace ev = ov::protocol::evolution;
using ov::codec::K;
using ov::codec::Type;

// Codec type for the PolicyEvolution params record; every check in the first two tests reads its
// inputs through this type and writes each accepted value back with it.
const Type t_evolution{.k = K::Record, .rec = &ev::kPolicyEvolution};
// Codec type for the PolicyEvolutionStore params record, used by the two stored-record tests
// below.
const Type t_store{.k = K::Record, .rec = &ev::kPolicyEvolutionStore};

// Digest of 64 'e' characters as a MessagePack string; 'e' is a lowercase hex digit, so it meets
// the 64-lowercase-hex rule that digests are checked against.
const std::string kDigest = s(std::string(64, 'e'));

// Held blob reference with its four fields in declared order, so map() already gives the canonical
// form; kCapture uses it for each of its three blob fields.
const Entries kBlob{{
    {"digest", kDigest},
    {"length", "10"},
    {"encoding", s("bytes")},
    {"elements", "00"},
}};

// PolicyCapture payload of sixteen entries in field order, reused by the op tests and the stored
// records; "c0" leaves sampler_top_k and auxiliary_draws nil, and "ff" is the negative fixint -1
// for value_micros. The Payloads test swaps purpose for "a b" and is refused with the resource-id
// alphabet message, so purpose is read as a resource id.
const Entries kCapture{{
    {"capability_id", s("cap-1")},
    {"sampler_version_id", s("s1")},
    {"trajectory_id", s("traj-1")},
    {"trajectory_steps", "02"},
    {"completion", s("truncated")},
    {"token_count", "10"},
    {"policy_token_count", "08"},
    {"token_ids", kBlob.map()},
    {"log_q", kBlob.map()},
    {"action_mask", kBlob.map()},
    {"sampler_top_k", "c0"},
    {"auxiliary_draws", "c0"},
    {"reward", m({s("value_micros"), "ff", s("verifier_id"), s("v"), s("verifier_digest"), kDigest,
                  s("evidence"), s("self_reported")})},
    {"purpose", s("rl")},
    {"trace_fidelity", s("redacted")},
    {"captured_at_ms", "cd03e8"},
}};

// {"op": {"op": tag, "request": payload}}
std::string op(const std::string& tag, const std::string& payload) {
  // Tag first, then request, is the order written back: the first Get case reads this form to
  // itself, and every reordered or indexed spelling is expected to come out as this exact byte
  // string.
  return m({s("op"), m({s("op"), s(tag), s("request"), payload})});
}

// Get request with its single field record_id; "rec-1" keeps to the identifier alphabet and lies
// in 1..=1024 bytes.
const std::string kGet = m({s("record_id"), s("rec-1")});
// Variant list in index order, which the cases bear out: tag index 5 reads as get, index 1 as
// commit_capture, and index 6 is out of range.
const std::string kSixTags =
    "one of `put_capability`, `commit_capture`, `register_model_policy_version`, `commit_training_run`, "
    "`commit_policy_evaluation`, `get`";

// Each pair is an input and either the canonical bytes it must be written as or err() with the
// exact refusal message. The cases go in groups: accepted spellings first, then refusals of the
// params map, of the op tag, of the op body and of record_id.
TEST(PolicyEvolutionParams, Get) {
  // Pinned to literal bytes below, so any change to op() or to the canonical form shows up here
  // first.
  const std::string get = op("get", kGet);
  // the params of the worked example, byte for byte
  ASSERT_EQ(get, "81a26f7082a26f70a3676574a77265717565737481a97265636f72645f6964a57265632d31");
  // The tag index is accepted as a positive fixint ("05") and as uint64 ("cf…05"), but uint16
  // ("cd0005") is refused as "expected variant identifier", and "cd0000" is refused the same way
  // as a field key. Keys may also come as bin strings, and the payload may come as an array. Where
  // both a tag error and a body error exist, the first one met in entry order is reported. The
  // same holds when record_id is empty and stands before an unknown key.
  check(t_evolution, {
      {get, get},
      {m({s("op"), m({s("request"), kGet, s("op"), s("get")})}), get},  // the tag after the body
      {m({s("op"), m({s("op"), "05", s("request"), kGet})}), get},      // the tag by index
      {m({s("op"), m({s("op"), "cf0000000000000005", s("request"), kGet})}), get},
      {m({s("op"), a({s("get"), kGet})}), get},
      {m({s("op"), a({s("get"), a({s("rec-1")})})}), get},
      {m({s("op"), m({"c4026f70", s("get"), "c407726571756573" "74", kGet})}), get},  // keys as bytes
      {m({"00", m({s("op"), s("get"), "00", kGet})}), get},                     // keys by index
      {op("get", m({"00", s("rec-1")})), get},
      // the params
      {a({m({s("op"), s("get"), s("request"), kGet})}), err("invalid type: sequence, expected struct variant Method::PolicyEvolution")},
      {m({}), err("missing field `op`")},
      {m({s("op"), m({s("op"), s("get"), s("request"), kGet}), s("x"), "c0"}), err("unknown field `x`, expected `op`")},
      {m({"01", "c0"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({"cd0000", "c0"}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("op"), m({s("op"), s("get"), s("request"), kGet}), s("op"), "c0"}), err("duplicate field `op`")},
      // the operation's tag
      {m({s("op"), s("get")}), err("invalid type: string \"get\", expected internally tagged enum PolicyEvolutionOp")},
      {m({s("op"), m({s("op"), "06", s("request"), kGet})}), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {m({s("op"), m({s("op"), s("Get"), s("request"), kGet})}), err("unknown variant `Get`, expected " + kSixTags)},
      {m({s("op"), m({s("op"), "cd0005", s("request"), kGet})}), err("invalid type: integer `5`, expected variant identifier")},
      {m({s("op"), m({s("op"), s("get"), s("op"), s("get"), s("request"), kGet})}), err("duplicate field `op`")},
      // the tag is identified where it stands: a bad first tag is reported before a second one,
      // a second tag is refused whatever it names
      {m({s("op"), m({s("op"), s("nope"), s("op"), s("get"), s("request"), kGet})}),
       err("unknown variant `nope`, expected " + kSixTags)},
      {m({s("op"), m({s("op"), s("get"), s("op"), s("nope"), s("request"), kGet})}), err("duplicate field `op`")},
      // the body's entries are read in their order, wherever the tag stands
      {m({s("op"), m({s("request"), m({s("record_id"), s("")}), s("x"), "c0", s("op"), s("get")})}),
       err("opaque id must contain 1..=1024 bytes")},
      {m({s("op"), m({s("x"), "c0", s("request"), m({s("record_id"), s("")}), s("op"), s("get")})}),
       err("unknown field `x`, expected `request`")},
      {m({s("op"), m({s("request"), kGet})}), err("missing field `op`")},
      {m({s("op"), "90"}), err("missing field `op`")},
      // the body
      {m({s("op"), m({s("op"), s("get")})}), err("missing field `request`")},
      {m({s("op"), m({s("op"), s("get"), s("request"), kGet, s("extra"), "c0"})}), err("unknown field `extra`, expected `request`")},
      {m({s("op"), m({s("op"), s("get"), "01", kGet})}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("op"), m({s("op"), s("get"), s("request"), kGet, s("request"), kGet})}), err("duplicate field `request`")},
      {m({s("op"), a({s("get")})}), err("invalid length 0, expected struct variant PolicyEvolutionOp::Get with 1 element")},
      {m({s("op"), a({s("commit_capture")})}),
       err("invalid length 0, expected struct variant PolicyEvolutionOp::CommitCapture with 1 element")},
      {m({s("op"), a({s("get"), kGet, "c0"})}), err("invalid length 2, expected 1 element in sequence")},
      // the get request
      {op("get", m({s("record_id"), s(std::string(1024, 'r'))})), op("get", m({s("record_id"), s(std::string(1024, 'r'))}))},
      {op("get", m({s("record_id"), s(std::string(1025, 'r'))})), err("opaque id must contain 1..=1024 bytes")},
      {op("get", m({s("record_id"), s("")})), err("opaque id must contain 1..=1024 bytes")},
      {op("get", m({s("record_id"), s("rec 1")})), err("opaque id must use the canonical ASCII identifier alphabet")},
      {op("get", m({s("record_id"), s("r\xc3\xa9")})), err("opaque id must use the canonical ASCII identifier alphabet")},
      {op("get", m({s("record_id"), "c40172"})),
       err("invalid type: byte array, expected a canonical opaque id containing at most 1024 bytes")},
      {op("get", m({})), err("missing field `record_id`")},
      {op("get", m({s("record_id"), s("r"), s("id"), s("r")})), err("unknown field `id`, expected `record_id`")},
      {op("get", "90"), err("invalid length 0, expected struct PolicyRecordGetRequest with 1 element")},
      {op("get", a({s("a"), s("b")})), err("invalid length 2, expected 1 element in sequence")},
      {op("get", s("rec-1")), err("invalid type: string \"rec-1\", expected struct PolicyRecordGetRequest")},
  });
}

// Shows the tag choosing the payload type. A nil payload under each of the six tags is refused
// with the name of the struct that tag reads, and an error from inside a payload passes out
// unchanged.
TEST(PolicyEvolutionParams, Payloads) {
  // Canonical commit_capture params, the expected output of the three spellings that follow.
  const std::string capture = op("commit_capture", kCapture.map());
  // Tag index "01" with the payload given by field index reads the same as the named form, so
  // index 1 is commit_capture.
  check(t_evolution, {
      {capture, capture},
      {m({s("op"), a({s("commit_capture"), kCapture.seq()})}), capture},
      {m({s("op"), m({s("op"), "01", s("request"), kCapture.by_index()})}), capture},
      // a payload's own refusal comes through unchanged
      {op("commit_capture", kCapture.with("purpose", s("a b")).map()),
       err("resource id must use the canonical ASCII identifier alphabet")},
      // each tag reads its own payload
      {op("put_capability", "c0"), err("invalid type: unit value, expected struct OpenWeightPolicyCapability")},
      {op("commit_capture", "c0"), err("invalid type: unit value, expected struct PolicyCapture")},
      {op("register_model_policy_version", "c0"), err("invalid type: unit value, expected struct ModelPolicyVersion")},
      {op("commit_training_run", "c0"), err("invalid type: unit value, expected struct TrainingRun")},
      {op("commit_policy_evaluation", "c0"), err("invalid type: unit value, expected struct PolicyEvaluation")},
      {op("get", "c0"), err("invalid type: unit value, expected struct PolicyRecordGetRequest")},
  });
}

// ---- stored policy records

const std::string kKindRecord = m({s("kind"), s("capture"), s("record"), kCapture.map()});

// Five-field StoredPolicyRecord in field order. tenant_id is plain text, so "tenant a" passes.
// recorded_by is an empty string and is accepted as written, unlike opaque ids, which need at
// least one byte. record is the capture-kind record built just above.
const Entries kStored{{
    {"record_id", s("r-1")},
    {"tenant_id", s("tenant a")},  // plain text: blanks allowed
    {"recorded_by", s("")},
    {"recorded_at_ms", "00"},
    {"record", kKindRecord},
}};

// Wraps a stored record as the single "request" field of the store params.
std::string store(const std::string& stored) { return m({s("request"), stored}); }

// Kind list in index order: "01" reads as capture, "03" as training_run, and "05" is out of range.
const std::string kFiveKinds =
    "one of `capability`, `capture`, `model_policy_version`, `training_run`, `policy_evaluation`";

// Checks the stored record in every field spelling, the u64 bounds of recorded_at_ms, text given
// as bin, and the refusals at the params and record level.
TEST(PolicyEvolutionStoreParams, StoredRecord) {
  // Canonical store params; most accepted inputs below must be written back as exactly these
  // bytes.
  const std::string written = store(kStored.map());
  // Replaces or adds one field of kStored and wraps the result in store(), so each case differs
  // from the canonical form in a single field.
  const auto with = [&](const std::string& field, const std::string& value) { return store(kStored.with(field, value).map()); };
  // recorded_at_ms takes the full u64 range ("cf" with all bits set is kept). A signed 64-bit zero
  // ("d3") is written as the fixint "00", so its output equals written, while -1 and a float 0.0
  // are refused. record_id given as bin "r-1" is written as a string, and a bin that is not valid
  // UTF-8 is refused. A too-short array gets the struct-length message and a too-long one the "in
  // sequence" message. With two fields absent, tenant_id is named because it comes first in field
  // order.
  check(t_store, {
      {written, written},
      {store(kStored.reversed().map()), written},
      {store(kStored.seq()), written},
      {store(kStored.by_index()), written},
      {m({"00", kStored.map()}), written},
      {with("recorded_at_ms", "cfffffffffffffffff"), with("recorded_at_ms", "cfffffffffffffffff")},
      {with("recorded_at_ms", "d30000000000000000"), written},
      {with("recorded_at_ms", "ff"), err("invalid value: integer `-1`, expected u64")},
      {with("recorded_at_ms", "cb0000000000000000"), err("invalid type: floating point `0.0`, expected u64")},
      {with("record_id", "c403722d31"), written},  // text given as bytes of UTF-8
      {with("record_id", "c401ff"), err("invalid value: byte array, expected a string")},
      // the params
      {a({kStored.map()}), err("invalid type: sequence, expected struct variant Method::PolicyEvolutionStore")},
      {m({s("request"), kStored.map(), s("x"), "c0"}), err("unknown field `x`, expected `request`")},
      {m({}), err("missing field `request`")},
      {m({"01", "c0"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      // the stored record
      {store(header(false, 4) + kStored.values(4)), err("invalid length 4, expected struct StoredPolicyRecord with 5 elements")},
      {store(kStored.seq_plus("c0", 1)), err("invalid length 6, expected 5 elements in sequence")},
      {store(kStored.keyed("record", "05")), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {store(kStored.with("extra", "c0").map()),
       err("unknown field `extra`, expected one of `record_id`, `tenant_id`, `recorded_by`, `recorded_at_ms`, `record`")},
      {store(kStored.without("tenant_id").without("record").map()), err("missing field `tenant_id`")},
      {store(m({s("record_id"), s("a"), s("record_id"), s("a")})), err("duplicate field `record_id`")},
      {store(s("r")), err("invalid type: string \"r\", expected struct StoredPolicyRecord")},
  });
}

// Stored records carry an internally tagged PolicyEvolutionRecord: the tag under "kind" and the
// body under "record", also accepted as a [kind, body] array.
TEST(PolicyEvolutionStoreParams, RecordKinds) {
  // Every accepted spelling below must be written back as the canonical kStored bytes.
  const std::string written = store(kStored.map());
  // Swaps only the record field, so each case tests the kind/record wrapper and nothing else.
  const auto rec = [&](const std::string& record) { return store(kStored.with("record", record).map()); };
  // Unlike the op params, where body entries before the tag are read and checked in order, here a
  // nil record before an unknown, repeated or missing kind is never reported. The kind decides
  // first, so a nil body is refused only once a valid kind names the struct it must be:
  // capability, model_policy_version, training_run at index 3, or policy_evaluation.
  check(t_store, {
      {rec(m({s("record"), kCapture.map(), s("kind"), s("capture")})), written},  // record before kind
      {rec(m({s("kind"), "01", s("record"), kCapture.map()})), written},
      {rec(a({s("capture"), kCapture.map()})), written},
      {rec(m({s("kind"), s("capture"), "00", kCapture.seq()})), written},
      {rec(m({s("kind"), "05", s("record"), "c0"})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {rec(m({s("kind"), s("Capture"), s("record"), "c0"})), err("unknown variant `Capture`, expected " + kFiveKinds)},
      {rec(m({s("kind"), "c0", s("record"), "c0"})), err("invalid type: unit value, expected variant identifier")},
      {rec(m({s("kind"), s("capability")})), err("missing field `record`")},
      {rec(m({s("record"), kCapture.map()})), err("missing field `kind`")},
      // an unknown, repeated or missing tag is refused before the payload is looked at
      {rec(m({s("record"), "c0", s("kind"), s("nope")})), err("unknown variant `nope`, expected " + kFiveKinds)},
      {rec(m({s("record"), "c0", s("kind"), s("capture"), s("kind"), s("capture")})), err("duplicate field `kind`")},
      {rec(m({s("record"), "c0"})), err("missing field `kind`")},
      {rec(m({s("kind"), s("capture"), s("kind"), s("capture"), s("record"), "c0"})), err("duplicate field `kind`")},
      {rec(m({s("kind"), s("capture"), s("record"), kCapture.map(), s("x"), "c0"})), err("unknown field `x`, expected `record`")},
      {rec(m({s("kind"), s("capture"), "01", "c0"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {rec(a({s("capture")})), err("invalid length 0, expected struct variant PolicyEvolutionRecord::Capture with 1 element")},
      {rec(a({s("training_run")})),
       err("invalid length 0, expected struct variant PolicyEvolutionRecord::TrainingRun with 1 element")},
      {rec(a({s("capture"), kCapture.map(), "c0"})), err("invalid length 2, expected 1 element in sequence")},
      {rec("90"), err("missing field `kind`")},
      {rec(s("capture")), err("invalid type: string \"capture\", expected internally tagged enum PolicyEvolutionRecord")},
      // each kind reads its own payload
      {rec(m({s("kind"), s("capability"), s("record"), "c0"})), err("invalid type: unit value, expected struct OpenWeightPolicyCapability")},
      {rec(m({s("kind"), s("model_policy_version"), s("record"), "c0"})), err("invalid type: unit value, expected struct ModelPolicyVersion")},
      {rec(m({s("kind"), "03", s("record"), "c0"})), err("invalid type: unit value, expected struct TrainingRun")},
      {rec(m({s("kind"), s("policy_evaluation"), s("record"), "c0"})), err("invalid type: unit value, expected struct PolicyEvaluation")},
  });
}

}  // namespace
