// Lane cleanup reports, hold queries, lane status and quota policy updates,
// read and written as request operations.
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
using ov::test::header;
using ov::test::method_body;
using ov::test::s;

// Every case in this file is decoded against this method type. check takes pairs of an input
// encoding and either the canonical encoding it must re-encode to or the exact refusal text.
const ov::codec::Type& kMethod = ov::protocol::t_method;

// Each request body goes through params before method_body. The raw cases near the end of each
// test show the same request is also read under a `request` key written as text, as bytes or as
// field index 0.
constexpr auto& params = ov::test::request_params;

// The eighteen cleanup fields in declaration order, with values as hex encodings: s gives text and
// bare hex strings are integers. The positional forms (seq, by_index, first, values) and the
// expected-field list from names() follow this order, so reordering it changes what the refusal
// tests expect.
const Entries kCleanup{{
    {"schema_version", s("1")},
    {"tenant_ref", s("t")},
    {"work_item_id", s("w")},
    {"owner_id", s("o")},
    {"attempt", "01"},
    {"lease_epoch", "02"},
    {"fencing_token", "ccc8"},
    {"work_item_fence", s("f")},
    {"cleanup_work_item_id", s("cw")},
    {"cleanup_work_item_fence", s("cf")},
    {"cleanup_attempt", "03"},
    {"cleanup_lease_epoch", "04"},
    {"cleanup_fencing_token", "cd0100"},
    {"hold_id", s("h")},
    {"expected_hold_revision", "05"},
    {"removal_proof_ref", s("proof")},
    {"idempotency_key", s("ik")},
    {"now_ms", "cd03e8"},
}};

// A request must decode from any accepted shape and re-encode to one canonical map: reversed key
// order, a positional sequence and integer field indices all collapse to cleanup.map().
TEST(DevLaneCleanup, CanonicalForm) {
  const std::string op = "CleanupDevelopmentLane";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  const Entries& cleanup = kCleanup;
  // The two claims may name the same work item with the same fences.
  const Entries same_claims = cleanup.with("cleanup_work_item_id", s("w"))
                                  .with("cleanup_work_item_fence", s("f"))
                                  .with("cleanup_attempt", "01")
                                  .with("cleanup_lease_epoch", "02")
                                  .with("cleanup_fencing_token", "ccc8");
  // The same token written with a signed 64-bit marker must come back in the unsigned 64-bit form
  // of wide_canon, so the canonical encoding does not keep the marker it was given.
  const Entries wide = cleanup.with("cleanup_fencing_token", "d30000000100000000");
  const Entries wide_canon = cleanup.with("cleanup_fencing_token", "cf0000000100000000");
  // Eighteen entries no longer fit a fixmap: the header is map 16.
  EXPECT_EQ(cleanup.map().substr(0, 6), "de0012");
  // Besides reordering, the pairs show that a bytes value for removal_proof_ref re-encodes as
  // text. They also show that the params map may name its only field by the bytes `request` or by
  // index 0.
  check(kMethod, {
      {body(cleanup.reversed().map()), body(cleanup.map())},
      {body(cleanup.seq()), body(cleanup.map())},
      {body(cleanup.by_index()), body(cleanup.map())},
      {body(same_claims.map()), body(same_claims.map())},
      {body(wide.map()), body(wide_canon.map())},
      {body(cleanup.with("removal_proof_ref", b("")).map()), body(cleanup.with("removal_proof_ref", s("")).map())},
      {method_body(op, "81" + b("request") + cleanup.map()), body(cleanup.map())},
      {method_body(op, "8100" + cleanup.map()), body(cleanup.map())},
  });
}

