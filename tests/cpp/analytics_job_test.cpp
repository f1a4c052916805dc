// The params of the `AnalyticsJob` operation: the job operation tagged by its
// name (or index) with its eleven payloads, the submitted job with its kind, and
// the staged result with its columns, rows and reproducibility manifest. Each
// case is read from hand-written MessagePack and written back canonically.
#include <gtest/gtest.h>

#include <string>

#include "codec/schema.hpp"
#include "protocol/analytics/analytics.hpp"
#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::codec::K;
using ov::codec::Type;
using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;
namespace an = ov::protocol::analytics;

const Type t_params{.k = K::Record, .rec = &an::kAnalyticsJob};

const std::string kOne = "cb3ff0000000000000";      // 1.0
const std::string kTwo = "cb4000000000000000";      // 2.0
const std::string kTenth = "cb3fb999999999999a";    // 0.1
const std::string kFifth = "cb3fc999999999999a";    // 0.2
const std::string kHalf = "cb3fe0000000000000";     // 0.5
const std::string kNaN = "cb7ff8000000000000";
const std::string kU64Max = "cfffffffffffffffff";

// The params {"op": {name: payload}}.
std::string job(const std::string& name, const std::string& payload) { return "81" + s("op") + m({s(name), payload}); }

const std::string kOps =
    "one of `Submit`, `Status`, `Cancel`, `Resume`, `WorkerClaim`, `WorkerRenew`, `WorkerCheckpoint`, "
    "`WorkerStage`, `WorkerPublish`, `WorkerFail`, `WorkerCancel`";

// ---- the params and the operation tag

