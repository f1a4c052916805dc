// Committed outbox records and leases: strict records read from a map or from
// the sequence of their values and written back as maps with every field
// (`commit_sequence` nil when none), and the target, position and rewind types
// of the outbox operation read on their own.
#include <gtest/gtest.h>

#include <string>

#include "msgpack/digest.hpp"
#include "protocol/mutation/mutation.hpp"
#include "protocol/outbox/outbox.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::check;
using ov::test::roundtrip;
using ov::test::header;
using ov::test::m;
using ov::test::a;
using ov::test::err;
using ov::test::s;
namespace ob = ov::protocol::outbox;
namespace mu = ov::protocol::mutation;

// ---- a valid mutation-scope identity: tenant "t", graph "g", incarnation "i"

std::string be32(std::size_t n) {
  // Big-endian four-byte length: each shift keeps only the low byte when narrowed to char, so 5
  // becomes the bytes 00 00 00 05; sizes of 2^32 or more would lose their high bits.
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}

// A text preceded by its length, so that adjacent texts cannot run together: framed("t") is 00 00
// 00 01 followed by `t`.
std::string framed(std::string_view text) { return be32(text.size()) + std::string(text); }

// Builds the digest that the record check recomputes, so any change here must match the identity()
// fields exactly, or every case holding an identity fails with a digest mismatch.
ov::mp::Digest32 identity_digest() {
  std::string data = "ov/mutation-scope-identity/v1";
  data += '\0';
  // The scope-kind byte follows the NUL after the tag; graph scope is kind zero here.
  data += '\0';  // graph scope
  // The order is fixed: tenant, scope kind name, graph name, then incarnation, each framed.
  data += framed("t") + framed("graph") + framed("g") + framed("i");
  return ov::mp::sha256(data);
}

