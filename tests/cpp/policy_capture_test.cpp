// Held blob references, reward records and policy captures. Each case is read
// from hand-written MessagePack and written back in the one canonical form; an
// accepted output must read back to itself.
#include <gtest/gtest.h>

#include <string>

#include "protocol/evolution/evolution.hpp"
#include "protocol/storage/held_blob_ref.hpp"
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
namespace st = ov::protocol::storage;

// Sixty-four lowercase 'a' characters as a MessagePack string. Digest fields accept exactly 64
// lowercase hex characters (32 bytes), as the refusals below for 63, 65 and uppercase characters
// show. At 64 bytes the string is longer than a fixstr can hold, so it is written with the d9 40
// header.
const std::string kDigestA = s(std::string(64, 'a'));
// Sixty-four '0' characters, used as the reward's verifier digest. CanonicalBytes expects them
// after the d9 40 header as 64 bytes of 0x30.
const std::string kDigest0 = s(std::string(64, '0'));

// ---- held blob references

const Entries kBlob{{
    {"digest", kDigestA},
    {"length", "cd0400"},
    {"encoding", s("u32_le")},
    {"elements", "cd0100"},
}};

// The map, the reversed map, the sequence and the index-keyed map all write back as the one
// string-keyed map in field order. Elements may be left out, from the map or from a three-long
// sequence, and is then written as integer 0. A two-long sequence is refused because length is
// required.
TEST(HeldBlobRef, Forms) {
  // The canonical map of kBlob in declared field order; it is also the expected output for every
  // accepted equivalent form below.
  const std::string written = kBlob.map();
  // The expected writing when elements is absent: the field is still present, holding 00, not
  // dropped.
  const std::string no_elements = kBlob.with("elements", "00").map();
  // Encoding accepts a variant name or a single-entry map keyed by variant index with a nil
  // payload, so index 3 reads as bytes. Index 4 falls outside the four variants. An elements count
  // of 2^32 is refused because the field is a u32.
  check(st::t_held_blob_ref, {
      {written, written},
      {kBlob.reversed().map(), written},
      {kBlob.seq(), written},
      {kBlob.by_index(), written},
      {kBlob.without("elements").map(), no_elements},
      {header(false, 3) + kBlob.values(3), no_elements},
      {header(false, 2) + kBlob.values(2), err("invalid length 2, expected struct HeldBlobRef with 4 elements")},
      {kBlob.seq_plus("c0", 1), err("invalid length 5, expected 4 elements in sequence")},
      {kBlob.keyed("elements", "04"), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {kBlob.with("extra", "c0").map(),
       err("unknown field `extra`, expected one of `digest`, `length`, `encoding`, `elements`")},
      {kBlob.without("length").without("encoding").map(), err("missing field `length`")},
      {kBlob.with("encoding", m({"03", "c0"})).map(), kBlob.with("encoding", s("bytes")).map()},
      {kBlob.with("encoding", m({"04", "c0"})).map(), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {kBlob.with("encoding", s("u64_le")).map(),
       err("unknown variant `u64_le`, expected one of `u32_le`, `f32_le`, `u8_mask`, `bytes`")},
      {kBlob.with("digest", s(std::string(64, 'A'))).map(), err("value must be exactly 32 bytes encoded as lowercase hex")},
      {kBlob.with("digest", "c420" + std::string(64, 'a')).map(),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {kBlob.with("elements", "cf0000000100000000").map(), err("invalid value: integer `4294967296`, expected u32")},
      {"c0", err("invalid type: unit value, expected struct HeldBlobRef")},
  });
}

// ---- reward records

const Entries kReward{{
    {"value_micros", "d2ffd9da60"},  // -2500000
    {"verifier_id", s("verifier/v1")},
    {"verifier_digest", kDigest0},
    {"evidence", s("rubric")},
}};

// The int64 form d3 of 1500000 (0x16e360) is written back as ce0016e360, the shortest form that
// holds a value above 0xffff. Zero shrinks to 00 and -1 to ff. A float is refused even when it is
// exact.
TEST(RewardRecord, Forms) {
  // The canonical map, expected for all four equivalent input forms (map, reversed map, sequence,
  // index-keyed).
  const std::string written = kReward.map();
  // Builds kReward with one field replaced or added, encoded as a map; the same helper supplies
  // both inputs and expected outputs.
  const auto with = [&](const std::string& field, const std::string& value) { return kReward.with(field, value).map(); };
  // Evidence accepts a string, an index-keyed map or a name-keyed map whose payload is nil or an
  // empty map, and each is written as the bare variant name. With both verifier_id and evidence
  // missing, the refusal names verifier_id, the earlier field.
  check(ev::t_reward_record, {
      {written, written},
      {kReward.reversed().map(), written},
      {kReward.seq(), written},
      {kReward.by_index(), written},
      // value_micros in its shortest signed form
      {with("value_micros", "ce0016e360"), with("value_micros", "ce0016e360")},
      {with("value_micros", "d3000000000016e360"), with("value_micros", "ce0016e360")},
      {with("value_micros", "d30000000000000000"), with("value_micros", "00")},
      {with("value_micros", "d3ffffffffffffffff"), with("value_micros", "ff")},
      {with("value_micros", "cb3ff8000000000000"), err("invalid type: floating point `1.5`, expected i64")},
      {with("value_micros", "cf8000000000000000"), err("invalid value: integer `9223372036854775808`, expected i64")},
      {with("verifier_id", s("")), err("resource id must contain 1..=1024 bytes")},
      {with("verifier_id", s("a b")), err("resource id must use the canonical ASCII identifier alphabet")},
      {with("verifier_digest", s(std::string(63, 'a'))), err("value must be exactly 32 bytes encoded as lowercase hex")},
      {with("verifier_digest", s(std::string(65, 'a'))), err("value must be exactly 32 bytes encoded as lowercase hex")},
      {with("verifier_digest", s("F" + std::string(63, 'f'))), err("value must be exactly 32 bytes encoded as lowercase hex")},
      // evidence
      {with("evidence", m({"01", "c0"})), with("evidence", s("rubric"))},
      {with("evidence", m({s("self_reported"), "c0"})), with("evidence", s("self_reported"))},
      {with("evidence", m({s("independent_verifier"), "80"})), with("evidence", s("independent_verifier"))},
      {with("evidence", "01"), err("invalid type: integer `1`, expected string or map")},
      {with("evidence", m({"03", "c0"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {with("evidence", m({s("rubric"), "c0", s("self_reported"), "c0"})),
       err("invalid value: map, expected map with a single key")},
      {with("evidence", s("claimed")),
       err("unknown variant `claimed`, expected one of `independent_verifier`, `rubric`, `self_reported`")},
      {kReward.without("verifier_id").without("evidence").map(), err("missing field `verifier_id`")},
      {header(false, 3) + kReward.values(3), err("invalid length 3, expected struct RewardRecord with 4 elements")},
      {kReward.seq_plus("c0", 1), err("invalid length 5, expected 4 elements in sequence")},
      {kReward.keyed("evidence", "04"), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {kReward.with("extra", "c0").map(),
       err("unknown field `extra`, expected one of `value_micros`, `verifier_id`, `verifier_digest`, `evidence`")},
      {s("r"), err("invalid type: string \"r\", expected struct RewardRecord")},
  });
}

// ---- policy captures

const std::string kBlobHex = kBlob.map();

// Sixteen fields in canonical order. Token_ids, log_q and action_mask are held blob references
// that differ only in encoding. Captured_at_ms exceeds 32 bits, so its cf form is already the
// shortest and is written unchanged.
const Entries kCapture{{
    {"capability_id", s("cap-1")},
    {"sampler_version_id", s("sampler@2")},
    {"trajectory_id", s("traj:7")},
    {"trajectory_steps", "05"},
    {"completion", s("terminal")},
    {"token_count", "cd0200"},
    {"policy_token_count", "cd0100"},
    {"token_ids", kBlobHex},
    {"log_q", kBlob.with("encoding", s("f32_le")).map()},
    {"action_mask", kBlob.with("encoding", s("u8_mask")).map()},
    {"sampler_top_k", "c0"},
    {"auxiliary_draws", "c0"},
    {"reward", "c0"},
    {"purpose", s("training/rl")},
    {"trace_fidelity", s("full")},
    {"captured_at_ms", "cf0000018c00000000"},
}};

// The tail of the unknown-field refusal, listing all sixteen field names in canonical field order.
const std::string kSixteen =
    "one of `capability_id`, `sampler_version_id`, `trajectory_id`, `trajectory_steps`, `completion`, "
    "`token_count`, `policy_token_count`, `token_ids`, `log_q`, `action_mask`, `sampler_top_k`, "
    "`auxiliary_draws`, `reward`, `purpose`, `trace_fidelity`, `captured_at_ms`";

// Sampler_top_k, auxiliary_draws and reward are optional: leaving them out writes them as nil. No
// check crosses fields, so a policy_token_count of 768 above a token_count of 512 is accepted. An
// index key of 4 is accepted in its uint64 form but refused in its uint16 form cd0004.
TEST(PolicyCapture, Forms) {
  // The canonical sixteen-entry map, the expected output for every equivalent spelling of
  // kCapture.
  const std::string written = kCapture.map();
  // Sixteen entries exceed the fixmap limit of 15, so the header is map16: de followed by 0010,
  // six hex characters. This confirms both the map form and the field count.
  ASSERT_EQ(written.substr(0, 6), "de0010");
  // Builds kCapture with one field replaced or added, encoded as a map; it serves as both input
  // and expected output.
  const auto with = [&](const std::string& field, const std::string& value) { return kCapture.with(field, value).map(); };
  // The expected writing when reward holds kReward; a reward given in sequence form must come out
  // as this map form.
  const std::string rewarded = with("reward", kReward.map());
  check(ev::t_policy_capture, {
      {written, written},
      {kCapture.reversed().map(), written},
      {kCapture.seq(), written},
      {kCapture.by_index(), written},
      {kCapture.without("sampler_top_k").without("auxiliary_draws").without("reward").map(), written},
      {with("reward", kReward.seq()), rewarded},
      {with("sampler_top_k", kBlob.seq()), with("sampler_top_k", kBlobHex)},
      {with("auxiliary_draws", kBlobHex), with("auxiliary_draws", kBlobHex)},
      // no check across fields
      {with("policy_token_count", "cd0300"), with("policy_token_count", "cd0300")},
      {with("trajectory_steps", "00"), with("trajectory_steps", "00")},
      {with("captured_at_ms", "cfffffffffffffffff"), with("captured_at_ms", "cfffffffffffffffff")},
      {with("captured_at_ms", "ff"), err("invalid value: integer `-1`, expected u64")},
      {with("token_count", "cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {with("token_count", "ff"), err("invalid value: integer `-1`, expected u32")},
      // enumerations
      {with("completion", m({s("aborted"), "c0"})), with("completion", s("aborted"))},
      {with("completion", m({"01", "80"})), with("completion", s("truncated"))},
      {with("completion", s("done")), err("unknown variant `done`, expected one of `terminal`, `truncated`, `aborted`")},
      {with("completion", m({"03", "c0"})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {with("completion", m({s("aborted"), "01"})), err("invalid type: integer `1`, expected unit")},
      {with("trace_fidelity", m({"01", "c0"})), with("trace_fidelity", s("redacted"))},
      {with("trace_fidelity", m({"02", "c0"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {with("trace_fidelity", "01"), err("invalid type: integer `1`, expected string or map")},
      {with("trace_fidelity", s("partial")), err("unknown variant `partial`, expected `full` or `redacted`")},
      // identifiers
      {with("capability_id", s(std::string(1024, 'c'))), with("capability_id", s(std::string(1024, 'c')))},
      {with("capability_id", s(std::string(1025, 'c'))), err("opaque id must contain 1..=1024 bytes")},
      {with("trajectory_id", s("")), err("opaque id must contain 1..=1024 bytes")},
      {with("purpose", s("rl training")), err("resource id must use the canonical ASCII identifier alphabet")},
      {with("capability_id", "c40163"), err("invalid type: byte array, expected a canonical opaque id containing at most 1024 bytes")},
      // required references refuse nil; a failed reward fails the capture
      {with("token_ids", "c0"), err("invalid type: unit value, expected struct HeldBlobRef")},
      {with("reward", kReward.with("evidence", s("x")).map()),
       err("unknown variant `x`, expected one of `independent_verifier`, `rubric`, `self_reported`")},
      // keys
      {kCapture.keyed("completion", "04"), written},
      {kCapture.keyed("completion", "cf0000000000000004"), written},
      {kCapture.keyed("captured_at_ms", "10"), err("invalid value: integer `16`, expected field index 0 <= i < 16")},
      {kCapture.keyed("completion", "cd0004"), err("invalid type: integer `4`, expected field identifier")},
      {kCapture.with("extra", "c0").map(), err("unknown field `extra`, expected " + kSixteen)},
      {kCapture.without("capability_id").without("purpose").map(), err("missing field `capability_id`")},
      {kCapture.without("trace_fidelity").map(), err("missing field `trace_fidelity`")},
      {m({s("reward"), "c0", s("reward"), "c0"}), err("duplicate field `reward`")},
      // the sequence form: every array shorter than 16 lacks `purpose` or a later field
      {header(false, 10) + kCapture.values(10), err("invalid length 13, expected struct PolicyCapture with 16 elements")},
      {header(false, 15) + kCapture.values(15), err("invalid length 15, expected struct PolicyCapture with 16 elements")},
      {header(false, 3) + kCapture.values(3), err("invalid length 3, expected struct PolicyCapture with 16 elements")},
      {kCapture.seq_plus("c0", 1), err("invalid length 17, expected 16 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct PolicyCapture")},
  });
}

// The canonical bytes of a capture entry and of a reward, byte for byte.
TEST(PolicyCapture, CanonicalBytes) {
  // Reads the canonical capture map and returns its written bytes as hex text, so the searches
  // below match hex substrings.
  const std::string written = ov::test::roundtrip(ev::t_policy_capture, kCapture.map());
  // The aa and a8 prefixes are fixstr headers of length 10 and 8. The unit variant is written as a
  // plain string value, not a single-entry map.
  EXPECT_NE(written.find("aa636f6d706c6574696f6ea87465726d696e616c"), std::string::npos);  // completion: terminal
  // Reward is written as an explicit nil after its key, not left out of the map.
  EXPECT_NE(written.find("a6726577617264c0"), std::string::npos);                          // reward: nil
  // The output is hex text, so each '0' digest character appears as the pair 30.
  std::string zeros;  // the 64 characters 0 of the digest
  for (int k = 0; k < 64; ++k) zeros += "30";
  // The result is a fixmap of four entries (84). -2500000 needs 32 bits, so it keeps the d2 form.
  // The 64-byte digest takes the str8 header d940. The 20-byte independent_verifier takes the
  // fixstr header b4.
  EXPECT_EQ(ov::test::roundtrip(ev::t_reward_record, kReward.with("evidence", s("independent_verifier")).map()),
            "84ac76616c75655f6d6963726f73d2ffd9da60ab76657269666965725f6964ab76657269666965722f7631"
            "af76657269666965725f646967657374d940" + zeros +
            "a865766964656e6365b4696e646570656e64656e745f7665726966696572");
}

}  // namespace