TEST(AnalyticsJobParams, ParamsAndTag) {
  const std::string status = job("Status", m({s("job_id"), s("j1")}));
  const Case cases[] = {
      // the worked bytes (params record without its key)
      {status, "81a26f7081a6537461747573" "81a66a6f625f6964a26a31"},
      // the op key by name as bytes, or by index in the 8- and 64-bit forms
      {"81" + b("op") + m({s("Status"), m({s("job_id"), s("j1")})}), status},
      {"81" "00" + m({s("Status"), m({s("job_id"), s("j1")})}), status},
      {"81" "cf0000000000000000" + m({s("Status"), m({s("job_id"), s("j1")})}), status},
      // the operation by index or as bytes
      {"81" + s("op") + m({"01", m({s("job_id"), s("j1")})}), status},
      {"81" + s("op") + m({"cc01", a({s("j1")})}), status},
      {"81" + s("op") + m({b("Status"), a({s("j1")})}), status},
      // the params: a map holding `op` alone
      {a({m({s("Status"), m({s("job_id"), s("j1")})})}),
       err("invalid type: sequence, expected struct variant Method::AnalyticsJob")},
      {s("Status"), err("invalid type: string \"Status\", expected struct variant Method::AnalyticsJob")},
      {"80", err("missing field `op`")},
      {m({s("op"), m({s("Status"), m({s("job_id"), s("j1")})}), s("job_id"), s("j1")}),
       err("unknown field `job_id`, expected `op`")},
      {"81" "01" "c0", err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {"81" "cd0000" "c0", err("invalid type: integer `0`, expected field identifier")},
      {"81" "d000" "c0", err("invalid type: integer `0`, expected field identifier")},
      {m({s("op"), m({s("Status"), a({s("j1")})}), s("op"), "c0"}), err("duplicate field `op`")},
      // the operation's shell
      {"81" + s("op") + "80", err("invalid value: map, expected map with a single key")},
      {"81" + s("op") + m({s("Status"), a({s("j1")}), s("Cancel"), a({s("j1")})}),
       err("invalid value: map, expected map with a single key")},
      {"81" + s("op") + b("Status"), err("invalid type: byte array, expected string or map")},
      {"81" + s("op") + "01", err("invalid type: integer `1`, expected string or map")},
      {"81" + s("op") + "c0", err("invalid type: unit value, expected string or map")},
      {"81" + s("op") + a({s("Status"), a({s("j1")})}), err("invalid type: sequence, expected string or map")},
      // names and indexes
      {"81" + s("op") + s("Stop"), err("unknown variant `Stop`, expected " + kOps)},
      {"81" + s("op") + m({s("status"), a({s("j1")})}), err("unknown variant `status`, expected " + kOps)},
      {"81" + s("op") + m({"0b", a({s("j1")})}),
       err("invalid value: integer `11`, expected variant index 0 <= i < 11")},
      {"81" + s("op") + m({"cd0001", a({s("j1")})}), err("invalid type: integer `1`, expected variant identifier")},
      {"81" + s("op") + m({"ff", a({s("j1")})}), err("invalid type: integer `-1`, expected variant identifier")},
      // no operation is a bare name
      {"81" + s("op") + s("Status"), err("invalid type: unit variant, expected struct variant")},
      {"81" + s("op") + s("WorkerClaim"), err("invalid type: unit variant, expected struct variant")},
      {"81" + s("op") + s("Submit"), err("invalid type: unit variant, expected newtype variant")},
      // a payload is a map or a sequence
      {job("Status", "c0"), err("invalid type: unit value, expected struct variant")},
      {job("Status", s("j1")), err("invalid type: string \"j1\", expected struct variant")},
      {job("Submit", "c0"), err("invalid type: unit value, expected struct SubmitJobSpec")},
      {job("Submit", s("g")), err("invalid type: string \"g\", expected struct SubmitJobSpec")},
  };
  // Each case's first element is decoded as t_params. The second is either the exact bytes it must
  // be written back as, or the error it must fail with.
  check(t_params, cases);
}

// Checks the same params when they arrive as the body of a request, so the method table's entry
// and the params record are exercised together rather than only the record alone.
TEST(AnalyticsJobParams, MethodBody) {
  // Through the request operation: the params under "params", the operation at index 294.
  const std::string params = "81a26f7081a6537461747573" "81a66a6f625f6964a26a31";
  // An ASSERT, not an EXPECT: if AnalyticsJob is no longer the variant at index 294, the test
  // stops here instead of running check against whatever variant sits there now.
  ASSERT_EQ(ov::protocol::kMethod.variants[294].wire, "AnalyticsJob");
  // The first case round-trips the canonical params through the method layer. The second shows
  // that the refusal of params sent as a sequence reaches the caller unchanged through that layer.
  check(ov::protocol::t_method, {
      {method_body("AnalyticsJob", params), method_body("AnalyticsJob", params)},
      {method_body("AnalyticsJob", a({m({s("Status"), a({s("j1")})})})),
       err("invalid type: sequence, expected struct variant Method::AnalyticsJob")},
  });
}

// ---- the client and worker payloads

const Entries kClaim{{{"worker_instance", s("w")}, {"capabilities", a({s("gpu")})}, {"lease_ms", "cd03e8"}}};
// The fields are listed in declaration order, which the sequence forms depend on. values(3) drops
// lease_ms, the last field, and the lease_ms held here is the value the decoder fills when it is
// absent. That is why renewals sent without it still write back as this map.
const Entries kRenew{{{"job_id", s("j")}, {"worker_instance", s("w")}, {"lease_epoch", "03"},
                      {"lease_ms", "cdea60"}}};
// state_ref comes last, so a five-value sequence leaves it out; that decodes to none and writes
// back as nil under its key. progress is a double, so a full checkpoint round-trips unchanged.
const Entries kCheckpoint{{{"job_id", s("j")}, {"worker_instance", s("w")}, {"lease_epoch", "03"},
                           {"progress", kHalf}, {"stage", s("scan")}, {"state_ref", s("st")}}};
// reason_code is last and required, so a three-value sequence of these fields is refused with
// length 3 instead of being defaulted.
const Entries kFail{{{"job_id", s("j")}, {"worker_instance", s("w")}, {"lease_epoch", "03"},
                     {"reason_code", s("oom")}}};
// The three lease fields shared by WorkerPublish and WorkerCancel. WorkerStage needs a fourth
// field, `result`, so the same fields are refused there both as a map and as a sequence.
const Entries kLease{{{"job_id", s("j")}, {"worker_instance", s("w")}, {"lease_epoch", "03"}}};

// Accepted forms of the operations other than Submit, each compared against the canonical map with
// its keys in declaration order.
TEST(AnalyticsJobParams, ClientAndWorkerOperations) {
  // Both canonical forms are built once and reused as the expected output. renew serves for
  // renewals sent without lease_ms, sent as a shorter sequence, or sent with lease_epoch in a
  // wider integer encoding of the same value.
  const std::string renew = job("WorkerRenew", kRenew.map());
  // checkpoint is also its own input in the first progress case, showing that a full checkpoint
  // with a double progress round-trips byte for byte.
  const std::string checkpoint = job("WorkerCheckpoint", kCheckpoint.map());
  // An empty claim map or an empty sequence fills all three claim defaults. A lease_epoch at the
  // u64 maximum and a lease_ms of zero are kept as sent, so a zero lease here is not treated as
  // absent. Progress sent as an integer or a 32-bit float comes back as a double.
  const Case cases[] = {
      {job("Cancel", m({s("job_id"), s("j")})), job("Cancel", m({s("job_id"), s("j")}))},
      {job("Resume", a({b("j")})), job("Resume", m({s("job_id"), s("j")}))},
      // undeclared keys and field positions past the last are skipped with their values
      {job("Status", m({s("note"), m({s("x"), "01"}), s("job_id"), s("j"), "01", a({})})),
       job("Status", m({s("job_id"), s("j")}))},
      {job("Status", m({"00", s("j")})), job("Status", m({s("job_id"), s("j")}))},
      // a claim with nothing: empty worker, no capabilities, the 60000 ms lease
      {job("WorkerClaim", "80"),
       job("WorkerClaim", m({s("worker_instance"), s(""), s("capabilities"), "90", s("lease_ms"), "cdea60"}))},
      {job("WorkerClaim", "90"),
       job("WorkerClaim", m({s("worker_instance"), s(""), s("capabilities"), "90", s("lease_ms"), "cdea60"}))},
      {job("WorkerClaim", kClaim.reversed().map()), job("WorkerClaim", kClaim.map())},
      {job("WorkerClaim", kClaim.seq()), job("WorkerClaim", kClaim.map())},
      // a renewal without its lease length asks for 60000 ms
      {job("WorkerRenew", "93" + kRenew.values(3)), renew},
      {job("WorkerRenew", kRenew.without("lease_ms").map()), renew},
      {job("WorkerRenew", kRenew.with("lease_epoch", kU64Max).with("lease_ms", "00").map()),
       job("WorkerRenew", kRenew.with("lease_epoch", kU64Max).with("lease_ms", "00").map())},
      {job("WorkerRenew", kRenew.with("lease_epoch", "d10003").map()), renew},
      // progress is any number, kept as sent and written as a double
      {checkpoint, checkpoint},
      {job("WorkerCheckpoint", kCheckpoint.with("progress", "01").map()),
       job("WorkerCheckpoint", kCheckpoint.with("progress", kOne).map())},
      {job("WorkerCheckpoint", kCheckpoint.with("progress", kNaN).map()),
       job("WorkerCheckpoint", kCheckpoint.with("progress", kNaN).map())},
      {job("WorkerCheckpoint", kCheckpoint.with("progress", "ca3f800000").map()),
       job("WorkerCheckpoint", kCheckpoint.with("progress", kOne).map())},
      // no state reference: none, written as nil under its key
      {job("WorkerCheckpoint", kCheckpoint.with("state_ref", "c0").map()),
       job("WorkerCheckpoint", kCheckpoint.with("state_ref", "c0").map())},
      {job("WorkerCheckpoint", kCheckpoint.without("state_ref").map()),
       job("WorkerCheckpoint", kCheckpoint.with("state_ref", "c0").map())},
      {job("WorkerCheckpoint", "95" + kCheckpoint.values(5)),
       job("WorkerCheckpoint", kCheckpoint.with("state_ref", "c0").map())},
      {job("WorkerPublish", kLease.seq()), job("WorkerPublish", kLease.map())},
      {job("WorkerCancel", kLease.by_index()), job("WorkerCancel", kLease.map())},
      {job("WorkerFail", kFail.reversed().map()), job("WorkerFail", kFail.map())},
      // the operations by index
      {"81" + s("op") + m({"04", "80"}),
       job("WorkerClaim", m({s("worker_instance"), s(""), s("capabilities"), "90", s("lease_ms"), "cdea60"}))},
      {"81" + s("op") + m({"0a", kLease.seq()}), job("WorkerCancel", kLease.map())},
  };
  // Decodes and writes back every case above against the params record.
  check(t_params, cases);
}

// Refusals inside operation payloads: missing and duplicate fields, sequence lengths, and value
// kinds.
TEST(AnalyticsJobParams, PayloadRefusals) {
  // When several required fields are missing, the first in declaration order is named, as job_id
  // before lease_epoch. A duplicate is caught whether the second key is a name or index 0. For a
  // short sequence the reported length is the position of the first missing required field: two
  // renewal values report 2 against four elements.
  const Case cases[] = {
      {job("WorkerFail", kFail.without("reason_code").map()), err("missing field `reason_code`")},
      {job("WorkerRenew", kRenew.without("job_id").without("lease_epoch").map()), err("missing field `job_id`")},
      {job("WorkerStage", kLease.map()), err("missing field `result`")},
      {job("Status", "80"), err("missing field `job_id`")},
      {job("Status", m({s("job_id"), s("j"), s("job_id"), "c0"})), err("duplicate field `job_id`")},
      {job("Status", m({s("job_id"), s("j"), "00", s("k")})), err("duplicate field `job_id`")},
      {job("Status", m({"d000", s("j")})), err("invalid type: integer `0`, expected field identifier")},
      {job("Status", m({"ce00000000", s("j")})), err("invalid type: integer `0`, expected field identifier")},
      // sequences: the first missing required field's position, or too many values
      {job("Status", "90"), err("invalid length 0, expected struct variant JobOp::Status with 1 element")},
      {job("Status", a({s("j"), s("k")})), err("invalid length 2, expected 1 element in sequence")},
      {job("WorkerRenew", "92" + kRenew.values(2)),
       err("invalid length 2, expected struct variant JobOp::WorkerRenew with 4 elements")},
      {job("WorkerRenew", kRenew.seq_plus("05", 1)), err("invalid length 5, expected 4 elements in sequence")},
      {job("WorkerClaim", kClaim.seq_plus("05", 1)), err("invalid length 4, expected 3 elements in sequence")},
      {job("WorkerCheckpoint", "94" + kCheckpoint.values(4)),
       err("invalid length 4, expected struct variant JobOp::WorkerCheckpoint with 6 elements")},
      {job("WorkerStage", kLease.seq()),
       err("invalid length 3, expected struct variant JobOp::WorkerStage with 4 elements")},
      {job("WorkerPublish", "91" + s("j")),
       err("invalid length 1, expected struct variant JobOp::WorkerPublish with 3 elements")},
      {job("WorkerFail", "93" + kFail.values(3)),
       err("invalid length 3, expected struct variant JobOp::WorkerFail with 4 elements")},
      {job("WorkerCancel", "90"), err("invalid length 0, expected struct variant JobOp::WorkerCancel with 3 elements")},
      {job("Cancel", "90"), err("invalid length 0, expected struct variant JobOp::Cancel with 1 element")},
      {job("Resume", "90"), err("invalid length 0, expected struct variant JobOp::Resume with 1 element")},
      // value kinds
      {job("WorkerRenew", kRenew.with("lease_epoch", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {job("WorkerRenew", kRenew.with("lease_ms", "d0ff").map()), err("invalid value: integer `-1`, expected u64")},
      {job("WorkerRenew", kRenew.with("lease_ms", kOne).map()),
       err("invalid type: floating point `1.0`, expected u64")},
      {job("WorkerClaim", m({s("capabilities"), "c0"})), err("invalid type: unit value, expected a sequence")},
      {job("WorkerClaim", m({s("capabilities"), a({"01"})})), err("invalid type: integer `1`, expected a string")},
      {job("WorkerClaim", m({s("worker_instance"), "c0"})), err("invalid type: unit value, expected a string")},
      {job("WorkerCheckpoint", kCheckpoint.with("progress", s("1")).map()),
       err("invalid type: string \"1\", expected f64")},
      {job("WorkerCheckpoint", kCheckpoint.with("state_ref", "01").map()),
       err("invalid type: integer `1`, expected a string")},
      {job("WorkerFail", kFail.with("reason_code", "c403ff6162").map()),
       err("invalid value: byte array, expected a string")},
  };
  // Decodes every refusal case above against the params record and compares the error text.
  check(t_params, cases);
}

// ---- the submitted job and its kind

const std::string kSpecHeader = "de0010";

// The canonical spec of graph "g" with every default and `kind`.
std::string default_spec(const std::string& kind) {
  // Sixteen pairs in declaration order, each optional field at its default and kind last. The map
  // header above announces sixteen entries, one more than a MessagePack fixmap can hold. The
  // extremes cases patch single values in this string by offset, so they rely on this key order
  // and on each default being two hex characters.
  return kSpecHeader + s("graph") + s("g") + s("tenant") + s("") + s("actor") + s("") + s("purpose") + s("") +
         s("priority") + "00" + s("deadline_unix_ms") + "c0" + s("quota_cpu_ms") + "c0" + s("memory_bytes") +
         "c0" + s("io_bytes") + "c0" + s("output_bytes") + "c0" + s("worker_pool") + s("") + s("worker_region") +
         s("") + s("required_capabilities") + "90" + s("max_attempts") + "01" + s("backoff_ms") + "00" +
         s("kind") + kind;
}

// ProgramOptimize with request_msgpack as bin. The kind cases show that text, or a sequence of
// byte values, sent in its place also comes back as bin.
const std::string kProgram = m({s("ProgramOptimize"), m({s("request_msgpack"), "c4020102"})});
const std::string kMineDefaults =
    m({s("MineAssociate"), m({s("transactions"), "90", s("min_support"), kTenth, s("min_confidence"), kHalf,
                              s("algorithm"), s("fpgrowth")})});

// Every field is set away from its default so that the full round trips show nothing is dropped.
// priority is -1, max_attempts is 0 against its default of 1, and output_bytes is at the u64
// maximum. The repeated capability is written back in full, not merged.
const Entries kSpec{{{"graph", s("g")}, {"tenant", s("t")}, {"actor", s("a")}, {"purpose", s("p")},
                     {"priority", "ff"}, {"deadline_unix_ms", "d1fc18"}, {"quota_cpu_ms", "cd03e8"},
                     {"memory_bytes", "ce00100000"}, {"io_bytes", "00"}, {"output_bytes", kU64Max},
                     {"worker_pool", s("pool")}, {"worker_region", s("eu")},
                     {"required_capabilities", a({s("gpu"), s("gpu")})}, {"max_attempts", "00"},
                     {"backoff_ms", "cd01f4"}, {"kind", kProgram}}};

// Accepted forms of the Submit spec.
TEST(AnalyticsJobSubmit, SpecFields) {
  // The fully populated spec as a map. Its reversed map, sequence and by-index forms must all
  // write back to it. A field index of 16, one past kind at 15, is skipped with its value.
  const std::string full = job("Submit", kSpec.map());
  // In the extremes cases the expected bytes are default_spec with one value patched. find locates
  // the key. The offset is twice one plus the key's letter count: priority has eight letters, so
  // 18, and max_attempts gives 26. That skips the written key and lands on the two-character
  // default, which replace swaps for the extreme value.
  const Case cases[] = {
      // only the graph and the kind: everything else written with its default
      {job("Submit", m({s("graph"), s("g"), s("kind"), kProgram})), job("Submit", default_spec(kProgram))},
      {job("Submit", m({s("kind"), kProgram, s("graph"), b("g")})), job("Submit", default_spec(kProgram))},
      {full, full},
      {job("Submit", kSpec.reversed().map()), full},
      {job("Submit", kSpec.seq()), full},
      {job("Submit", kSpec.by_index()), full},
      // nil optionals are none; unknown names and positions past the last are skipped
      {job("Submit", m({s("graph"), s("g"), s("deadline_unix_ms"), "c0", s("quota_cpu_ms"), "c0", s("extra"),
                        a({"01"}), "10", m({}), s("kind"), kProgram})),
       job("Submit", default_spec(kProgram))},
      // the extremes of the integer fields
      {job("Submit", m({s("graph"), s("g"), s("kind"), kProgram, s("priority"), "d280000000"})),
       job("Submit", default_spec(kProgram).replace(default_spec(kProgram).find(s("priority")) + 18, 2,
                                                    "d280000000"))},
      {job("Submit", m({s("graph"), s("g"), s("kind"), kProgram, s("max_attempts"), "ceffffffff"})),
       job("Submit", default_spec(kProgram).replace(default_spec(kProgram).find(s("max_attempts")) + 26, 2,
                                                    "ceffffffff"))},
      {job("Submit", m({s("graph"), s("g"), s("kind"), kProgram, s("deadline_unix_ms"), "d38000000000000000"})),
       job("Submit", default_spec(kProgram).replace(default_spec(kProgram).find(s("deadline_unix_ms")) + 34, 2,
                                                    "d38000000000000000"))},
  };
  // Decodes each accepted Submit form and compares it with the canonical spec.
  check(t_params, cases);
}

// Spec refusals: missing, repeated and malformed fields, sequence lengths, and integer ranges per
// field type.
TEST(AnalyticsJobSubmit, SpecRefusals) {
  // The two required pairs. Prefixed by a three-entry map header and followed by one more pair,
  // they probe a single field's value while the spec is otherwise complete.
  const std::string graph_kind = s("graph") + s("g") + s("kind") + kProgram;
  // A one-value sequence and a fifteen-value sequence both report 15, the position of kind, the
  // first missing required field. Index 15 is `kind`, so a spec naming index 15 and then kind is a
  // duplicate.
  const Case cases[] = {
      {job("Submit", m({s("kind"), kProgram})), err("missing field `graph`")},
      {job("Submit", "80"), err("missing field `graph`")},
      {job("Submit", m({s("graph"), s("g")})), err("missing field `kind`")},
      {job("Submit", m({s("graph"), s("g"), s("graph"), s("h"), s("kind"), kProgram})), err("duplicate field `graph`")},
      {job("Submit", m({s("graph"), s("g"), "0f", kProgram, s("kind"), kProgram})), err("duplicate field `kind`")},
      {job("Submit", m({"d000", s("g")})), err("invalid type: integer `0`, expected field identifier")},
      {job("Submit", "90"), err("invalid length 0, expected struct SubmitJobSpec with 16 elements")},
      {job("Submit", "91" + s("g")), err("invalid length 15, expected struct SubmitJobSpec with 16 elements")},
      {job("Submit", "9f" + kSpec.values(15)),
       err("invalid length 15, expected struct SubmitJobSpec with 16 elements")},
      {job("Submit", kSpec.seq_plus("c0", 1)), err("invalid length 17, expected 16 elements in sequence")},
      // integer ranges
      {job("Submit", "83" + graph_kind + s("priority") + "ce80000000"),
       err("invalid value: integer `2147483648`, expected i32")},
      {job("Submit", "83" + graph_kind + s("priority") + kOne),
       err("invalid type: floating point `1.0`, expected i32")},
      {job("Submit", "83" + graph_kind + s("max_attempts") + "ff"), err("invalid value: integer `-1`, expected u32")},
      {job("Submit", "83" + graph_kind + s("max_attempts") + "cf0000000100000000"),
       err("invalid value: integer `4294967296`, expected u32")},
      {job("Submit", "83" + graph_kind + s("backoff_ms") + "ff"), err("invalid value: integer `-1`, expected u64")},
      {job("Submit", "83" + graph_kind + s("io_bytes") + "ff"), err("invalid value: integer `-1`, expected u64")},
      {job("Submit", "83" + graph_kind + s("output_bytes") + kOne),
       err("invalid type: floating point `1.0`, expected u64")},
      {job("Submit", "83" + graph_kind + s("deadline_unix_ms") + kU64Max),
       err("invalid value: integer `18446744073709551615`, expected i64")},
      {job("Submit", "83" + graph_kind + s("deadline_unix_ms") + s("soon")),
       err("invalid type: string \"soon\", expected i64")},
      {job("Submit", "83" + graph_kind + s("required_capabilities") + "c0"),
       err("invalid type: unit value, expected a sequence")},
      {job("Submit", "83" + graph_kind + s("tenant") + "c0"), err("invalid type: unit value, expected a string")},
  };
  // Compares each spec refusal's error text.
  check(t_params, cases);
}

// The job of graph "g" whose kind is `kind`, as sent and as written.
std::string kind_in(const std::string& kind) { return job("Submit", m({s("graph"), s("g"), s("kind"), kind})); }
// kind_in sends only graph and kind, and kind_out is the full canonical spec. Each case therefore
// isolates how the kind alone is decoded and rewritten.
std::string kind_out(const std::string& kind) { return job("Submit", default_spec(kind)); }

// Accepted forms of the job kind, by name, by index and as bytes, with map or sequence payloads.
TEST(AnalyticsJobKind, Variants) {
  // Two baskets used as transactions: a sequence of sequences of texts, the shape the refusals
  // enforce.
  const std::string baskets = a({a({s("a"), s("b")}), a({s("b")})});
  // Builds a MineAssociate map in declaration order with all four fields given, used both as input
  // and as expected output.
  auto mine = [](const std::string& tx, const std::string& sup, const std::string& conf, const std::string& alg) {
    return m({s("MineAssociate"), m({s("transactions"), tx, s("min_support"), sup, s("min_confidence"), conf,
                                     s("algorithm"), s(alg)})});
  };
  // A two-value sequence fills min_confidence 0.5 and algorithm fpgrowth. Integer thresholds come
  // back as doubles, and the algorithm is free text, the empty one included. ProgramOptimize keeps
  // an empty bin as sent and turns text or a byte-value sequence into bin.
  const Case cases[] = {
      // the worked bytes of both kinds
      {kind_in(kProgram), kind_out("81af50726f6772616d4f7074696d697a6581af726571756573745f6d73677061636bc4020102")},
      {kind_in(m({s("MineAssociate"), m({s("transactions"), "90"})})),
       kind_out("81ad4d696e654173736f63696174658" "4ac7472616e73616374696f6e7390ab6d696e5f737570706f7274cb3fb999999"
                "999999aae6d696e5f636f6e666964656e6365cb3fe0000000000000a9616c676f726974686da8667067726f777468")},
      {kind_in(m({s("MineAssociate"), a({"90"})})), kind_out(kMineDefaults)},
      // the sequence form with two values: the rest defaulted
      {kind_in(m({s("MineAssociate"), a({baskets, kFifth})})), kind_out(mine(baskets, kFifth, kHalf, "fpgrowth"))},
      // any algorithm name is carried; an integer threshold is written as a double
      {kind_in(mine(baskets, "01", "00", "eclat")), kind_out(mine(baskets, kOne, "cb0000000000000000", "eclat"))},
      {kind_in(mine(baskets, kTenth, kHalf, "")), kind_out(mine(baskets, kTenth, kHalf, ""))},
      // unknown names and indexes are skipped
      {kind_in(m({s("MineAssociate"), m({s("transactions"), "90", s("note"), a({}), "07", kOne})})),
       kind_out(kMineDefaults)},
      {kind_in(m({s("MineAssociate"), m({"00", "90", "01", kTenth, "03", s("fpgrowth")})})), kind_out(kMineDefaults)},
      // the variant by index; the request as a text or a sequence of byte values is written as bin
      {kind_in(m({"01", m({s("request_msgpack"), s("abc")})})),
       kind_out(m({s("ProgramOptimize"), m({s("request_msgpack"), "c403616263"})}))},
      {kind_in(m({"01", a({a({"01", "02"})})})), kind_out(kProgram)},
      {kind_in(m({b("ProgramOptimize"), a({"c4020102"})})), kind_out(kProgram)},
      {kind_in(m({s("ProgramOptimize"), m({s("request_msgpack"), "c400"})})),
       kind_out(m({s("ProgramOptimize"), m({s("request_msgpack"), "c400"})}))},
  };
  // Round-trips each kind case through the full params record.
  check(t_params, cases);
}

// Refusals of the job kind: its tagged shell, the length of the variant payload, and the kinds of
// its values.
TEST(AnalyticsJobKind, Refusals) {
  // Like the operation tag, the kind must be a map with exactly one key, and a bare name is
  // refused as a unit variant. Index 2 is out of range for the two variants. transactions must be
  // a sequence whose elements are themselves sequences of texts.
  const Case cases[] = {
      {kind_in(s("ProgramOptimize")), err("invalid type: unit variant, expected struct variant")},
      {kind_in(m({s("MineAssociate"), a({"90"}), s("ProgramOptimize"), a({"c400"})})),
       err("invalid value: map, expected map with a single key")},
      {kind_in("80"), err("invalid value: map, expected map with a single key")},
      {kind_in("c0"), err("invalid type: unit value, expected string or map")},
      {kind_in(m({s("Mine"), "90"})), err("unknown variant `Mine`, expected `MineAssociate` or `ProgramOptimize`")},
      {kind_in(m({"02", "90"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {kind_in(m({"c0", "90"})), err("invalid type: unit value, expected variant identifier")},
      {kind_in(m({s("MineAssociate"), "c0"})), err("invalid type: unit value, expected struct variant")},
      {kind_in(m({s("MineAssociate"), "90"})),
       err("invalid length 0, expected struct variant JobKind::MineAssociate with 4 elements")},
      {kind_in(m({s("MineAssociate"), a({"90", kTenth, kHalf, s("x"), "c0"})})),
       err("invalid length 5, expected 4 elements in sequence")},
      {kind_in(m({s("ProgramOptimize"), "90"})),
       err("invalid length 0, expected struct variant JobKind::ProgramOptimize with 1 element")},
      {kind_in(m({s("ProgramOptimize"), a({"c400", "c400"})})),
       err("invalid length 2, expected 1 element in sequence")},
      {kind_in(m({s("MineAssociate"), m({s("min_support"), kTenth})})), err("missing field `transactions`")},
      {kind_in(m({s("ProgramOptimize"), "80"})), err("missing field `request_msgpack`")},
      {kind_in(m({s("MineAssociate"), m({s("transactions"), "90", s("transactions"), "90"})})),
       err("duplicate field `transactions`")},
      // transactions: a sequence of sequences of texts
      {kind_in(m({s("MineAssociate"), m({s("transactions"), "c0"})})),
       err("invalid type: unit value, expected a sequence")},
      {kind_in(m({s("MineAssociate"), m({s("transactions"), a({s("a")})})})),
       err("invalid type: string \"a\", expected a sequence")},
      {kind_in(m({s("MineAssociate"), m({s("transactions"), a({a({"01"})})})})),
       err("invalid type: integer `1`, expected a string")},
      {kind_in(m({s("MineAssociate"), m({s("transactions"), "90", s("min_support"), s("x")})})),
       err("invalid type: string \"x\", expected f64")},
      {kind_in(m({s("ProgramOptimize"), m({s("request_msgpack"), "01"})})),
       err("invalid type: integer `1`, expected byte array")},
  };
  // Compares each kind refusal's error text.
  check(t_params, cases);
}

// ---- the staged result

const Entries kManifest{{{"input_dataset_ref", s("x")}, {"input_content_digest", s("x")},
                         {"input_snapshot_version", "05"}, {"algorithm_ref", s("x")}, {"params_digest", s("x")},
                         {"implementation_version", s("x")}, {"environment_version", s("x")},
                         {"policy_fingerprint", s("x")}}};
// One column whose nullable is MessagePack true. The refusals show that an integer in its place is
// rejected rather than read as a boolean.
const std::string kColumn = m({s("name"), s("a"), s("logical_type"), s("i"), s("nullable"), "c3"});
// Ten fields in declaration order. The four from evidence_refs to calibration are optional,
// reproducibility is required and last, and calibration is a pair of doubles.
const Entries kResult{{{"schema_version", "01"}, {"dataset_ref", s("d")}, {"content_digest", s("xyz")},
                       {"schema", a({kColumn})}, {"rows", a({m({s("a"), "02"})})},
                       {"evidence_refs", a({s("e")})}, {"counterexample_refs", a({s("c")})},
                       {"uncertainty", kHalf}, {"calibration", a({kOne, kTwo})},
                       {"reproducibility", kManifest.map()}}};
// The result with only its six required fields, as written.
const Entries kBare = kResult.with("evidence_refs", "90").with("counterexample_refs", "90")
                          .with("uncertainty", "c0").with("calibration", "c0");

// Wraps a result in a WorkerStage payload with fixed lease fields, so each case varies only the
// result.
std::string stage(const std::string& result) {
  return job("WorkerStage", m({s("job_id"), s("j"), s("worker_instance"), s("w"), s("lease_epoch"), "03",
                               s("result"), result}));
}

// Accepted forms of the staged result and its reproducibility manifest.
TEST(AnalyticsJobResult, Fields) {
  // The full result is the expected output of every case whose reordered or padded input must not
  // change the written bytes.
  const std::string full = stage(kResult.map());
  // schema_version 65535 sent as 32-bit comes back in 16-bit width. In rows, keys come back
  // sorted, floats stay floats and integers stay integers, NaN becomes nil, and a repeated key
  // keeps the later value. The last case raises the map header from ten to eleven entries and
  // appends index 12 with nil, which is skipped.
  const Case cases[] = {
      {full, full},
      {stage(kResult.reversed().map()), full},
      {stage(kResult.seq()), full},
      {stage(kResult.by_index()), full},
      // the worked manifest bytes, key included, inside the result
      {stage(kResult.map()),
       stage(kResult.map().substr(0, kResult.map().find(s("reproducibility"))) +
             "af726570726f6475636962696c69747988b1696e7075745f646174617365745f726566a178b4696e7075745f636f6e74656e7"
             "45f646967657374a178b6696e7075745f736e617073686f745f76657273696f6e05ad616c676f726974686d5f726566a178ad"
             "706172616d735f646967657374a178b6696d706c656d656e746174696f6e5f76657273696f6ea178b3656e7669726f6e6d656e"
             "745f76657273696f6ea178b2706f6c6963795f66696e6765727072696e74a178")},
      // the six required fields alone: two empty lists and two nils written
      {stage(kResult.without("evidence_refs").without("counterexample_refs").without("uncertainty")
                 .without("calibration").map()),
       stage(kBare.map())},
      {stage(kResult.with("uncertainty", "c0").with("calibration", "c0").with("evidence_refs", "90")
                 .with("counterexample_refs", "90").map()),
       stage(kBare.map())},
      // version bounds
      {stage(kResult.with("schema_version", "00").map()), stage(kResult.with("schema_version", "00").map())},
      {stage(kResult.with("schema_version", "ce0000ffff").map()),
       stage(kResult.with("schema_version", "cdffff").map())},
      // rows: keys in order, numbers keep their kind, a non-finite float is null
      {stage(kResult.with("rows", a({m({s("b"), "01", s("a"), "cb4004000000000000"})})).map()),
       stage(kResult.with("rows", a({m({s("a"), "cb4004000000000000", s("b"), "01"})})).map())},
      {stage(kResult.with("rows", a({m({s("a"), kNaN, b("z"), "ca3f800000", s("n"),
                                        a({"c0", "d0ff", m({})})})})).map()),
       stage(kResult.with("rows", a({m({s("a"), "c0", s("n"), a({"c0", "ff", "80"}), s("z"), kOne})})).map())},
      // a repeated row key keeps the later value; rows need not match the columns
      {stage(kResult.with("rows", a({m({s("a"), "01", s("a"), "02"}), "80"})).map()),
       stage(kResult.with("rows", a({m({s("a"), "02"}), "80"})).map())},
      // a calibration of integers is written as doubles; an uncertainty too
      {stage(kResult.with("calibration", a({"01", "02"})).with("uncertainty", "00").map()),
       stage(kResult.with("uncertainty", "cb0000000000000000").map())},
      // a column skips undeclared keys
      {stage(kResult.with("schema", a({m({s("nullable"), "c3", s("doc"), s("x"), s("name"), s("a"),
                                           s("logical_type"), s("i")})})).map()),
       full},
      // the manifest: any key order, undeclared keys skipped, the sequence form; the largest version
      {stage(kResult.with("reproducibility", kManifest.reversed().map()).map()), full},
      {stage(kResult.with("reproducibility", kManifest.with("extra", "01").map()).map()), full},
      {stage(kResult.with("reproducibility", kManifest.seq()).map()), full},
      {stage(kResult.with("reproducibility", kManifest.with("input_snapshot_version", kU64Max).map()).map()),
       stage(kResult.with("reproducibility", kManifest.with("input_snapshot_version", kU64Max).map()).map())},
      // undeclared result keys and indexes past the last are skipped
      {stage(kResult.with("note", s("n")).map()), full},
      {stage("8b" + kResult.map().substr(2) + "0c" + "c0"), full},
  };
  // Checks every accepted result form through the full params record.
  check(t_params, cases);
}

// Refusals of the staged result and its manifest. A manifest missing both policy_fingerprint and
// input_dataset_ref names input_dataset_ref, the first declared.
TEST(AnalyticsJobResult, Refusals) {
  // For short sequences the length reported is the position of the first missing required field.
  // Three values stop at schema, index 3, while five or nine values both report 9, where
  // reproducibility sits. calibration must have exactly two elements. Row values must be
  // JSON-like, so bytes are refused, as are byte keys inside nested maps.
  const Case cases[] = {
      {stage("c0"), err("invalid type: unit value, expected struct JobResult")},
      {stage("99" + kResult.values(9)), err("invalid length 9, expected struct JobResult with 10 elements")},
      {stage("93" + kResult.values(3)), err("invalid length 3, expected struct JobResult with 10 elements")},
      {stage("95" + kResult.values(5)), err("invalid length 9, expected struct JobResult with 10 elements")},
      {stage(kResult.seq_plus("c0", 1)), err("invalid length 11, expected 10 elements in sequence")},
      {stage(kResult.without("reproducibility").map()), err("missing field `reproducibility`")},
      {stage(kResult.without("rows").without("dataset_ref").map()), err("missing field `dataset_ref`")},
      {stage("8b" + kResult.map().substr(2) + s("rows") + "90"), err("duplicate field `rows`")},
      {stage(kResult.with("schema_version", "ce00010000").map()), err("invalid value: integer `65536`, expected u16")},
      {stage(kResult.with("schema_version", "ff").map()), err("invalid value: integer `-1`, expected u16")},
      {stage(kResult.with("schema_version", kOne).map()), err("invalid type: floating point `1.0`, expected u16")},
      {stage(kResult.with("schema", a({m({s("name"), s("a"), s("logical_type"), s("i"), s("nullable"), "01"})})).map()),
       err("invalid type: integer `1`, expected a boolean")},
      {stage(kResult.with("schema", "80").map()), err("invalid type: map, expected a sequence")},
      {stage(kResult.with("rows", m({s("a"), "01"})).map()), err("invalid type: map, expected a sequence")},
      {stage(kResult.with("rows", a({a({})})).map()), err("invalid type: sequence, expected a map")},
      {stage(kResult.with("rows", a({m({s("a"), "c40101"})})).map()),
       err("invalid type: byte array, expected any valid JSON value")},
      {stage(kResult.with("rows", a({m({s("a"), m({b("k"), "01"})})})).map()),
       err("invalid type: byte array, expected a string key")},
      {stage(kResult.with("rows", a({m({"01", "01"})})).map()), err("invalid type: integer `1`, expected a string")},
      {stage(kResult.with("evidence_refs", "c0").map()), err("invalid type: unit value, expected a sequence")},
      {stage(kResult.with("counterexample_refs", "c0").map()), err("invalid type: unit value, expected a sequence")},
      {stage(kResult.with("uncertainty", s("x")).map()), err("invalid type: string \"x\", expected f64")},
      {stage(kResult.with("calibration", a({"01"})).map()), err("invalid length 1, expected a tuple of size 2")},
      {stage(kResult.with("calibration", a({"01", "02", "03"})).map()),
       err("invalid length 3, expected 2 elements in sequence")},
      {stage(kResult.with("calibration", "01").map()), err("invalid type: integer `1`, expected a tuple of size 2")},
      // the manifest
      {stage(kResult.with("reproducibility", "01").map()),
       err("invalid type: integer `1`, expected struct JobReproducibilityManifest")},
      {stage(kResult.with("reproducibility", "97" + kManifest.values(7)).map()),
       err("invalid length 7, expected struct JobReproducibilityManifest with 8 elements")},
      {stage(kResult.with("reproducibility", kManifest.seq_plus("c0", 1)).map()),
       err("invalid length 9, expected 8 elements in sequence")},
      {stage(kResult.with("reproducibility", kManifest.without("policy_fingerprint").map()).map()),
       err("missing field `policy_fingerprint`")},
      {stage(kResult.with("reproducibility",
                          kManifest.without("policy_fingerprint").without("input_dataset_ref").map()).map()),
       err("missing field `input_dataset_ref`")},
      {stage(kResult.with("reproducibility", kManifest.with("input_snapshot_version", "ff").map()).map()),
       err("invalid value: integer `-1`, expected u64")},
      {stage(kResult.with("reproducibility",
                          kManifest.with("input_snapshot_version", "cb3ff8000000000000").map()).map()),
       err("invalid type: floating point `1.5`, expected u64")},
      {stage(kResult.with("reproducibility", kManifest.with("params_digest", "c0").map()).map()),
       err("invalid type: unit value, expected a string")},
      {stage(kResult.with("reproducibility", m({"d000", s("x")})).map()),
       err("invalid type: integer `0`, expected field identifier")},
  };
  // Compares each result refusal's error text.
  check(t_params, cases);
}

}  // namespace