// The digest as the array of 32 unsigned integers it travels as.
std::string digest_hex(ov::mp::Digest32 d) {
  // A MessagePack array-16 header with a count of 32; each digest byte follows as its own integer.
  std::string out = "dc0020";
  for (std::uint8_t b : d) {
    // Bytes up to 0x7f fit a positive fixint, while larger ones need the uint8 marker, so 0x07 is
    // written as `07` and 0x9a as `cc9a`.
    if (b >= 0x80) out += "cc";
    static constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The identity map for tenant `t`, graph `g` and incarnation `i`. Passing another digest, as
// RecordNestedValues does, keeps the texts but breaks the digest check.
std::string identity(ov::mp::Digest32 d = identity_digest()) {
  return m({s("tenant"), s("t"), s("scope"), m({s("kind"), s("graph"), s("graph"), s("g")}),
            s("incarnation_id"), s("i"), s("identity_digest"), digest_hex(d)});
}

// The identity record is nested from the mutation types; while it is still a
// placeholder the cases that hold one cannot be read.
bool identity_is_real() { return mu::t_mutation_scope_identity_wire.k != ov::codec::K::Unit; }

// The intent and committed version reused by most record cases; their canonical forms equal these
// maps, so they appear unchanged in expected outputs.
const std::string kIntent = m({s("topic"), s("orders"), s("key"), s("k1"), s("payload"), "c403010203",
                               s("headers"), m({s("a"), s("1")})});
const std::string kCommitted = m({s("graph"), m({s("source"), "01", s("target"), "02"})});

// A full record in canonical key order, so it serves as both input and expected output; only
// `commit_sequence` and the intent vary.
std::string record(const std::string& commit_sequence, const std::string& intent = kIntent) {
  return m({s("schema_version"), "01", s("batch_id"), s("b"), s("ordinal"), "00", s("identity"), identity(),
            s("committed_version"), kCommitted, s("commit_sequence"), commit_sequence, s("intent"), intent,
            s("created_at_ms"), "cf0000010000000000"});
}

// The list that follows `expected` in the unknown-field message; it names all eight fields in
// their declared order.
const std::string kRecordFields =
    "one of `schema_version`, `batch_id`, `ordinal`, `identity`, `committed_version`, `commit_sequence`, "
    "`intent`, `created_at_ms`";

// Each case fails on the outer shape, a scalar field, a key, or a missing field that comes before
// `identity`, so it holds whether or not the identity type is real yet.
TEST(OutboxRecords, RecordRefusalsBeforeTheIdentity) {
  check(ob::t_mutation_outbox_record, {
      {"01", err("invalid type: integer `1`, expected struct MutationOutboxRecord")},
      {"c0", err("invalid type: unit value, expected struct MutationOutboxRecord")},
      {m({s("schema_version"), "ce00010000"}), err("invalid value: integer `65536`, expected u16")},
      {m({s("ordinal"), "cf0000000100000000"}), err("invalid value: integer `4294967296`, expected u32")},
      {m({s("ordinal"), "ff"}), err("invalid value: integer `-1`, expected u32")},
      {m({s("ordinal"), "cb3ff8000000000000"}), err("invalid type: floating point `1.5`, expected u32")},
      {m({s("batch_id"), "01"}), err("invalid type: integer `1`, expected a string")},
      {m({s("batch_id"), "c401ff"}), err("invalid value: byte array, expected a string")},
      {m({"08", "01"}), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {m({"cd0000", "01"}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("offset"), "01"}), err("unknown field `offset`, expected " + kRecordFields)},
      {m({s("batch_id"), s("b"), "01", s("c")}), err("duplicate field `batch_id`")},
      {m({s("commit_sequence"), s("x")}), err("invalid type: string \"x\", expected u64")},
      {m({}), err("missing field `schema_version`")},
      {m({s("schema_version"), "01", s("batch_id"), s("b"), s("ordinal"), "00"}), err("missing field `identity`")},
      {a({"01", s("b")}), err("invalid length 2, expected struct MutationOutboxRecord with 8 elements")},
  });
}

TEST(OutboxRecords, RecordReadsAndWritesEveryField) {
  if (!identity_is_real()) GTEST_SKIP() << "waits for the mutation-scope identity record";
  // A record holding nil as its commit sequence; the absent, index-keyed and reordered inputs
  // below are all expected to write this same map.
  const std::string with_nil = record("c0");
  // The array gives values in declared field order, with 05 in the `commit_sequence` slot, and is
  // expected to write the map form.
  const std::string array_form = a({"01", s("b"), "00", identity(), kCommitted, "05", kIntent, "cf0000010000000000"});
  check(ob::t_mutation_outbox_record, {
      {with_nil, with_nil},
      {record("05"), record("05")},
      {record("cfffffffffffffffff"), record("cfffffffffffffffff")},
      // An absent commit_sequence is written as nil.
      {m({s("schema_version"), "01", s("batch_id"), s("b"), s("ordinal"), "00", s("identity"), identity(),
          s("committed_version"), kCommitted, s("intent"), kIntent, s("created_at_ms"), "cf0000010000000000"}),
       with_nil},
      // Keys by index, in another order.
      {m({"07", "cf0000010000000000", "06", kIntent, "04", kCommitted, "03", identity(), "02", "00", "01", s("b"),
          "00", "01"}),
       with_nil},
      {array_form, record("05")},
      // A value list that stops after committed_version passes over commit_sequence, then lacks intent.
      {a({"01", s("b"), "00", identity(), kCommitted}),
       err("invalid length 6, expected struct MutationOutboxRecord with 8 elements")},
      {a({"01", s("b"), "00", identity(), kCommitted, "c0", kIntent, "00", "00"}),
       err("invalid length 9, expected 8 elements in sequence")},
  });
}

TEST(OutboxRecords, RecordNestedValues) {
  if (!identity_is_real()) GTEST_SKIP() << "waits for the mutation-scope identity record";
  // Flipping the low bit of the first digest byte leaves a well-formed 32-integer array whose
  // value no longer matches the texts.
  auto flipped = identity_digest();
  flipped[0] ^= 1;
  const std::string empty_intent =
      m({s("topic"), s(""), s("key"), s(""), s("payload"), "c400", s("headers"), "80"});
  // Builds a record that omits `commit_sequence` and swaps in one nested field; `written` gives
  // the expected output, which adds nil for that field.
  auto with = [](const std::string& field, const std::string& value) {
    return m({s("schema_version"), "01", s("batch_id"), s("b"), s("ordinal"), "00", s("identity"), identity(),
              s("committed_version"), field == "committed_version" ? value : kCommitted, s("intent"),
              field == "intent" ? value : kIntent, s("created_at_ms"), "00"});
  };
  auto written = [](const std::string& committed, const std::string& intent) {
    return m({s("schema_version"), "01", s("batch_id"), s("b"), s("ordinal"), "00", s("identity"), identity(),
              s("committed_version"), committed, s("commit_sequence"), "c0", s("intent"), intent,
              s("created_at_ms"), "00"});
  };
  // Covers an empty intent, both committed-version forms, and refusals from inside nested values;
  // the last case holds only a bad identity, so the digest check runs before any missing-field
  // check.
  check(ob::t_mutation_outbox_record, {
      {with("intent", empty_intent), written(kCommitted, empty_intent)},
      {with("committed_version", s("none")), written(s("none"), kIntent)},
      {with("committed_version", m({s("native"), a({"03", "04"})})),
       written(m({s("native"), m({s("source"), "03", s("target"), "04"})}), kIntent)},
      {with("intent", "01"), err("invalid type: integer `1`, expected struct MutationOutboxIntent")},
      {with("committed_version", "01"), err("invalid type: integer `1`, expected string or map")},
      {m({s("identity"), identity(flipped)}), err("mutation scope identity digest mismatch")},
  });
}

// The list that follows `expected` in the unknown-field message for leases, in declared order.
const std::string kLeaseFields = "one of `record`, `consumer`, `lease_epoch`, `lease_until_ms`, `attempt`";

TEST(OutboxRecords, LeaseRefusalsBeforeTheRecord) {
  // Each refusal comes from the lease's own fields or from a record that fails on its outer type,
  // so none needs a real identity.
  check(ob::t_mutation_outbox_lease, {
      {s("x"), err("invalid type: string \"x\", expected struct MutationOutboxLease")},
      {m({s("lease_id"), "01"}), err("unknown field `lease_id`, expected " + kLeaseFields)},
      {m({"05", "01"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {m({s("attempt"), "ff"}), err("invalid value: integer `-1`, expected u32")},
      {m({s("attempt"), "cf0000000100000000"}), err("invalid value: integer `4294967296`, expected u32")},
      {m({s("lease_epoch"), "d0ff"}), err("invalid value: integer `-1`, expected u64")},
      {m({s("consumer"), "c0"}), err("invalid type: unit value, expected a string")},
      {m({s("consumer"), s("c"), s("consumer"), s("c")}), err("duplicate field `consumer`")},
      {m({s("consumer"), s("c")}), err("missing field `record`")},
      {m({s("record"), "01"}), err("invalid type: integer `1`, expected struct MutationOutboxRecord")},
      {a({}), err("invalid length 0, expected struct MutationOutboxLease with 5 elements")},
  });
}

TEST(OutboxRecords, LeaseReadsAndWritesEveryField) {
  if (!identity_is_real()) GTEST_SKIP() << "waits for the mutation-scope identity record";
  const std::string rec = record("c0");
  // The attempt is the largest u32 and the time needs 64 bits, so both are kept in their wide
  // forms when written.
  const std::string lease = m({s("record"), rec, s("consumer"), s("c"), s("lease_epoch"), "03",
                               s("lease_until_ms"), "cf0000010000000000", s("attempt"), "ceffffffff"});
  // Array and index-keyed inputs must write the same map; the index-keyed one gives the consumer
  // as a byte array, which is written as the string `c`.
  check(ob::t_mutation_outbox_lease, {
      {lease, lease},
      {a({rec, s("c"), "03", "cf0000010000000000", "ceffffffff"}), lease},
      {m({"04", "ceffffffff", "03", "cf0000010000000000", "02", "03", "01", "c40163", "00", rec}), lease},
      {a({rec, s("c"), "03", "cf0000010000000000"}),
       err("invalid length 4, expected struct MutationOutboxLease with 5 elements")},
      {a({rec, s("c"), "03", "00", "00", "00"}), err("invalid length 6, expected 5 elements in sequence")},
      {m({s("record"), rec, s("consumer"), s("c"), s("lease_epoch"), "03", s("lease_until_ms"), "00"}),
       err("missing field `attempt`")},
  });
}

// ---- the operation's own types, read alone

TEST(OutboxOperationTypes, PositionView) {
  // Already canonical: small integers appear as fixints and the time needs the 64-bit form.
  const std::string pos = m({s("sequence"), "07", s("created_at_ms"), "cf0000010000000000", s("batch_id"), s("b"),
                             s("ordinal"), "00"});
  // Wider encodings of small integers, and a byte-array batch id, are written in their shortest
  // and string forms.
  check(ob::t_outbox_position_view, {
      {pos, pos},
      // A time that fits 32 bits is written in its shortest form.
      {m({s("sequence"), "cf0000000000000007", s("created_at_ms"), "ce00010000", s("batch_id"), "c40162",
          s("ordinal"), "cc00"}),
       m({s("sequence"), "07", s("created_at_ms"), "ce00010000", s("batch_id"), s("b"), s("ordinal"), "00"})},
      {a({"07", "cf0000010000000000", s("b"), "00"}), pos},
      {m({s("sequence"), "07"}), err("missing field `created_at_ms`")},
      {a({"07", "01", s("b"), "00", "00"}), err("invalid length 5, expected 4 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct OutboxPositionView")},
  });
}

TEST(OutboxOperationTypes, TargetsAndRewindTargets) {
  // The scope body written by default when a native-store target gives no scope.
  const std::string tenant = m({s("scope"), s("tenant")});
  // A target without `scope` gains the tenant scope when written; nil for the scope is refused
  // because the scope must be a tagged map.
  check(ob::t_outbox_target, {
      {m({s("target"), s("native_store"), s("store"), s("jobs"), s("tenant_id"), s("t")}),
       m({s("target"), s("native_store"), s("store"), s("jobs"), s("tenant_id"), s("t"), s("scope"), tenant})},
      {a({s("native_store"), s("jobs"), s("t")}),
       m({s("target"), s("native_store"), s("store"), s("jobs"), s("tenant_id"), s("t"), s("scope"), tenant})},
      {m({s("target"), s("native_store"), s("store"), s("jobs"), s("tenant_id"), s("t"), s("scope"), "c0"}),
       err("invalid type: unit value, expected internally tagged enum NativeOutboxScope")},
      {a({}), err("missing field `target`")},
  });
  // For the tenant scope, the extra `resource` entry is dropped on write; the array form takes the
  // tag first and then the variant's fields.
  check(ob::t_native_outbox_scope, {
      {m({s("resource"), s("r"), s("scope"), s("tenant")}), tenant},
      {a({}), err("missing field `scope`")},
      {a({s("sql_resource"), s("r")}), m({s("scope"), s("sql_resource"), s("resource"), s("r")})},
  });
  // A rewind target given by variant index 0 is written as `start`; `at` takes a position, written
  // as a full map.
  check(ob::t_rewind_target, {
      {m({s("to"), "00"}), m({s("to"), s("start")})},
      {a({s("at"), a({"07", "00", s("b"), "00"})}),
       m({s("to"), s("at"), s("position"),
          m({s("sequence"), "07", s("created_at_ms"), "00", s("batch_id"), s("b"), s("ordinal"), "00"})})},
      {a({}), err("missing field `to`")},
  });
  // A variant given as a one-entry map keyed by index with an empty body is written as its bare
  // name, while a byte array is refused.
  check(ob::t_native_outbox_store, {
      {m({"03", "80"}), s("sql_catalog")},
      {s("agent_library"), s("agent_library")},
      {"c4016a", err("invalid type: byte array, expected string or map")},
  });
}

}  // namespace
