// Reserving, renewing, finishing and observing development lanes, read and
// written as request operations: the `request` wrapper, the lane intent, the
// four request records and their canonical bodies.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/dev_lane/dev_lane.hpp"
#include "protocol/method.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::first;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

// Every check call in this file runs against this one method type, so the four operations are told
// apart only by the name given to method_body. Each pair sets an input beside either the body it
// must equal or an err carrying the exact expected message.
const ov::codec::Type& kMethod = ov::protocol::t_method;

// Bound by reference to the shared helper. The body lambdas in each test wrap a request record
// with it. Cases that probe the params map itself build that map by hand, such as "81" plus the
// `request` key plus the record.
constexpr auto& params = ov::test::request_params;

// Entry order here is the intent's field order: by_index, seq and first(kIntent, n) all take
// positions from it. Moving or inserting an entry shifts every index-based case in
// DevLaneIntent.Fields, such as index 22 being the first out of range. Integer fields are raw hex
// encodings, and text fields go through s.
const Entries kIntent{{
    {"schema_version", s("1")},
    {"tenant_ref", s("t")},
    {"request_id", s("rq")},
    {"lane_id", s("l")},
    {"repository_id", s("repo")},
    {"base_ref", s("main")},
    {"base_sha", s("abc")},
    {"branch", s("lane/1")},
    {"host_target_kind", s("inventory_alias")},
    {"host_target_alias", s("box")},
    {"host_ref", s("h")},
    {"resource_reservation_id", s("rr")},
    {"workspace_ref", s("ws")},
    {"worktree_locator", s("wt")},
    {"owner_id", s("o")},
    {"session_id", s("se")},
    {"fairness_group", s("g")},
    {"quota_policy_name", s("qp")},
    {"quota_policy_version", s("7")},
    {"predicted_disk_bytes", "cd1000"},
    {"ttl_ms", "cdea60"},
    {"input_fingerprint", s("fp")},
}};

// The eleven entries give field indexes 0 to 10, which Refusals relies on: index 11 is out of
// range, and missing fields are reported in this order. The intent is nested in its map form, and
// tests swap in its seq or by_index forms through with.
const Entries kReserve{{
    {"schema_version", s("1")},
    {"tenant_ref", s("t")},
    {"work_item_id", s("w")},
    {"owner_id", s("o")},
    {"attempt", "01"},
    {"lease_epoch", "02"},
    {"fencing_token", "03"},
    {"work_item_fence", s("f")},
    {"intent", kIntent.map()},
    {"idempotency_key", s("ik")},
    {"now_ms", "cd03e8"},
}};

// The many accepted encodings of one reserve request all collapse to the single body written from
// the plain map form. The test also shows how integers and texts are normalised on the way.
TEST(DevLaneReserve, CanonicalBody) {
  const std::string op = "ReserveDevelopmentLane";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  // The reference body that every accepted variant below must reproduce exactly.
  const std::string written = body(kReserve.map());
  // The request map has 11 entries, the intent 22 (a 16-bit map header).
  EXPECT_EQ(kReserve.map().substr(0, 2), "8b");
  // The header is pinned because DevLaneIntent.Fields swaps the first six hex characters for
  // "de0017" to announce one extra entry. A 15-entry intent would use a one-byte fixmap header,
  // and those swaps would then cut into the first key.
  EXPECT_EQ(kIntent.map().substr(0, 6), "de0016");
  // Reverses the intent's keys, then the outer record's, so both nesting levels arrive out of
  // order in a single case.
  const Entries reordered = kReserve.with("intent", kIntent.reversed().map()).reversed();
  // The params key may be the name, the name as bytes, or index 0 in fixint, uint8 or uint64
  // width; Refusals shows the uint16 form "cd0000" refused. Integers shrink to their smallest
  // form: the int16 200, "d100c8", comes back as the uint8 "ccc8". The u64 maximum stays nine
  // bytes because no shorter form exists.
  check(kMethod, {
      // Any key order, the array form, keys by index, `request` by index: one canonical body.
      {body(reordered.map()), written},
      {body(kReserve.seq()), written},
      {body(kReserve.by_index()), written},
      {body(kReserve.with("intent", kIntent.seq()).map()), written},
      {body(kReserve.with("intent", kIntent.by_index()).map()), written},
      {method_body(op, "8100" + kReserve.map()), written},
      {method_body(op, "81cc00" + kReserve.map()), written},
      {method_body(op, "81cf0000000000000000" + kReserve.map()), written},
      {method_body(op, "81" + b("request") + kReserve.map()), written},
      // Integers in their smallest form; texts sent as bytes come back as str.
      {body(kReserve.with("fencing_token", "cf0000000000000000").map()),
       body(kReserve.with("fencing_token", "00").map())},
      {body(kReserve.with("fencing_token", "d100c8").map()), body(kReserve.with("fencing_token", "ccc8").map())},
      {body(kReserve.with("fencing_token", "cfffffffffffffffff").map()),
       body(kReserve.with("fencing_token", "cfffffffffffffffff").map())},
      {body(kReserve.with("attempt", "00").with("tenant_ref", b("")).map()),
       body(kReserve.with("attempt", "00").with("tenant_ref", s("")).map())},
      {body(kReserve.with("owner_id", b("Grüße")).map()), body(kReserve.with("owner_id", s("Grüße")).map())},
  });
}

