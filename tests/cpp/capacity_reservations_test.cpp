// Work-item resource reservations, their status queries and resource host
// updates, read and written as request operations.
#include <gtest/gtest.h>

#include <string>

#include "protocol/capacity/capacity.hpp"
#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

// Each case below pairs an input with the bytes it must write back as, or with the failure it must
// raise; every case in this file except the observation test reads through the method type.
const ov::codec::Type& kMethod = ov::protocol::t_method;

// The cases show that a body built through this reads the same as one whose params are spelled as
// a one-entry map keyed `request`, as in the `81` forms further down.
constexpr auto& params = ov::test::request_params;

// The four resource values 1 to 4 as positive fixints. The host test reuses this as the capacity
// and shows that the four-element array form writes back as this map, so this is the canonical
// form.
const std::string kRequirement = m({s("cpu_weight"), "01", s("memory_mib"), "02", s("disk_mib"), "03",
                                    s("process_slots"), "04"});

// A reservation request in declaration order, every optional value present.
const Entries kReservation{{
    {"schema_version", s("1")},
    {"tenant_ref", s("t")},
    {"work_item_id", s("w")},
    {"owner_id", s("o")},
    {"fence", s("f")},
    {"lease_epoch", "05"},
    {"fencing_token", "06"},
    {"attempt", "07"},
    {"reservation_id", s("r")},
    {"input_fingerprint", s("fp")},
    {"profile_name", s("p")},
    {"profile_version", s("v")},
    {"host_ref", s("h")},
    {"requirement", kRequirement},
    {"target_kind", s("inventory_alias")},
    {"target_alias", s("a")},
    {"repository_id", s("repo")},
    {"branch", s("main")},
    {"concurrency_key", s("ck")},
    {"concurrency_limit", "02"},
    {"repository_exclusive", "c3"},
    {"branch_exclusive", "c2"},
    {"required_labels", a({s("x"), s("x")})},
    {"anti_affinity", "90"},
    {"fairness_group", s("g")},
    {"fairness_cost", "0a"},
    {"disk_low_watermark_mib", "cd0200"},
    {"disk_high_watermark_mib", "cd0100"},
    {"disk_policy_key", s("dp")},
    {"reserved_at_ms", "cd03e8"},
    {"expires_at_ms", "64"},
    {"idempotency_key", s("ik")},
    {"now_ms", "cd03e8"},
    {"expected_host_revision", "03"},
    {"expected_lifecycle_revision", "04"},
}};

// The reserve, release and reclaim operations all read the same request record, so one loop checks
// each of them against the same body.
TEST(CapacityReservations, ThreeOperationsShareOneRecord) {
  // The canonical body, with the record as a map in declaration order; every accepted input in the
  // loop must write back as exactly these bytes.
  const std::string body = params(kReservation.map());
  // Whatever order the keys come in, the record is written in declaration order.
  for (const char* op : {"ReserveWorkItemResources", "ReleaseWorkItemResources", "ReclaimWorkItemResources"}) {
    // The `8100` prefix is a one-entry map whose key is the fixint 0, which is field index 0 of
    // the params, standing for `request`. The last case wraps the params in an array: a method's
    // params must be a map, so the sequence is refused.
    check(kMethod, {{method_body(op, params(kReservation.reversed().map())), method_body(op, body)},
                    {method_body(op, params(kReservation.seq())), method_body(op, body)},
                    {method_body(op, "8100" + kReservation.map()), method_body(op, body)},
                    {method_body(op, a({kReservation.map()})),
                     err(std::string("invalid type: sequence, expected struct variant Method::") + op)}});
  }
  // The 35-entry header is map 16.
  EXPECT_EQ(kReservation.map().substr(0, 6), "de0023");
}