// When several fields are missing, the refusal names the one declared first: without hold_id and
// cleanup_attempt it reports cleanup_attempt, which precedes hold_id in kCleanup.
TEST(DevLaneCleanup, Refusals) {
  const std::string op = "CleanupDevelopmentLane";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  const Entries& cleanup = kCleanup;
  // One case uses a bytes key that is not valid UTF-8, reported with the bad byte shown as U+FFFD.
  // Others raise the map header to nineteen entries and append an index 18 or a repeated hold_id,
  // or send a nineteen-element sequence. A second `request` key is reported as a duplicate rather
  // than for its text value.
  check(kMethod, {
      {body(cleanup.without("removal_proof_ref").map()), err("missing field `removal_proof_ref`")},
      {body(cleanup.without("hold_id").without("cleanup_attempt").map()), err("missing field `cleanup_attempt`")},
      {body(cleanup.without("removal_proof_ref").without("cleanup_attempt").map()),
       err("missing field `cleanup_attempt`")},
      {body(cleanup.with("removal_proof_ref", "c0").map()), err("invalid type: unit value, expected a string")},
      {body(cleanup.with("cleanup_attempts", "01").map()),
       err("unknown field `cleanup_attempts`, expected " + cleanup.names())},
      {body(cleanup.with("cleanup_owner_id", s("o")).map()),
       err("unknown field `cleanup_owner_id`, expected " + cleanup.names())},
      {body("81c403686fff" + std::string("c0")),
       err("unknown field `ho\xEF\xBF\xBD`, expected " + cleanup.names())},
      {body("de0013" + cleanup.by_index().substr(6) + "12" + "01"),
       err("invalid value: integer `18`, expected field index 0 <= i < 18")},
      {body(first(cleanup, 17).seq()),
       err("invalid length 17, expected struct DevelopmentLaneCleanupCompleteRequest with 18 elements")},
      {body("dc0013" + cleanup.values(18) + "00"), err("invalid length 19, expected 18 elements in sequence")},
      {body(s("x")), err("invalid type: string \"x\", expected struct DevelopmentLaneCleanupCompleteRequest")},
      {body(cleanup.with("cleanup_lease_epoch", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {body(cleanup.with("attempt", "cb3ff8000000000000").map()),
       err("invalid type: floating point `1.5`, expected u64")},
      {body(cleanup.with("schema_version", s("2")).map()), err("unknown variant `2`, expected `1`")},
      {body("de0013" + cleanup.map().substr(6) + s("hold_id") + "01"),
       err("duplicate field `hold_id`")},
      {method_body(op, a({cleanup.map()})),
       err("invalid type: sequence, expected struct variant Method::CleanupDevelopmentLane")},
      {method_body(op, "82" + s("request") + cleanup.map() + s("request") + s("x")),
       err("duplicate field `request`")},
  });
}

// The smallest query, with empty texts and a zero time; at four entries its header is a fixmap.
const Entries kQuery{{
    {"schema_version", s("1")},
    {"tenant_ref", s("")},
    {"hold_id", s("")},
    {"now_ms", "00"},
}};

// Query requests accept the same reordered, positional and indexed shapes. The later cases
// exercise how the outer params map reads its key: bytes that are not valid UTF-8, a capitalized
// name, an out-of-range index, a boolean key, an empty map and non-map params.
TEST(DevLaneQuery, QueryDevelopmentLane) {
  const std::string op = "QueryDevelopmentLane";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  // hold_id gets a value and now_ms the largest u64 encoding, so the round trips cover a
  // full-width integer and not only the empty defaults.
  const Entries query = kQuery.with("hold_id", s("h")).with("now_ms", "cfffffffffffffffff");
  EXPECT_EQ(kQuery.map().substr(0, 2), "84");
  // An integer key of 4 is out of range for four fields, and a negative now_ms is refused with its
  // signed value shown.
  check(kMethod, {
      {body(kQuery.map()), body(kQuery.map())},
      {body(query.reversed().map()), body(query.map())},
      {body(query.seq()), body(query.map())},
      {body(query.by_index()), body(query.map())},
      // The schema version as a one-entry map naming its variant.
      {body(query.with("schema_version", "81" + s("1") + "c0").map()), body(query.map())},
      {body(first(query, 3).seq()),
       err("invalid length 3, expected struct DevelopmentLaneQueryRequest with 4 elements")},
      {body(a({s("1"), s(""), s(""), "00", "00"})), err("invalid length 5, expected 4 elements in sequence")},
      {body(query.with("work_item_id", s("w")).map()),
       err("unknown field `work_item_id`, expected " + query.names())},
      {body(query.with("cursor", "c0").map()),
       err("unknown field `cursor`, expected one of `schema_version`, `tenant_ref`, `hold_id`, `now_ms`")},
      {body(query.without("hold_id").without("now_ms").map()), err("missing field `hold_id`")},
      {body(query.with("hold_id", "c0").map()), err("invalid type: unit value, expected a string")},
      {body("8104" + s("x")), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {body(query.with("now_ms", "d0fb").map()), err("invalid value: integer `-5`, expected u64")},
      // The params key as bytes: the exact bytes of `request` only, shown decoded when refused.
      {method_body(op, "81" + b("request") + query.map()), body(query.map())},
      {method_body(op, "81" + b("Request") + query.map()), err("unknown field `Request`, expected `request`")},
      {method_body(op, "81c404726571ff" + query.map()), err("unknown field `req\xEF\xBF\xBD`, expected `request`")},
      {method_body(op, "81" + s("Request") + query.map()), err("unknown field `Request`, expected `request`")},
      {method_body(op, "8101" + query.map()), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body(op, "81c3" + query.map()), err("invalid type: boolean `true`, expected field identifier")},
      {method_body(op, "80"), err("missing field `request`")},
      {method_body(op, a({query.map()})),
       err("invalid type: sequence, expected struct variant Method::QueryDevelopmentLane")},
      {method_body(op, "07"), err("invalid type: integer `7`, expected struct variant Method::QueryDevelopmentLane")},
  });
}

// Status requests carry four optional narrowing values (hold_id, lane_id, work_item_id, cursor)
// plus a required u64 limit; at eight entries the header is a fixmap.
const Entries kStatus{{
    {"schema_version", s("1")},
    {"tenant_ref", s("t")},
    {"hold_id", s("h")},
    {"lane_id", s("l")},
    {"work_item_id", s("w")},
    {"limit", "0a"},
    {"cursor", s("c")},
    {"now_ms", "cd03e8"},
}};

TEST(DevLaneStatus, CanonicalForm) {
  const std::string op = "DevelopmentLaneStatus";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  // All four narrowing values are set to nil. They must round-trip as nil keys rather than be
  // dropped, since Refusals shows that a missing key is refused.
  const Entries absent =
      kStatus.with("hold_id", "c0").with("lane_id", "c0").with("work_item_id", "c0").with("cursor", "c0");
  EXPECT_EQ(kStatus.map().substr(0, 2), "88");
  // The limit cases show that 0 and the largest u64 are accepted unchanged and that a small limit
  // in 64-bit form shrinks to its short form. The last case shows a bytes hold_id re-encoding as
  // text.
  check(kMethod, {
      {body(absent.map()), body(absent.map())},
      {body(absent.seq()), body(absent.map())},
      {body(kStatus.reversed().map()), body(kStatus.map())},
      {body(kStatus.by_index()), body(kStatus.map())},
      // Every combination of present and absent narrowing values passes; an empty text is present.
      {body(absent.with("lane_id", s("l")).with("cursor", s("")).map()),
       body(absent.with("lane_id", s("l")).with("cursor", "a0").map())},
      {body(kStatus.with("limit", "00").map()), body(kStatus.with("limit", "00").map())},
      {body(kStatus.with("limit", "cfffffffffffffffff").map()),
       body(kStatus.with("limit", "cfffffffffffffffff").map())},
      {body(kStatus.with("limit", "cf000000000000000a").map()), body(kStatus.map())},
      {body(kStatus.with("hold_id", b("h")).map()), body(kStatus.map())},
  });
}

// Refusals that name a field follow declaration order again: without limit and lane_id, the
// message names lane_id.
TEST(DevLaneStatus, Refusals) {
  const std::string op = "DevelopmentLaneStatus";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  // The fixmap header is raised from eight to nine and a second hold_id is appended, so the map is
  // well formed apart from the repeat.
  const std::string dup = "89" + kStatus.map().substr(2) + s("hold_id") + "01";
  // A key in a wider integer encoding is refused as a type even though 5 is a valid index, unlike
  // the fixint key 8, which reaches the range check. A bytes hold_id that is not valid UTF-8 is
  // refused, although valid bytes are accepted.
  check(kMethod, {
      // An optional value's key is required all the same: nil is absent, a missing key is refused.
      {body(kStatus.without("cursor").map()), err("missing field `cursor`")},
      {body(kStatus.without("lane_id").map()), err("missing field `lane_id`")},
      {body(kStatus.without("limit").without("lane_id").map()), err("missing field `lane_id`")},
      {body(kStatus.without("now_ms").without("hold_id").map()), err("missing field `hold_id`")},
      {body(first(kStatus, 7).seq()),
       err("invalid length 7, expected struct DevelopmentLaneStatusRequest with 8 elements")},
      {body(a({s("1"), s("t"), "c0", "c0", "c0", "00", "c0", "00", "c0"})),
       err("invalid length 9, expected 8 elements in sequence")},
      {body(kStatus.with("page", "01").map()), err("unknown field `page`, expected " + kStatus.names())},
      {body("8108" + std::string("01")), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {body("81cd0005" + std::string("01")), err("invalid type: integer `5`, expected field identifier")},
      {body(dup), err("duplicate field `hold_id`")},
      {body(kStatus.with("limit", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {body(kStatus.with("limit", "fb").map()), err("invalid value: integer `-5`, expected u64")},
      {body(kStatus.with("limit", "c0").map()), err("invalid type: unit value, expected u64")},
      {body(kStatus.with("hold_id", "c401ff").map()), err("invalid value: byte array, expected a string")},
      {body(kStatus.with("cursor", "07").map()), err("invalid type: integer `7`, expected a string")},
      {body(kStatus.with("tenant_ref", "c0").map()), err("invalid type: unit value, expected a string")},
      {body("90"), err("invalid length 0, expected struct DevelopmentLaneStatusRequest with 8 elements")},
      {body("c2"), err("invalid type: boolean `false`, expected struct DevelopmentLaneStatusRequest")},
      {method_body(op, a({kStatus.map()})),
       err("invalid type: sequence, expected struct variant Method::DevelopmentLaneStatus")},
      {method_body(op, "c0"), err("invalid type: unit value, expected struct variant Method::DevelopmentLaneStatus")},
  });
}

// A policy with every limit distinct, in declaration order.
Entries policy() {
  // Three header fields, then 28 limits, then four trailing settings: 35 entries, as DevLaneQuota
  // asserts.
  Entries e{{{"schema_version", s("1")}, {"policy_name", s("standard")}, {"policy_version", s("2024.1")}}};
  const char* scopes[] = {"tenant", "owner", "session", "workspace", "repository", "host", "global"};
  const char* groups[] = {"_count_limit", "_predicted_disk_bytes", "_observed_disk_bytes", "_retained_disk_bytes"};
  // Limits get the values 1 to 28 in loop order, each group across all seven scopes before the
  // next group. So tenant_count_limit is 01 and global_retained_disk_bytes is 1c, and a value
  // landing in the wrong field changes the encoding.
  int value = 1;
  for (const char* group : groups)
    for (const char* scope : scopes) {
      // Two hex digits are taken from the high and low nibble; for example, value 17 gives 1 and
      // 1. This holds only while value stays below 256, and every value here is a single-byte
      // positive integer encoding.
      const char digits[] = {"0123456789abcdef"[value / 16], "0123456789abcdef"[value % 16], 0};
      e = e.with(std::string(scope) + group, digits);
      ++value;
    }
  // These are appended after the limits at positions 31 to 34, so the loop over positions 3 to 30
  // in DevLaneQuota touches only limits.
  return e.with("min_ttl_ms", "cd03e8")
      .with("max_ttl_ms", "ce0036ee80")
      .with("max_observation_staleness_ms", "cd7530")
      .with("drain_only", "c2");
}

const Entries kPolicy = policy();

// Wraps an already encoded policy as the nested value of an update request, with
// expected_policy_version nil unless a test overrides it. The nested policy can therefore be given
// in any accepted shape.
Entries update(const std::string& policy_hex) {
  return Entries{{
      {"schema_version", s("1")},
      {"tenant_ref", s("t")},
      {"policy", policy_hex},
      {"expected_policy_revision", "07"},
      {"expected_policy_version", "c0"},
      {"idempotency_key", s("ik")},
      {"now_ms", "cd03e8"},
  }};
}

// The nested policy normalizes independently of the outer request: each combination of reversed,
// sequence and indexed forms at both levels must reach canon.
TEST(DevLaneQuota, CanonicalForm) {
  const std::string op = "UpdateDevelopmentLaneQuota";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  const std::string canon = body(update(kPolicy.map()).map());
  ASSERT_EQ(kPolicy.items.size(), 35u);
  // Thirty-five entries need a map16 header, here with count 0x23.
  EXPECT_EQ(kPolicy.map().substr(0, 6), "de0023");
  // Unchecked relations: the shortest TTL above the longest, every limit 0, draining.
  Entries loose = kPolicy.with("min_ttl_ms", "0a").with("max_ttl_ms", "05").with("drain_only", "c3");
  // Positions 3 to 30 are exactly the 28 limits set by policy(); zeroing them shows that no lower
  // bound is enforced.
  for (std::size_t k = 3; k < 31; ++k) loose = loose.with(kPolicy.items[k].first, "00");
  const Entries versioned = update(kPolicy.map()).with("expected_policy_version", s("2023.9"));
  // A 64-bit unsigned limit round-trips unchanged, and the same value with a signed 64-bit marker
  // is rewritten to it.
  const Entries big = kPolicy.with("global_retained_disk_bytes", "cf0000010000000000");
  check(kMethod, {
      {canon, canon},
      {body(update(kPolicy.reversed().map()).reversed().map()), canon},
      {body(update(kPolicy.seq()).map()), canon},
      {body(update(kPolicy.seq()).seq()), canon},
      {body(update(kPolicy.by_index()).map()), canon},
      {body(update(kPolicy.map()).by_index()), canon},
      {body(versioned.map()), body(versioned.map())},
      {body(update(loose.map()).map()), body(update(loose.map()).map())},
      {body(update(big.map()).map()), body(update(big.map()).map())},
      {body(update(kPolicy.with("global_retained_disk_bytes", "d30000010000000000").map()).map()),
       body(update(big.map()).map())},
  });
}

// Nested policy refusals report the inner struct name and its 35 fields. Missing fields again come
// out in declaration order: host before global, and policy_name before drain_only.
TEST(DevLaneQuota, Refusals) {
  const std::string op = "UpdateDevelopmentLaneQuota";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  auto with_policy = [&](const Entries& p) { return body(update(p.map()).map()); };
  const Entries request = update(kPolicy.map());
  // drain_only refuses both an integer and nil. The nested sequence and index cases raise the
  // counts to 36 elements and index 35, just as the cleanup test does for 18.
  check(kMethod, {
      {body(request.without("expected_policy_version").map()), err("missing field `expected_policy_version`")},
      {with_policy(kPolicy.without("host_count_limit")), err("missing field `host_count_limit`")},
      {with_policy(kPolicy.without("global_count_limit").without("host_count_limit")),
       err("missing field `host_count_limit`")},
      {with_policy(kPolicy.without("drain_only").without("policy_name")), err("missing field `policy_name`")},
      {with_policy(kPolicy.without("drain_only")), err("missing field `drain_only`")},
      {with_policy(kPolicy.with("drain_only", "01")), err("invalid type: integer `1`, expected a boolean")},
      {with_policy(kPolicy.with("drain_only", "c0")), err("invalid type: unit value, expected a boolean")},
      {body(update(first(kPolicy, 34).seq()).map()),
       err("invalid length 34, expected struct DevelopmentLaneQuotaPolicy with 35 elements")},
      {body(update("dc0024" + kPolicy.values(35) + "c3").map()),
       err("invalid length 36, expected 35 elements in sequence")},
      {body(update("de0024" + kPolicy.by_index().substr(6) + "2301").map()),
       err("invalid value: integer `35`, expected field index 0 <= i < 35")},
      {body(update(s("x")).map()), err("invalid type: string \"x\", expected struct DevelopmentLaneQuotaPolicy")},
      {with_policy(kPolicy.with("cluster_count_limit", "01")),
       err("unknown field `cluster_count_limit`, expected " + kPolicy.names())},
      {with_policy(kPolicy.with("global_retained_disk_bytes", "ff")), err("invalid value: integer `-1`, expected u64")},
      {with_policy(kPolicy.with("policy_version", "01")), err("invalid type: integer `1`, expected a string")},
      {with_policy(kPolicy.with("schema_version", s("2"))), err("unknown variant `2`, expected `1`")},
      // A second policy is refused before it is read: an unreadable one does not change the message.
      {body("88" + request.map().substr(2) + s("policy") + s("x")), err("duplicate field `policy`")},
      {body("8107" + std::string("01")), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {body(first(request, 6).seq()),
       err("invalid length 6, expected struct DevelopmentLaneQuotaUpdateRequest with 7 elements")},
      {body(request.with("note", s("n")).map()), err("unknown field `note`, expected " + request.names())},
      {body(request.with("expected_policy_version", "01").map()), err("invalid type: integer `1`, expected a string")},
      {body(s("x")), err("invalid type: string \"x\", expected struct DevelopmentLaneQuotaUpdateRequest")},
      {method_body(op, a({request.map()})),
       err("invalid type: sequence, expected struct variant Method::UpdateDevelopmentLaneQuota")},
  });
}

}  // namespace
