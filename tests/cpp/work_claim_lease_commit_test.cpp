// Work-item claim, lease renewal, deferral, cancellation and result commit: the
// params read from hand-written MessagePack and written back, the queue-class,
// terminal-state and completion enumerations, and the outcome extension of a
// delegated item with its bundle, receipt nodes and run event.
#include <gtest/gtest.h>

#include <string>

#include "codec/schema.hpp"
#include "protocol/assembly/assembly.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/evolution/evolution.hpp"
#include "protocol/work/work.hpp"
#include "roundtrip.hpp"

namespace {

using ov::codec::K;
using ov::codec::Type;
using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
namespace wk = ov::protocol::work;
namespace ev = ov::protocol::evolution;
namespace as = ov::protocol::assembly;
namespace dc = ov::protocol::decision;

// Each descriptor wraps one work-method parameter record as a record-kind type, so `check` decodes
// the hex input against that record's fields and compares the re-encoding.
const Type t_claim{.k = K::Record, .rec = &wk::kClaimWorkItem};
const Type t_renew{.k = K::Record, .rec = &wk::kRenewWorkItemLease};
const Type t_defer{.k = K::Record, .rec = &wk::kDeferWorkItem};
const Type t_cancel{.k = K::Record, .rec = &wk::kCancelWorkItem};
const Type t_commit{.k = K::Record, .rec = &wk::kCommitWorkItemResult};

// The MessagePack uint64 marker followed by eight all-ones bytes, the largest u64; cases that use
// it show that the full range passes through unchanged.
const std::string kU64Max = "cfffffffffffffffff";

// ---- claim

const Entries kClaim{{{"schema_version", s("1")}, {"tenant_ref", s("t")}, {"work_item_id", "c0"},
                      {"queue_ref", "c0"}, {"resource_class", "c0"}, {"fairness_group", "c0"},
                      {"worker_ref", s("w")}, {"now_ms", "cd03e8"}, {"lease_ms", "0a"},
                      {"max_tenant_in_flight", "05"}}};
// The expected-field list that an unknown-field error appends, in the record's declaration order.
const std::string kClaimFields =
    "one of `schema_version`, `tenant_ref`, `work_item_id`, `queue_ref`, `resource_class`, `fairness_group`, "
    "`worker_ref`, `now_ms`, `lease_ms`, `max_tenant_in_flight`";
// Claim params hold a single `request` field whose value is the claim record, so every claim case
// is built inside this one-entry map.
std::string claim(const std::string& request) { return m({s("request"), request}); }

// Each `check` case pairs input bytes with the canonical bytes they must re-encode to, so several
// spellings of one request are shown to collapse to `out`.
TEST(WorkClaim, CanonicalForms) {
  const std::string out = claim(kClaim.map());
  // a claim naming no item: params 81 "request" 8a "schema_version" a1 31 "tenant_ref" ... "work_item_id" c0
  EXPECT_EQ(out.substr(0, 2 + 16 + 2), "81a7726571756573748a");
  // An absent item reference is written out as nil right after `tenant_ref`, not omitted, so the
  // canonical form always has ten entries.
  EXPECT_NE(out.find(s("tenant_ref") + s("t") + s("work_item_id") + "c0"), std::string::npos);
  // With all four references set, the canonical form equals the input, because no nil needs
  // filling in.
  const Entries named = kClaim.with("work_item_id", s("i")).with("queue_ref", s("q"))
                            .with("resource_class", s("r")).with("fairness_group", s("f"));
  // Accepted inputs include sequence form, reversed key order, index 0 or a byte-string name for
  // the outer `request` key, and integer field indexes 0 to 9; all of them re-encode to the
  // named-key map `out`.
  check(t_claim, {
      {out, out},
      {claim(kClaim.seq()), out},
      {claim(kClaim.reversed().map()), out},
      {m({"00", kClaim.map()}), out},
      {m({b("request"), kClaim.map()}), out},
      {claim(named.map()), claim(named.map())},
      // keys as indexes
      {claim(m({"00", s("1"), "01", s("t"), "02", "c0", "03", "c0", "04", "c0", "05", "c0", "06", s("w"), "07",
                "cd03e8", "08", "0a", "09", "05"})),
       out},
      // the version tag in its map forms
      {claim(kClaim.with("schema_version", m({s("1"), "c0"})).map()), out},
      {claim(kClaim.with("schema_version", m({s("1"), "80"})).map()), out},
      {claim(kClaim.with("schema_version", m({"00", "c0"})).map()), out},
      // empty texts, zero and the whole u64 range
      {claim(kClaim.with("tenant_ref", "a0").with("lease_ms", "00").with("max_tenant_in_flight", kU64Max).map()),
       claim(kClaim.with("tenant_ref", "a0").with("lease_ms", "00").with("max_tenant_in_flight", kU64Max).map())},
  });
}

// Refusals show how errors are chosen. When two fields are missing, the one earlier in declaration
// order is reported (`tenant_ref` before `work_item_id`). The version tag must be the single
// variant `1`, given either as a string or as a one-key map with a unit payload.
TEST(WorkClaim, Refusals) {
  // The sequence form needs exactly 10 elements, so 9 and 11 (`9b` is an eleven-element array
  // header) are both refused. Field indexes run 0 to 9, so index 10 fails. Zero written as a wider
  // uint16 is refused as the outer key even though the one-byte `00` is accepted there.
  check(t_claim, {
      {claim(kClaim.without("queue_ref").map()), err("missing field `queue_ref`")},
      {claim(kClaim.without("work_item_id").without("tenant_ref").map()), err("missing field `tenant_ref`")},
      {claim(kClaim.with("schema_version", s("2")).map()), err("unknown variant `2`, expected `1`")},
      {claim(kClaim.with("schema_version", "01").map()), err("invalid type: integer `1`, expected string or map")},
      {claim(kClaim.with("schema_version", b("1")).map()), err("invalid type: byte array, expected string or map")},
      {claim(kClaim.with("schema_version", m({s("1"), "00"})).map()), err("invalid type: integer `0`, expected unit")},
      {claim(kClaim.with("schema_version", m({"00", "c0", s("1"), "c0"})).map()),
       err("invalid value: map, expected map with a single key")},
      {claim(kClaim.with("schema_version", m({"01", "c0"})).map()),
       err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {claim(kClaim.with("schema_version", "c0").map()), err("invalid type: unit value, expected string or map")},
      {claim(kClaim.with("tenant_ref", "c0").map()), err("invalid type: unit value, expected a string")},
      {claim(kClaim.with("now_ms", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {claim(kClaim.with("now_ms", "cb3ff8000000000000").map()),
       err("invalid type: floating point `1.5`, expected u64")},
      {claim(a({s("1"), s("t"), "c0", "c0", "c0", "c0", s("w"), "00", "00"})),
       err("invalid length 9, expected struct ClaimWorkItemRequest with 10 elements")},
      {claim("9b" + kClaim.values(10) + "00"), err("invalid length 11, expected 10 elements in sequence")},
      {a({kClaim.map()}), err("invalid type: sequence, expected struct variant Method::ClaimWorkItem")},
      {claim(kClaim.with("lease_epoch", "00").map()), err("unknown field `lease_epoch`, expected " + kClaimFields)},
      {m({s("req"), kClaim.map()}), err("unknown field `req`, expected `request`")},
      {m({"01", kClaim.map()}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({"cd0000", kClaim.map()}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("request"), kClaim.map(), s("request"), kClaim.map()}), err("duplicate field `request`")},
      {"80", err("missing field `request`")},
      {claim(s("x")), err("invalid type: string \"x\", expected struct ClaimWorkItemRequest")},
      {claim(m({"0a", "00"})), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
      {claim(m({s("work_item_id"), "c0", s("work_item_id"), s("i")})), err("duplicate field `work_item_id`")},
  });
}

// Queue classes are taken by name, by variant index (1 is `medium`), or as a one-key map whose key
// may be a byte string and whose payload may be nil or an empty map. All forms re-encode to the
// bare name string.
TEST(WorkClaim, QueueClass) {
  // Three variants, so index 3 is out of range, and a bare integer with no map around it is
  // refused.
  check(wk::t_queue_class, {
      {s("medium"), s("medium")},
      {m({s("medium"), "c0"}), s("medium")},
      {m({"01", "c0"}), s("medium")},
      {m({b("slow_heavy"), "80"}), s("slow_heavy")},
      {s("fast"), s("fast")},
      {s("slow"), err("unknown variant `slow`, expected one of `fast`, `medium`, `slow_heavy`")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {"01", err("invalid type: integer `1`, expected string or map")},
  });
}

// ---- renewal, deferral, cancellation

const Entries kRenew{{{"tenant", s("t")}, {"work_item_id", s("i")}, {"worker_id", s("w")}, {"lease_epoch", "00"},
                      {"fencing_token", "00"}, {"now_ms", "cd03e8"}, {"lease_ms", "0a"}}};
// Unlike renewal, deferral and cancellation both carry an idempotency key and an optional
// `reason_ref`.
const Entries kDefer{{{"tenant", s("t")}, {"work_item_id", s("i")}, {"worker_id", s("w")}, {"lease_epoch", "01"},
                      {"fencing_token", "02"}, {"idempotency_key", s("k")}, {"next_retry_at_ms", "05"},
                      {"reason_ref", "c0"}, {"now_ms", "cd03e8"}}};
const Entries kCancel{{{"tenant", s("t")}, {"work_item_id", s("i")}, {"idempotency_key", s("k")},
                       {"reason_ref", "c0"}, {"now_ms", "07"}}};
// These lists are appended to unknown-field errors, and they give each record's declaration order,
// which is also its field-index order.
const std::string kRenewFields =
    "one of `tenant`, `work_item_id`, `worker_id`, `lease_epoch`, `fencing_token`, `now_ms`, `lease_ms`";
const std::string kDeferFields =
    "one of `tenant`, `work_item_id`, `worker_id`, `lease_epoch`, `fencing_token`, `idempotency_key`, "
    "`next_retry_at_ms`, `reason_ref`, `now_ms`";
const std::string kCancelFields = "one of `tenant`, `work_item_id`, `idempotency_key`, `reason_ref`, `now_ms`";

// Renewal parameters are a flat record rather than wrapped in `request`, so their sequence form is
// refused as a method variant. Only the seven field indexes 0 to 6 exist.
TEST(WorkLease, RenewalForms) {
  const std::string out = kRenew.map();
  // `87` is a seven-entry map header, one entry per field in `kRenew`.
  EXPECT_EQ(out.substr(0, 2), "87");
  // Negative integers and booleans are refused for u64 counters; `ff` reads as -1 and `c3` as
  // true.
  check(t_renew, {
      {out, out},
      {kRenew.reversed().map(), out},
      {kRenew.with("fencing_token", kU64Max).map(), kRenew.with("fencing_token", kU64Max).map()},
      {kRenew.without("lease_ms").map(), err("missing field `lease_ms`")},
      {kRenew.without("lease_ms").without("tenant").map(), err("missing field `tenant`")},
      {kRenew.with("worker_ref", s("w")).map(), err("unknown field `worker_ref`, expected " + kRenewFields)},
      {kRenew.with("lease_epoch", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kRenew.with("lease_epoch", "c3").map(), err("invalid type: boolean `true`, expected u64")},
      {kRenew.with("worker_id", "c0").map(), err("invalid type: unit value, expected a string")},
      {kRenew.seq(), err("invalid type: sequence, expected struct variant Method::RenewWorkItemLease")},
      {m({"07", "00"}), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
  });
}

// Deferral has nine fields, so field index 9 is out of range; `reason_ref` is optional and
// `idempotency_key` is required.
TEST(WorkLease, DeferralForms) {
  const std::string out = kDefer.map();
  // `89` is a nine-entry map header: with `reason_ref` left out, the re-encoding still writes it
  // as nil, so the count stays at nine.
  EXPECT_EQ(out.substr(0, 2), "89");
  // A duplicate key is refused even when the first occurrence is nil.
  check(t_defer, {
      {out, out},
      {kDefer.without("reason_ref").map(), out},
      {kDefer.with("reason_ref", s("r")).map(), kDefer.with("reason_ref", s("r")).map()},
      // a retry time before the caller's clock is carried unchanged
      {kDefer.with("next_retry_at_ms", "00").map(), kDefer.with("next_retry_at_ms", "00").map()},
      {kDefer.with("request", "80").map(), err("unknown field `request`, expected " + kDeferFields)},
      {m({s("reason_ref"), "c0", s("reason_ref"), s("r")}), err("duplicate field `reason_ref`")},
      {kDefer.without("idempotency_key").map(), err("missing field `idempotency_key`")},
      {kDefer.seq(), err("invalid type: sequence, expected struct variant Method::DeferWorkItem")},
      {m({"09", "00"}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
  });
}

// Cancellation needs no worker or lease fields; `worker_id` is unknown here and `now_ms` is
// required.
TEST(WorkLease, CancellationForms) {
  const std::string out = kCancel.map();
  // "params" 85 "tenant" .. "work_item_id" .. "idempotency_key" .. "reason_ref" c0 "now_ms" ..
  EXPECT_EQ(out, "85" + s("tenant") + s("t") + s("work_item_id") + s("i") + s("idempotency_key") + s("k") +
                     s("reason_ref") + "c0" + s("now_ms") + "07");
  // The index-keyed case skips index 3 (`reason_ref`), yet it still re-encodes to `out` with nil
  // written for that field. Indexes stop at 4, so 5 is refused.
  check(t_cancel, {
      {out, out},
      {kCancel.without("reason_ref").map(), out},
      {m({"00", s("t"), "01", s("i"), "02", s("k"), "04", "07"}), out},
      {m({"05", "00"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {kCancel.with("worker_id", s("w")).map(), err("unknown field `worker_id`, expected " + kCancelFields)},
      {kCancel.seq(), err("invalid type: sequence, expected struct variant Method::CancelWorkItem")},
      {kCancel.without("now_ms").map(), err("missing field `now_ms`")},
  });
}

// ---- result commit

const Entries kCommitMin{{{"tenant", s("t")}, {"work_item_id", s("i")}, {"worker_id", s("w")},
                          {"lease_epoch", "01"}, {"fencing_token", "02"}, {"idempotency_key", s("k")},
                          {"outcome", s("succeeded")}, {"now_ms", "cd03e8"}}};
// The full commit form, as it re-encodes: nil for the three optional references and `c2` (false)
// for `retryable`.
const Entries kCommit{{{"tenant", s("t")}, {"work_item_id", s("i")}, {"worker_id", s("w")}, {"lease_epoch", "01"},
                       {"fencing_token", "02"}, {"idempotency_key", s("k")}, {"outcome", s("succeeded")},
                       {"result_ref", "c0"}, {"outcome_extension", "c0"}, {"error_ref", "c0"},
                       {"retryable", "c2"}, {"now_ms", "cd03e8"}}};
const std::string kCommitFields =
    "one of `tenant`, `work_item_id`, `worker_id`, `lease_epoch`, `fencing_token`, `idempotency_key`, `outcome`, "
    "`result_ref`, `outcome_extension`, `error_ref`, `retryable`, `now_ms`";

// A bundle and a run event with every optional reference none, and their full forms.
const Entries kBundle{{{"schema_version", "01"}, {"delegation_id", s("d")}, {"delegator_id", s("p")},
                       {"selected_agent_id", s("a")}, {"executor_lease_actor", s("x")}, {"outcome", s("o")},
                       {"work_item_id", s("i")}, {"fence_token", "03"}, {"run_id", s("r")},
                       {"artifacts", "90"}, {"trace_ref", s("tr")}, {"tool_call_refs", "90"},
                       {"outcome_ref", s("or")}, {"capability_digest", s("c")}, {"catalog_digest", s("g")},
                       {"policy_digest", s("pd")}, {"model_digest", s("md")}, {"event_sequence", "04"},
                       {"completeness", s("complete")}, {"missing_refs", "90"}, {"outbox_id", s("ob")},
                       {"langfuse_observation_refs", "90"}}};
// The run event shares the bundle's identity fields but orders `run_id` before `fence_token` and
// adds `kind`, `payload_digest`, `timestamp_ms`, `cursor_token` and `carrier_digest`. It uses a
// degraded completeness with one missing ref.
const Entries kEvent{{{"schema_version", "01"}, {"delegation_id", s("d")}, {"delegator_id", s("p")},
                      {"selected_agent_id", s("a")}, {"executor_lease_actor", s("x")}, {"outcome", s("o")},
                      {"work_item_id", s("i")}, {"run_id", s("r")}, {"fence_token", "03"}, {"outbox_id", s("ob")},
                      {"capability_digest", s("c")}, {"catalog_digest", s("g")}, {"policy_digest", s("pd")},
                      {"model_digest", s("md")}, {"event_sequence", "04"}, {"completeness", s("degraded")},
                      {"missing_refs", a({s("m")})}, {"kind", s("k")}, {"payload_digest", s("pg")},
                      {"timestamp_ms", "05"}, {"cursor_token", s("ct")}, {"carrier_digest", s("cd")}}};
// `properties_msgpack` is a byte string holding one byte, which the node case below shows to be
// carried as raw bytes.
const Entries kNode{{{"node_id", s("n")}, {"kind", s("tool_call")}, {"delegation_id", s("d")},
                     {"work_item_id", s("i")}, {"run_id", s("r")}, {"fence_token", "03"},
                     {"outbox_id", s("ob")}, {"payload_ref", s("pr")}, {"payload_digest", s("pg")},
                     {"properties_msgpack", b("\x80")}}};

// The values of entries [from, to) in order.
std::string slice(const Entries& e, std::size_t from, std::size_t to) {
  // Concatenates already-encoded values with no keys, as a sequence form needs; `to` must not
  // exceed the number of entries.
  std::string out;
  for (std::size_t k = from; k < to; ++k) out += e.items[k].second;
  return out;
}

// The sequence forms of kBundle and kEvent: nil for each absent reference.
std::string bundle_seq() { return "dc0018" + slice(kBundle, 0, 9) + "c0c0" + slice(kBundle, 9, 22); }
// The event sequence has 25 elements (0x19): ten values, nil for `result_ref`, eight more, nil for
// `tool_call_ref` and `outcome_ref`, then the last four. This matches the field order listed in
// the event's unknown-field error.
std::string event_seq() {
  return "dc0019" + slice(kEvent, 0, 10) + "c0" + slice(kEvent, 10, 18) + "c0c0" + slice(kEvent, 18, 22);
}

// Builds a three-entry extension map keyed by name, with the bundle, the receipt-node array and
// the event supplied already encoded.
std::string extension(const std::string& bundle, const std::string& nodes, const std::string& event) {
  return m({s("outcome_bundle"), bundle, s("receipt_nodes"), nodes, s("run_event"), event});
}

// Leaving `retryable` out yields `c2` (false) in the output, and absent references yield nil. So
// `kCommitMin`, with eight entries, re-encodes to the twelve-entry `out`.
TEST(WorkCommit, CanonicalForms) {
  const std::string out = kCommit.map();
  // `8c` is a twelve-entry map header, matching the twelve fields in `kCommitFields`.
  EXPECT_EQ(out.substr(0, 2), "8c");
  // `outcome` is carried as written, so uppercase text and the empty string `a0` both survive
  // unchanged rather than being checked against the terminal-state names.
  const Entries upper = kCommit.with("outcome", s("SUCCEEDED"));
  const Entries full = kCommit.with("result_ref", s("rr")).with("error_ref", s("er")).with("retryable", "c3");
  // Setting every optional value, including `retryable` true (`c3`), makes the input already
  // canonical.
  check(t_commit, {
      {kCommitMin.map(), out},
      {kCommit.reversed().map(), out},
      {kCommitMin.with("result_ref", "c0").with("outcome_extension", "c0").map(), out},
      {upper.map(), upper.map()},
      {kCommit.with("outcome", "a0").map(), kCommit.with("outcome", "a0").map()},
      {full.map(), full.map()},
      {kCommit.with("lease_epoch", kU64Max).map(), kCommit.with("lease_epoch", kU64Max).map()},
  });
}

// `retryable` may be absent but may not be nil or an integer. Field indexes reach 11, so `0c` (12)
// fails, and a misspelled `outcome_extensions` is reported as unknown.
TEST(WorkCommit, Refusals) {
  // Missing both `tenant` and `now_ms` reports `tenant`, the earlier of the two in declaration
  // order.
  check(t_commit, {
      {kCommitMin.without("tenant").without("now_ms").map(), err("missing field `tenant`")},
      {kCommitMin.without("now_ms").map(), err("missing field `now_ms`")},
      {kCommit.with("retryable", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kCommit.with("retryable", "c0").map(), err("invalid type: unit value, expected a boolean")},
      {kCommit.with("lease_epoch", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kCommitMin.with("outcome_extensions", "c0").map(),
       err("unknown field `outcome_extensions`, expected " + kCommitFields)},
      {m({"0c", "c0"}), err("invalid value: integer `12`, expected field index 0 <= i < 12")},
      {kCommit.seq(), err("invalid type: sequence, expected struct variant Method::CommitWorkItemResult")},
      {m({s("fencing_token"), "02", s("fencing_token"), "02"}), err("duplicate field `fencing_token`")},
      {m({s("result_ref"), "c0", s("result_ref"), "c0"}), err("duplicate field `result_ref`")},
      {kCommit.with("outcome_extension", "01").map(),
       err("invalid type: integer `1`, expected struct TerminalOutcomeExtension")},
  });
}

// The outcome extension accepts map or sequence form. In both, `receipt_nodes` may be left out and
// comes back as an empty array, while `outcome_bundle` and `run_event` are required.
TEST(WorkCommit, OutcomeExtension) {
  const std::string bundle = kBundle.map();
  const std::string event = kEvent.map();
  // `de0016` is a map16 header for 22 entries, the number of entries in both `kBundle` and
  // `kEvent`; absent references are not written in these records.
  EXPECT_EQ(bundle.substr(0, 6), "de0016");
  EXPECT_EQ(event.substr(0, 6), "de0016");
  const std::string ext = extension(bundle, "90", event);
  // An empty receipt-node array `90` is passed, which is also what an omitted `receipt_nodes`
  // re-encodes to.
  const std::string with_ext = kCommit.with("outcome_extension", ext).map();
  // the index 8 names the extension
  const std::string by_index = "8c" + kCommit.map().substr(2, kCommit.map().find(s("outcome_extension")) - 2) +
                               "08" + ext + kCommit.map().substr(kCommit.map().find(s("error_ref")));
  // `by_index` keeps the commit bytes after the `8c` header up to the `outcome_extension` key and
  // then writes index `08` with the extension. It resumes at `error_ref`, which drops the named
  // key and its nil value, so the decoder must accept an integer index for that one field.
  check(t_commit, {
      {with_ext, with_ext},
      {by_index, with_ext},
      // receipt nodes may be left out; the sequence form of each record; a missing element after
      // the defaulted receipt nodes is counted by its field index
      {kCommit.with("outcome_extension", m({s("outcome_bundle"), bundle, s("run_event"), event})).map(), with_ext},
      {kCommit.with("outcome_extension", a({bundle_seq(), "90", event_seq()})).map(), with_ext},
      {kCommit.with("outcome_extension", m({s("outcome_bundle"), bundle})).map(), err("missing field `run_event`")},
      {kCommit.with("outcome_extension", m({s("run_event"), event})).map(), err("missing field `outcome_bundle`")},
      {kCommit.with("outcome_extension", a({bundle})).map(),
       err("invalid length 2, expected struct TerminalOutcomeExtension with 3 elements")},
      {kCommit.with("outcome_extension", m({s("bundle"), "c0"})).map(),
       err("unknown field `bundle`, expected one of `outcome_bundle`, `receipt_nodes`, `run_event`")},
      {kCommit.with("outcome_extension", m({s("run_event"), event, s("run_event"), event})).map(),
       err("duplicate field `run_event`")},
  });
}

// Optional bundle, event and node references are omitted when absent, and setting one to nil
// re-encodes as if it were absent. Inputs in any key order are written back in declaration order.
TEST(WorkCommit, BundleEventAndNodes) {
  // `with` adds the two bundle references at the end of the map, and the expected output moves
  // them after `run_id`.
  const Entries bundle_full = Entries{kBundle}.with("result_ref", s("rr")).with("result_digest", s("rd"));
  // keep declaration order: the two references follow run_id
  Entries bundle_ordered;
  for (const auto& kv : kBundle.items) {
    bundle_ordered.items.push_back(kv);
    if (kv.first == "run_id") {
      bundle_ordered.items.emplace_back("result_ref", s("rr"));
      bundle_ordered.items.emplace_back("result_digest", s("rd"));
    }
  }
  // `de0018` is 24 entries: the 22 base entries plus `result_ref` and `result_digest`, matching
  // the 24-element sequence form.
  EXPECT_EQ(bundle_ordered.map().substr(0, 6), "de0018");
  // The event's three optional references go where its declaration order puts them: `result_ref`
  // after `outbox_id`, and `tool_call_ref` and `outcome_ref` before `payload_digest`, giving 25
  // entries (`de0019`).
  Entries event_full;
  for (const auto& kv : kEvent.items) {
    if (kv.first == "payload_digest") {
      event_full.items.emplace_back("tool_call_ref", s("tc"));
      event_full.items.emplace_back("outcome_ref", s("or"));
    }
    event_full.items.push_back(kv);
    if (kv.first == "outbox_id") event_full.items.emplace_back("result_ref", s("rr"));
  }
  EXPECT_EQ(event_full.map().substr(0, 6), "de0019");
  // Artifacts and observation refs written as positional tuples re-encode to maps with named
  // fields. Completeness index 2 re-encodes as `reconciling`. A `schema_version` of 65536 (a
  // uint32) is refused because the field is a u16.
  check(dc::t_commit_outcome_bundle, {
      {kBundle.map(), kBundle.map()},
      {bundle_seq(), kBundle.map()},
      {bundle_ordered.map(), bundle_ordered.map()},
      {bundle_full.map(), bundle_ordered.map()},
      {kBundle.with("result_ref", "c0").map(), kBundle.map()},
      {kBundle.with("artifacts", a({a({s("ar"), s("dg"), s("kd"), "cd0100", s("cl")})})).map(),
       kBundle.with("artifacts", a({m({s("artifact_ref"), s("ar"), s("digest"), s("dg"), s("kind"), s("kd"),
                                              s("size_bytes"), "cd0100", s("classification"), s("cl")})})).map()},
      {kBundle.with("langfuse_observation_refs", a({a({s("ob"), s("dg")})})).map(),
       kBundle.with("langfuse_observation_refs", a({m({s("observation_id"), s("ob"), s("digest"), s("dg")})})).map()},
      {kBundle.with("completeness", m({"02", "c0"})).map(), kBundle.with("completeness", s("reconciling")).map()},
      {kBundle.with("completeness", s("partial")).map(),
       err("unknown variant `partial`, expected one of `complete`, `degraded`, `reconciling`")},
      {kBundle.with("schema_version", "ce00010000").map(), err("invalid value: integer `65536`, expected u16")},
      {kBundle.without("outbox_id").map(), err("missing field `outbox_id`")},
      {a({"01"}), err("invalid length 1, expected struct CommitOutcomeBundle with 24 elements")},
  });
  // The event re-encodes unchanged with or without its references; the unknown-field error lists
  // all 25 fields in order.
  check(as::t_run_event, {
      {kEvent.map(), kEvent.map()},
      {event_full.map(), event_full.map()},
      // the sequence form, nil for the three references
      {event_seq(), kEvent.map()},
      {m({s("sequence"), "00"}),
       err("unknown field `sequence`, expected one of `schema_version`, `delegation_id`, `delegator_id`, "
           "`selected_agent_id`, `executor_lease_actor`, `outcome`, `work_item_id`, `run_id`, `fence_token`, "
           "`outbox_id`, `result_ref`, `capability_digest`, `catalog_digest`, `policy_digest`, `model_digest`, "
           "`event_sequence`, `completeness`, `missing_refs`, `kind`, `tool_call_ref`, `outcome_ref`, "
           "`payload_digest`, `timestamp_ms`, `cursor_token`, `carrier_digest`")},
  });
  // Puts `result_ref` just before `outbox_id`, so the node has 11 fields, which matches the length
  // in the sequence-form error.
  const Entries node_ref = [] {
    Entries e;
    for (const auto& kv : kNode.items) {
      if (kv.first == "outbox_id") e.items.emplace_back("result_ref", s("rr"));
      e.items.push_back(kv);
    }
    return e;
  }();
  // An array of small integers for `properties_msgpack` is re-encoded as a bin8 value of the same
  // two bytes (`c4` `02` `01` `02`). Node kinds have three names, so `trace` is refused.
  check(as::t_receipt_node, {
      {kNode.map(), kNode.map()},
      {node_ref.map(), node_ref.map()},
      {node_ref.with("result_ref", "c0").map(), kNode.map()},
      {kNode.with("properties_msgpack", a({"01", "02"})).map(), kNode.with("properties_msgpack", "c4020102").map()},
      {kNode.with("kind", s("trace")).map(),
       err("unknown variant `trace`, expected one of `run_trace`, `tool_call`, `outcome_evaluation`")},
      {a({s("n")}), err("invalid length 1, expected struct ReceiptNode with 11 elements")},
  });
  // A one-element node array, so the extension is checked here with a real receipt node rather
  // than the empty array.
  const std::string nodes = a({kNode.map()});
  const std::string ext = extension(kBundle.map(), nodes, kEvent.map());
  // The same extension re-encodes unchanged when decoded on its own as a terminal outcome
  // extension.
  check(ev::t_terminal_outcome_extension, {{ext, ext}});
}

// Both are name-only enumerations accepting the same string, index and one-key-map forms as the
// queue class. Names match exactly, so a hyphenated or capitalised spelling is refused.
TEST(WorkCommit, TerminalAndCompletionStates) {
  // Four terminal states, so index 4 is out of range. An empty map, a payload of 0, and a bare
  // byte string are each refused.
  check(wk::t_terminal_state, {
      {s("dead_letter"), s("dead_letter")},
      {m({"03", "c0"}), s("dead_letter")},
      {m({b("failed"), "80"}), s("failed")},
      {s("dead-letter"),
       err("unknown variant `dead-letter`, expected one of `succeeded`, `failed`, `cancelled`, `dead_letter`")},
      {s("Succeeded"),
       err("unknown variant `Succeeded`, expected one of `succeeded`, `failed`, `cancelled`, `dead_letter`")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({s("failed"), "00"}), err("invalid type: integer `0`, expected unit")},
      {"80", err("invalid value: map, expected map with a single key")},
      {b("failed"), err("invalid type: byte array, expected string or map")},
  });
  // Three completion states, with index 0 re-encoding as `complete`.
  check(wk::t_run_completion_state, {
      {s("degraded"), s("degraded")},
      {m({"00", "c0"}), s("complete")},
      {m({"03", "c0"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
  });
}

}  // namespace