// Covers nil optional values, the largest u64 and integer keys, then the refusals: missing,
// duplicate and unknown fields, lengths, per-field types and variants, and other encodings of the
// outer `request` key.
TEST(CapacityReservations, RequestRules) {
  const std::string op = "ReserveWorkItemResources";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  // These six fields are the ones that may hold nil; every other field keeps its value.
  Entries absent = kReservation;
  for (const char* f : {"target_alias", "concurrency_limit", "disk_low_watermark_mib", "disk_high_watermark_mib",
                        "expected_host_revision", "expected_lifecycle_revision"})
    absent = absent.with(f, "c0");
  // `cf` followed by eight `ff` bytes is the u64 18446744073709551615, the largest value, which
  // must come back unchanged.
  const Entries max_epoch = kReservation.with("lease_epoch", "cfffffffffffffffff");
  // All entries but the last, 34 of 35, so the sequence form is one element short.
  const Entries short_seq{{kReservation.items.begin(), kReservation.items.end() - 1}};
  // Field indexes as positive fixints in place of the names.
  std::string int_keys = "de0023";
  // Each index k becomes two hex digits, so 10 gives `0a` and 34 gives `22`. All 35 indexes are
  // below 0x80, so each is a one-byte positive fixint, followed by that field's value.
  for (std::size_t k = 0; k < kReservation.items.size(); ++k)
    int_keys += std::string(1, "0123456789abcdef"[k / 16]) + "0123456789abcdef"[k % 16] + kReservation.items[k].second;
  // In `dc0024` the array16 holds 36 elements, the 35 values plus a nil, and is refused. In
  // `de0024` a 36th key `23` (35) is added, one past the last index. The outer key is accepted as
  // uint8 `cc00` or uint64 `cf`, but not as uint16 `cd0000`. `c401ff` is one byte of invalid UTF-8
  // and is reported with the replacement character.
  check(kMethod, {
      // Optional values nil: written back as nil, never left out.
      {body(absent.map()), body(absent.map())},
      {body(absent.seq()), body(absent.map())},
      {body(max_epoch.map()), body(max_epoch.map())},
      {body(int_keys), body(kReservation.map())},
      // Every key is required, the optional ones too; the first missing in declaration order is named.
      {body(kReservation.without("target_alias").map()), err("missing field `target_alias`")},
      {body(kReservation.without("now_ms").without("fence").map()), err("missing field `fence`")},
      {method_body(op, "80"), err("missing field `request`")},
      {method_body(op, "8101" + kReservation.map()), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body(op, "82" + s("request") + kReservation.map() + s("request") + "c0"),
       err("duplicate field `request`")},
      {body(short_seq.seq()),
       err("invalid length 34, expected struct ResourceReservationRequest with 35 elements")},
      {body("dc0024" + kReservation.values(35) + "c0"), err("invalid length 36, expected 35 elements in sequence")},
      {body(kReservation.with("ttl_ms", "01").map()),
       err("unknown field `ttl_ms`, expected " + kReservation.names())},
      {body("de0024" + kReservation.map().substr(6) + "2301"),
       err("invalid value: integer `35`, expected field index 0 <= i < 35")},
      {body(kReservation.with("repository_exclusive", "01").map()),
       err("invalid type: integer `1`, expected a boolean")},
      {body(kReservation.with("required_labels", "c0").map()), err("invalid type: unit value, expected a sequence")},
      {body(kReservation.with("attempt", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {body(kReservation.with("target_kind", s("remote")).map()),
       err("unknown variant `remote`, expected `local` or `inventory_alias`")},
      {body(kReservation.with("schema_version", s("2")).map()), err("unknown variant `2`, expected `1`")},
      {body(kReservation.with("requirement", a({"01", "02", "03"})).map()),
       err("invalid length 3, expected struct ResourceRequirement with 4 elements")},
      {body("c0"), err("invalid type: unit value, expected struct ResourceReservationRequest")},
      // Keys as bytes, the field index as uint 8 and uint 64; params of any other kind than a map.
      {method_body(op, "81" + ov::test::b("request") + kReservation.map()), body(kReservation.map())},
      {method_body(op, "81cc00" + kReservation.map()), body(kReservation.map())},
      {method_body(op, "81cf0000000000000000" + kReservation.map()), body(kReservation.map())},
      {method_body(op, "81cd0000" + kReservation.map()), err("invalid type: integer `0`, expected field identifier")},
      {method_body(op, "81c401ff" + kReservation.map()), err("unknown field `\xEF\xBF\xBD`, expected `request`")},
      {method_body(op, "c0"), err("invalid type: unit value, expected struct variant Method::" + op)},
      {method_body(op, s("request")), err("invalid type: string \"request\", expected struct variant Method::" + op)},
      {body(kReservation.without("tenant_ref").with("tenant_ref", s("")).map()),
       body(kReservation.with("tenant_ref", s("")).map())},
  });
}

// Fifteen entries, so the map form fits a fixmap: 0x80 | 15 is `8f`.
const Entries kStatus{{
    {"schema_version", s("1")},
    {"tenant_ref", s("t")},
    {"work_item_id", s("w")},
    {"reservation_id", s("r")},
    {"host_ref", s("h")},
    {"owner_id", s("o")},
    {"fence", s("f")},
    {"attempt", "01"},
    {"lease_epoch", "02"},
    {"fencing_token", "03"},
    {"input_fingerprint", s("fp")},
    {"fairness_group", s("g")},
    {"limit", "00"},
    {"cursor", s("c")},
    {"now_ms", "cd03e8"},
}};

// The two status operations share one record and get the same accepted cases. The refusals that
// follow run through only one of them.
TEST(CapacityReservationStatus, TwoOperationsShareOneRecord) {
  // Indexes 2 to 13 run from `work_item_id` to `cursor`. Index 12 is skipped, so `limit` stays
  // set, as do `schema_version`, `tenant_ref` and `now_ms`.
  Entries absent = kStatus;
  for (std::size_t k = 2; k < 14; ++k)
    if (k != 12) absent = absent.with(kStatus.items[k].first, "c0");
  // Nil values in the sequence form are written back as nil entries of the map, not dropped.
  for (const char* op : {"QueryWorkItemReservation", "ResourceReservationStatus"}) {
    auto body = [&](const std::string& request) { return method_body(op, params(request)); };
    check(kMethod, {
        {body(kStatus.reversed().map()), body(kStatus.map())},
        {body(absent.seq()), body(absent.map())},
        {body(kStatus.with("limit", "cfffffffffffffffff").map()),
         body(kStatus.with("limit", "cfffffffffffffffff").map())},
        {method_body(op, a({kStatus.map()})),
         err(std::string("invalid type: sequence, expected struct variant Method::") + op)},
    });
  }
  auto body = [](const std::string& request) { return method_body("ResourceReservationStatus", params(request)); };
  // 14 of the 15 entries, one short of the sequence length.
  const Entries short_seq{{kStatus.items.begin(), kStatus.items.end() - 1}};
  EXPECT_EQ(kStatus.map().substr(0, 2), "8f");
  // With `now_ms` and `work_item_id` both missing, the error names `work_item_id`, the earlier one
  // in declaration order. `81 0f 01` uses key 15, one past index 14. `cb3ff8000000000000` is the
  // float64 1.5, which is refused where a u64 is expected.
  check(kMethod, {
      {body(kStatus.without("cursor").map()), err("missing field `cursor`")},
      {body(kStatus.without("now_ms").without("work_item_id").map()), err("missing field `work_item_id`")},
      {body(kStatus.with("ttl_ms", "01").map()), err("unknown field `ttl_ms`, expected " + kStatus.names())},
      {body("81" + std::string("0f") + "01"), err("invalid value: integer `15`, expected field index 0 <= i < 15")},
      {body(short_seq.seq()),
       err("invalid length 14, expected struct ResourceReservationStatusRequest with 15 elements")},
      {body(kStatus.with("limit", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {body(kStatus.with("limit", "cb3ff8000000000000").map()),
       err("invalid type: floating point `1.5`, expected u64")},
      {body(kStatus.with("schema_version", s("2")).map()), err("unknown variant `2`, expected `1`")},
  });
}

// The host's capacity uses the same four-field record as a reservation's requirement.
const std::string kCapacity = kRequirement;
// Sixteen entries, one more than a fixmap can hold, so the map form needs a map16 header. The
// empty `tenant_ref` and the nil `target_alias` are carried as given.
const Entries kHost{{
    {"schema_version", s("1")},
    {"tenant_ref", s("")},
    {"host_ref", s("h")},
    {"revision", "07"},
    {"capacity", kCapacity},
    {"observed", m({s("cpu_weight"), "0b", s("memory_mib"), "0c", s("disk_mib"), "0d", s("process_slots"), "0e"})},
    {"heartbeat_at_ms", "cd03e8"},
    {"heartbeat_ttl_ms", "00"},
    {"now_ms", "cd03e8"},
    {"draining", "c2"},
    {"quarantined", "c3"},
    {"labels", "90"},
    {"target_kind", s("local")},
    {"target_alias", "c0"},
    {"disk_used_mib", "0a"},
    {"disk_capacity_mib", "05"},  // below the used figure: carried as given
}};

TEST(CapacityHosts, UpdateResourceHost) {
  const std::string op = "UpdateResourceHost";
  auto body = [&](const std::string& request) { return method_body(op, params(request)); };
  // `de0010` is map16 with 16 entries.
  EXPECT_EQ(kHost.map().substr(0, 6), "de0010");
  // Labels keep their duplicates and the empty string, in input order. `target_kind` as the map
  // `{1: nil}` reads as variant index 1, `inventory_alias`; index 2 is past the two variants and
  // is refused.
  check(kMethod, {
      {body(kHost.reversed().map()), body(kHost.map())},
      {body(kHost.seq()), body(kHost.map())},
      {body(kHost.with("capacity", a({"01", "02", "03", "04"})).map()), body(kHost.map())},
      {body(kHost.with("target_alias", s("x")).with("labels", a({s("b"), s(""), s("b")})).map()),
       body(kHost.with("target_alias", s("x")).with("labels", a({s("b"), s(""), s("b")})).map())},
      {body(kHost.without("target_alias").map()), err("missing field `target_alias`")},
      {body(kHost.without("labels").without("observed").map()), err("missing field `observed`")},
      {body(kHost.with("draining", "01").map()), err("invalid type: integer `1`, expected a boolean")},
      {body(kHost.with("labels", s("x")).map()), err("invalid type: string \"x\", expected a sequence")},
      {body(kHost.with("labels", a({"01"})).map()), err("invalid type: integer `1`, expected a string")},
      {body(kHost.with("capacity", m({s("cpu_weight"), "01", s("memory_mib"), "02", s("disk_mib"), "03",
                                       s("process_slots"), "04", s("gpu"), "01"})).map()),
       err("unknown field `gpu`, expected one of `cpu_weight`, `memory_mib`, `disk_mib`, `process_slots`")},
      {body(kHost.with("target_kind", s("remote")).map()),
       err("unknown variant `remote`, expected `local` or `inventory_alias`")},
      {body(kHost.with("target_kind", "8101c0").map()), body(kHost.with("target_kind", s("inventory_alias")).map())},
      {body(kHost.with("target_kind", "8102c0").map()),
       err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {method_body(op, a({kHost.map()})), err("invalid type: sequence, expected struct variant Method::UpdateResourceHost")},
  });
}

// Read directly as its own type, not through a method body. The canonical order is `wall_ms`,
// `gpu_seconds`, `peak_memory_bytes`.
TEST(CapacityHosts, ResourceObservation) {
  const ov::codec::Type& t = ov::protocol::capacity::t_resource_observation;
  const std::string canon = m({s("wall_ms"), "01", s("gpu_seconds"), "00", s("peak_memory_bytes"), "03"});
  // `8103` followed by `01` is a one-entry map with key 3, one past the last field index 2.
  check(t, {
      {a({"01", "00", "03"}), canon},
      {m({s("peak_memory_bytes"), "03", s("wall_ms"), "01", s("gpu_seconds"), "00"}), canon},
      {m({s("wall_ms"), "01", s("gpu_seconds"), "cb3ff8000000000000", s("peak_memory_bytes"), "03"}),
       err("invalid type: floating point `1.5`, expected u64")},
      {a({"01", "00"}), err("invalid length 2, expected struct ResourceObservation with 3 elements")},
      {"8103" + std::string("01"), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {s("x"), err("invalid type: string \"x\", expected struct ResourceObservation")},
  });
}

}  // namespace