// The exact error text is pinned, and with it which problem is reported first. Missing fields come
// out in declaration order: dropping owner_id (index 3) and now_ms (index 10) names owner_id, and
// dropping idempotency_key and intent names intent (index 8). An empty map names schema_version. A
// wrong shape is named at its own level: params, request record or nested intent.
TEST(DevLaneReserve, Refusals) {
  const std::string op = "ReserveDevelopmentLane";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  // Raising the header from "8b" to "8c" makes the decoder read one entry past the record, the
  // appended second `attempt`. Its "d40100" value is never reached because the duplicate key is
  // refused first. "9c" announces twelve array elements where the eleven values plus a trailing
  // nil follow. schema_version is read as an enum, so an integer gets "expected string or map".
  check(kMethod, {
      // The params: a map whose only key is `request`.
      {method_body(op, a({kReserve.map()})), err("invalid type: sequence, expected struct variant Method::" + op)},
      {method_body(op, s("x")), err("invalid type: string \"x\", expected struct variant Method::" + op)},
      {method_body(op, "07"), err("invalid type: integer `7`, expected struct variant Method::" + op)},
      {method_body(op, "c0"), err("invalid type: unit value, expected struct variant Method::" + op)},
      {method_body(op, "80"), err("missing field `request`")},
      {method_body(op, "82" + s("request") + kReserve.map() + s("request") + "d40100"),
       err("duplicate field `request`")},
      {method_body(op, "82" + s("request") + kReserve.map() + s("note") + "c0"),
       err("unknown field `note`, expected `request`")},
      {method_body(op, "8101" + kReserve.map()), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body(op, "81cd0000" + kReserve.map()), err("invalid type: integer `0`, expected field identifier")},
      // The request record.
      {body("c0"), err("invalid type: unit value, expected struct DevelopmentLaneReserveRequest")},
      {body(s("r")), err("invalid type: string \"r\", expected struct DevelopmentLaneReserveRequest")},
      {body(m({s("Tenant_ref"), s("t")})),
       err("unknown field `Tenant_ref`, expected " + kReserve.names())},
      {body(kReserve.with("ttl_ms", "01").map()), err("unknown field `ttl_ms`, expected " + kReserve.names())},
      {body(m({"0b", "00"})), err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {body(m({"c3", "00"})), err("invalid type: boolean `true`, expected field identifier")},
      {body(m({"cd0004", "00"})), err("invalid type: integer `4`, expected field identifier")},
      {body(kReserve.without("owner_id").without("now_ms").map()), err("missing field `owner_id`")},
      {body(kReserve.without("idempotency_key").without("intent").map()), err("missing field `intent`")},
      {body(m({})), err("missing field `schema_version`")},
      // A repeated key is refused before its value is read.
      {body(kReserve.map().replace(0, 2, "8c") + s("attempt") + "d40100"), err("duplicate field `attempt`")},
      {body(kReserve.with("attempt", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {body(kReserve.with("now_ms", "cb3ff8000000000000").map()),
       err("invalid type: floating point `1.5`, expected u64")},
      {body(kReserve.with("tenant_ref", "c0").map()), err("invalid type: unit value, expected a string")},
      {body(kReserve.with("work_item_fence", "c403ff6162").map()),
       err("invalid value: byte array, expected a string")},
      {body(kReserve.with("schema_version", s("2")).map()), err("unknown variant `2`, expected `1`")},
      {body(kReserve.with("schema_version", "01").map()), err("invalid type: integer `1`, expected string or map")},
      {body(first(kReserve, 10).seq()),
       err("invalid length 10, expected struct DevelopmentLaneReserveRequest with 11 elements")},
      {body(a({})), err("invalid length 0, expected struct DevelopmentLaneReserveRequest with 11 elements")},
      {body("9c" + kReserve.values(11) + "c0"), err("invalid length 12, expected 11 elements in sequence")},
      {body(kReserve.with("intent", "c0").map()), err("invalid type: unit value, expected struct DevelopmentLaneIntent")},
  });
}

// The nested intent's host target kind and schema version are read as enums. Each accepts a bare
// name or a one-entry map keyed by name, bytes or variant index, and is always written back as the
// bare name. host_target_alias may be nil, but its key must be present.
TEST(DevLaneIntent, Fields) {
  const std::string op = "ReserveDevelopmentLane";
  auto body = [&](const Entries& intent) { return method_body(op, params(kReserve.with("intent", intent.map()).map())); };
  // body encodes Entries as a map, while given splices a raw hex string in unchanged. given
  // carries the malformed intents that the Entries helpers cannot express.
  auto given = [&](const std::string& intent) { return method_body(op, params(kReserve.with("intent", intent).map())); };
  // Sets the alias to nil ("c0") under the local kind. The first cases show it round-trips as nil
  // and that its array form decodes to the same body.
  const Entries no_alias = kIntent.with("host_target_kind", s("local")).with("host_target_alias", "c0");
  // Variant indexes follow the order named in the errors: local is 0 and inventory_alias is 1, so
  // m({"01", "c0"}) equals kIntent and index 2 is out of range. The uint64 index "cf...01" is
  // accepted, while "cd0000" is refused. The "de0017" splices raise the announced count from 22 to
  // 23 so the appended key is read: index 22, or a second ttl_ms.
  check(kMethod, {
      // No alias: nil, written as nil; the key is still required.
      {body(no_alias), body(no_alias)},
      {given(no_alias.seq()), body(no_alias)},
      {body(kIntent.without("host_target_alias")), err("missing field `host_target_alias`")},
      // Kind and alias are not tied: every combination stands.
      {body(kIntent.with("host_target_kind", s("local"))), body(kIntent.with("host_target_kind", s("local")))},
      {body(kIntent.with("host_target_alias", "c0")), body(kIntent.with("host_target_alias", "c0"))},
      // The kind as a one-entry map (name, bytes or index; nil or an empty map) is written as its name.
      {body(kIntent.with("host_target_kind", m({s("inventory_alias"), "c0"}))), body(kIntent)},
      {body(kIntent.with("host_target_kind", m({b("inventory_alias"), "80"}))), body(kIntent)},
      {body(kIntent.with("host_target_kind", m({"01", "c0"}))), body(kIntent)},
      {body(kIntent.with("host_target_kind", m({"cf0000000000000001", "80"}))), body(kIntent)},
      {body(kIntent.with("host_target_kind", m({}))), err("invalid value: map, expected map with a single key")},
      {body(kIntent.with("host_target_kind", m({s("local"), "c0", s("local"), "c0"}))),
       err("invalid value: map, expected map with a single key")},
      {body(kIntent.with("host_target_kind", s("Local"))),
       err("unknown variant `Local`, expected `local` or `inventory_alias`")},
      {body(kIntent.with("host_target_kind", b("local"))), err("invalid type: byte array, expected string or map")},
      {body(kIntent.with("host_target_kind", "00")), err("invalid type: integer `0`, expected string or map")},
      {body(kIntent.with("host_target_kind", m({"02", "c0"}))),
       err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {body(kIntent.with("host_target_kind", m({"cd0000", "c0"}))),
       err("invalid type: integer `0`, expected variant identifier")},
      // The variant is named before its payload is looked at.
      {body(kIntent.with("host_target_kind", m({s("Local"), s("x")}))),
       err("unknown variant `Local`, expected `local` or `inventory_alias`")},
      {body(kIntent.with("host_target_kind", m({s("local"), s("x")}))), err("invalid type: string \"x\", expected unit")},
      // Schema version: "1" alone.
      {body(kIntent.with("schema_version", m({"00", "80"}))), body(kIntent)},
      {body(kIntent.with("schema_version", "01")), err("invalid type: integer `1`, expected string or map")},
      {body(kIntent.with("schema_version", s("2"))), err("unknown variant `2`, expected `1`")},
      {body(kIntent.with("schema_version", m({"01", "c0"}))),
       err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      // Texts of any form, integers of any width.
      {body(kIntent.with("base_sha", s("")).with("quota_policy_version", s(""))),
       body(kIntent.with("base_sha", s("")).with("quota_policy_version", s("")))},
      {body(kIntent.with("predicted_disk_bytes", "d000")), body(kIntent.with("predicted_disk_bytes", "00"))},
      {body(kIntent.with("predicted_disk_bytes", "ff")), err("invalid value: integer `-1`, expected u64")},
      {body(kIntent.with("predicted_disk_bytes", "cb3ff8000000000000")),
       err("invalid type: floating point `1.5`, expected u64")},
      {body(kIntent.with("quota_policy_version", "07")), err("invalid type: integer `7`, expected a string")},
      {body(kIntent.without("tenant_ref").without("lane_id")), err("missing field `tenant_ref`")},
      {body(kIntent.with("note", s("n"))), err("unknown field `note`, expected " + kIntent.names())},
      {given(kIntent.map().replace(0, 6, "de0017") + "16c0"),
       err("invalid value: integer `22`, expected field index 0 <= i < 22")},
      {given(kIntent.map().replace(0, 6, "de0017") + s("ttl_ms") + "d40100"), err("duplicate field `ttl_ms`")},
      {given(first(kIntent, 21).seq()),
       err("invalid length 21, expected struct DevelopmentLaneIntent with 22 elements")},
      {given("dc0017" + kIntent.values(22) + "c0"), err("invalid length 23, expected 22 elements in sequence")},
      {given(s("i")), err("invalid type: string \"i\", expected struct DevelopmentLaneIntent")},
  });
}

// The renewal record; the finish record differs at position 10.
const Entries kRenew{{
    {"schema_version", s("1")},
    {"tenant_ref", s("t")},
    {"work_item_id", s("w")},
    {"owner_id", s("o")},
    {"attempt", "01"},
    {"lease_epoch", "02"},
    {"fencing_token", "03"},
    {"work_item_fence", s("f")},
    {"hold_id", s("h")},
    {"expected_hold_revision", "04"},
    {"ttl_ms", "cd7530"},
    {"idempotency_key", s("ik")},
    {"now_ms", "cd03e8"},
}};

// Copies kRenew and overwrites slot 10, which holds ttl_ms in kRenew's order (schema_version at 0
// through expected_hold_revision at 9). The finish record therefore keeps thirteen fields, with
// terminal_state where renewal has its TTL. Reordering kRenew would change which field gets
// replaced.
Entries finish_with(const std::string& state) {
  Entries e = kRenew;
  e.items[10] = {"terminal_state", state};
  return e;
}

// The default finish record, in the succeeded state; DevLaneFinish builds the other states through
// finish_with.
const Entries kFinish = finish_with(s("succeeded"));

// Renewal accepts the same key orders and record forms as reservation, a schema_version given as a
// map by name or by index, and integers reduced to minimal width. It refuses terminal_state, which
// only the finish record carries.
TEST(DevLaneRenew, Request) {
  const std::string op = "RenewDevelopmentLane";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  const std::string written = body(kRenew.map());
  // "8d" is the fixmap header for thirteen entries, the count the splices below depend on.
  EXPECT_EQ(kRenew.map().substr(0, 2), "8d");
  // The fixint-key case drops ttl_ms, leaving a twelve-entry map, and strips its two-character
  // header. It then restores "8d" and appends key 0a with the original value, so the result must
  // equal written. "0d", index 13, is one past the last field.
  check(kMethod, {
      {body(kRenew.reversed().map()), written},
      {body(kRenew.by_index()), written},
      {body(kRenew.seq()), written},
      // The positive fixint key 10 is `ttl_ms`.
      {body("8d" + kRenew.without("ttl_ms").map().substr(2) + "0a" + "cd7530"), written},
      {body(kRenew.with("schema_version", m({s("1"), "c0"})).map()), written},
      {body(kRenew.with("schema_version", m({"00", "80"})).map()), written},
      {body(kRenew.with("ttl_ms", "cf0000000000000000").with("expected_hold_revision", "00").map()),
       body(kRenew.with("ttl_ms", "00").with("expected_hold_revision", "00").map())},
      {body(kRenew.with("ttl_ms", "cfffffffffffffffff").map()), body(kRenew.with("ttl_ms", "cfffffffffffffffff").map())},
      {body(kRenew.with("ttl_ms", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {body(kRenew.with("ttl_ms", "cb3ff8000000000000").map()), err("invalid type: floating point `1.5`, expected u64")},
      {body(m({"0d", "00"})), err("invalid value: integer `13`, expected field index 0 <= i < 13")},
      {body(kRenew.with("ttl", "00").map()), err("unknown field `ttl`, expected " + kRenew.names())},
      {body(kRenew.with("terminal_state", s("failed")).map()),
       err("unknown field `terminal_state`, expected " + kRenew.names())},
      {body(kRenew.without("tenant_ref").without("now_ms").map()), err("missing field `tenant_ref`")},
      {body(kRenew.without("schema_version").map()), err("missing field `schema_version`")},
      {body(kRenew.map().replace(0, 2, "8e") + s("hold_id") + "d40100"), err("duplicate field `hold_id`")},
      {body(kRenew.with("schema_version", s("2")).map()), err("unknown variant `2`, expected `1`")},
      {body(kRenew.with("schema_version", "01").map()), err("invalid type: integer `1`, expected string or map")},
      {body(first(kRenew, 12).seq()),
       err("invalid length 12, expected struct DevelopmentLaneRenewRequest with 13 elements")},
      {body(a({})), err("invalid length 0, expected struct DevelopmentLaneRenewRequest with 13 elements")},
      {body("9e" + kRenew.values(13) + "00"), err("invalid length 14, expected 13 elements in sequence")},
      {body("07"), err("invalid type: integer `7`, expected struct DevelopmentLaneRenewRequest")},
      {method_body(op, a({kRenew.map()})), err("invalid type: sequence, expected struct variant Method::" + op)},
      {method_body(op, "80"), err("missing field `request`")},
  });
}

// The terminal state is a four-variant enum without payloads: succeeded, failed, cancelled and
// dead_letter, in index order. Every spelling of a variant normalises to its bare name, and wrong
// widths, cases or shapes are refused with the enum's own messages.
TEST(DevLaneFinish, Request) {
  const std::string op = "FinishDevelopmentLane";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  // The reference for dead_letter, the variant at index 3; every accepted spelling of it below
  // must reproduce this body.
  const std::string dead = body(finish_with(s("dead_letter")).map());
  // Builds a whole finish body with terminal_state set to the given raw encoding, keeping the
  // other twelve fields from kRenew's layout.
  auto state = [&](const std::string& v) { return body(finish_with(v).map()); };
  // Index 4 is one past dead_letter, so it fails the 0 <= i < 4 range. A payload other than nil or
  // an empty map fails with "expected unit", after the variant name itself has passed. The
  // ten-element array is refused against the full thirteen.
  check(kMethod, {
      {body(kFinish.reversed().map()), body(kFinish.map())},
      {body(kFinish.by_index()), body(kFinish.map())},
      {state(s("failed")), state(s("failed"))},
      {state(s("cancelled")), state(s("cancelled"))},
      // The terminal state from a name, a one-entry map by name, bytes or index: written as its name.
      {state(s("dead_letter")), dead},
      {state(m({s("dead_letter"), "c0"})), dead},
      {state(m({b("dead_letter"), "c0"})), dead},
      {state(m({"03", "80"})), dead},
      {body(finish_with(s("cancelled")).seq()), state(s("cancelled"))},
      {state(s("Succeeded")),
       err("unknown variant `Succeeded`, expected one of `succeeded`, `failed`, `cancelled`, `dead_letter`")},
      {state(m({"04", "c0"})), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {state("00"), err("invalid type: integer `0`, expected string or map")},
      {state(b("failed")), err("invalid type: byte array, expected string or map")},
      {state("c0"), err("invalid type: unit value, expected string or map")},
      {state(m({s("failed"), s("x")})), err("invalid type: string \"x\", expected unit")},
      {state(m({s("failed"), "c0", s("cancelled"), "c0"})), err("invalid value: map, expected map with a single key")},
      {body(kFinish.with("ttl_ms", "00").map()), err("unknown field `ttl_ms`, expected " + kFinish.names())},
      {body(kFinish.without("terminal_state").without("idempotency_key").map()),
       err("missing field `terminal_state`")},
      // A second terminal state is refused before its (malformed) value is read.
      {body(kFinish.map().replace(0, 2, "8e") + s("terminal_state") + s("nope")), err("duplicate field `terminal_state`")},
      {body(first(kFinish, 10).seq()),
       err("invalid length 10, expected struct DevelopmentLaneFinishRequest with 13 elements")},
      {body(m({"0d", "00"})), err("invalid value: integer `13`, expected field index 0 <= i < 13")},
      {method_body(op, a({kFinish.map()})), err("invalid type: sequence, expected struct variant Method::" + op)},
  });
}

// Fourteen fields: observed_disk_bytes and observation_revision sit at 10 and 11, where renewal
// has ttl_ms alone. This moves idempotency_key and now_ms to 12 and 13, so index 14 is the first
// out of range.
const Entries kObserve{{
    {"schema_version", s("1")},
    {"tenant_ref", s("t")},
    {"work_item_id", s("w")},
    {"owner_id", s("o")},
    {"attempt", "01"},
    {"lease_epoch", "02"},
    {"fencing_token", "03"},
    {"work_item_fence", s("f")},
    {"hold_id", s("h")},
    {"expected_hold_revision", "04"},
    {"observed_disk_bytes", "cd1000"},
    {"observation_revision", "05"},
    {"idempotency_key", s("ik")},
    {"now_ms", "cd03e8"},
}};

// Observation takes the hold fields of renewal plus a disk reading and its revision. The disk
// reading is normalised like every other u64, and fields of the other requests are refused as
// unknown.
TEST(DevLaneObserve, Request) {
  const std::string op = "ObserveDevelopmentLane";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  // Sets observed_disk_bytes to a raw encoding and returns the whole body, so the width cases
  // compare complete bodies.
  auto disk = [&](const std::string& v) { return body(kObserve.with("observed_disk_bytes", v).map()); };
  // "8e" is the fixmap header for fourteen entries; raising it to "8f" below exposes one appended
  // duplicate key.
  EXPECT_EQ(kObserve.map().substr(0, 2), "8e");
  // 0x10000 is 65536, one past the uint16 maximum, so the uint64 form shrinks to the uint32
  // "ce00010000" rather than to "cd". A nil or integer hold_id is refused as not a string. intent
  // and ttl_ms are unknown here.
  check(kMethod, {
      {body(kObserve.reversed().map()), body(kObserve.map())},
      {body(kObserve.by_index()), body(kObserve.map())},
      {body(kObserve.seq()), body(kObserve.map())},
      {disk("d000"), disk("00")},
      {disk("cf0000000000010000"), disk("ce00010000")},
      {disk("cfffffffffffffffff"), disk("cfffffffffffffffff")},
      {disk("ff"), err("invalid value: integer `-1`, expected u64")},
      {disk("cb3ff8000000000000"), err("invalid type: floating point `1.5`, expected u64")},
      {body(kObserve.without("observation_revision").without("now_ms").map()),
       err("missing field `observation_revision`")},
      {body(kObserve.without("hold_id").without("now_ms").map()), err("missing field `hold_id`")},
      {body(kObserve.with("hold_id", "c0").map()), err("invalid type: unit value, expected a string")},
      {body(kObserve.with("hold_id", "07").map()), err("invalid type: integer `7`, expected a string")},
      {body(kObserve.map().replace(0, 2, "8f") + s("observed_disk_bytes") + "cd1000"),
       err("duplicate field `observed_disk_bytes`")},
      {body(kObserve.with("intent", "c0").map()), err("unknown field `intent`, expected " + kObserve.names())},
      {body(kObserve.with("ttl_ms", "c0").map()), err("unknown field `ttl_ms`, expected " + kObserve.names())},
      {body(m({"0e", "00"})), err("invalid value: integer `14`, expected field index 0 <= i < 14")},
      {body(first(kObserve, 13).seq()),
       err("invalid length 13, expected struct DevelopmentLaneObserveRequest with 14 elements")},
      {body("9f" + kObserve.values(14) + "c0"), err("invalid length 15, expected 14 elements in sequence")},
      {body(kObserve.with("schema_version", s("2")).map()), err("unknown variant `2`, expected `1`")},
      {body(s("o")), err("invalid type: string \"o\", expected struct DevelopmentLaneObserveRequest")},
      {method_body(op, a({kObserve.map()})), err("invalid type: sequence, expected struct variant Method::" + op)},
      {method_body(op, "8101" + kObserve.map()), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
  });
}

}  // namespace
