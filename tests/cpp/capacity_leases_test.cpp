// The capacity vocabulary (schema marker, class, lane, demand) and the params
// of the six lease operations: acquire, renew and release, reclaim, reconcile
// and status.
#include <gtest/gtest.h>

#include <string>

#include "codec/schema.hpp"
#include "protocol/capacity/capacity.hpp"
#include "roundtrip.hpp"

namespace {

namespace cap = ov::protocol::capacity;
using ov::codec::K;
using ov::codec::Type;
using ov::test::a;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::s;

// The only text accepted as schema_version; it also serves as the expected output for every
// accepted marker form.
const std::string kOne = s("1");
// The expected-list text for classes. Its order gives the variant indexes, so index 5 reads as
// broker and 6 is out of range.
const std::string kClasses = "one of `llm_generator`, `llm_embedding`, `gpu`, `worker`, `cpu`, `broker`";
// The lanes in index order: index 0 reads as interactive, index 3 as background_ingestion, and
// index 4 is refused.
const std::string kLanes = "one of `interactive`, `orchestration`, `hydration`, `background_ingestion`";

// The marker has a single variant. The text, a map keyed by that name, its bin form or index 0 all
// rewrite to the text, while index 1, a non-unit payload or a map with other than one key is
// refused.
TEST(CapacityVocabulary, SchemaMarkerIsOnlyTheTextOne) {
  check(cap::t_schema_version_v1, {
      {kOne, kOne},
      {m({kOne, "c0"}), kOne},
      {m({"c40131", "80"}), kOne},  // the name as bin, an empty payload map
      {m({"00", "c0"}), kOne},
      {m({"cf0000000000000000", "c0"}), kOne},
      {"01", err("invalid type: integer `1`, expected string or map")},
      {s("2"), err("unknown variant `2`, expected `1`")},
      {m({"01", "c0"}), err("invalid value: integer `1`, expected variant index 0 <= i < 1")},
      {m({kOne, "00"}), err("invalid type: integer `0`, expected unit")},
      {m({kOne, "c0", s("2"), "c0"}), err("invalid value: map, expected map with a single key")},
      {"80", err("invalid value: map, expected map with a single key")},
  });
}

TEST(CapacityVocabulary, ClassAndLaneReadNamesAndIndexes) {
  // A class may be written as its name or as a single-key map keyed by name, bin or index. A bare
  // byte array is refused as a whole value, and a negative or wider-encoded index is not accepted
  // as a variant identifier.
  check(cap::t_capacity_class, {
      {s("llm_generator"), s("llm_generator")},
      {m({"c403" "677075", "c0"}), s("gpu")},
      {m({"05", "c0"}), s("broker")},
      {m({"cc04", "80"}), s("cpu")},
      {s("GPU"), err("unknown variant `GPU`, expected " + kClasses)},
      {"c403" "677075", err("invalid type: byte array, expected string or map")},
      {m({"06", "c0"}), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {m({"cd0002", "c0"}), err("invalid type: integer `2`, expected variant identifier")},
      {m({"ff", "c0"}), err("invalid type: integer `-1`, expected variant identifier")},
  });
  // Lane names are case-sensitive, and an invalid UTF-8 byte in a bin name shows up in the error
  // as a replacement character.
  check(cap::t_capacity_lane, {
      {s("background_ingestion"), s("background_ingestion")},
      {m({"03", "c0"}), s("background_ingestion")},
      {m({"00", "c0"}), s("interactive")},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({"c402" "ff61", "c0"}), err("unknown variant `\xEF\xBF\xBD" "a`, expected " + kLanes)},
      {s("Interactive"), err("unknown variant `Interactive`, expected " + kLanes)},
  });
}

// The three fields in declaration order. The positional seq() form and the integer keys 0 to 2
// depend on this order.
const Entries kDemand{{{"cell_id", s("c1")}, {"resource_class", s("gpu")}, {"amount", "05"}}};
const std::string kDemandFields = "one of `cell_id`, `resource_class`, `amount`";

// A demand reads from a map, a sequence, reversed keys, integer keys or mixed key kinds, and is
// written back as the named map. The largest u64 amount and an empty cell_id are kept as sent, and
// a negative amount is refused.
TEST(CapacityVocabulary, DemandReadsMapOrSequenceAndIsWrittenAsMap) {
  const std::string demand = kDemand.map();
  check(cap::t_capacity_demand, {
      {demand, demand},
      {kDemand.seq(), demand},
      {kDemand.reversed().map(), demand},
      {m({"02", "05", "00", s("c1"), "01", s("gpu")}), demand},
      {m({"c407" "63656c6c5f6964", s("c1"), "01", m({s("gpu"), "c0"}), "cc02", "05"}), demand},
      {kDemand.with("amount", "cfffffffffffffffff").map(), kDemand.with("amount", "cfffffffffffffffff").map()},
      {kDemand.with("cell_id", "a0").map(), kDemand.with("cell_id", "a0").map()},
      {kDemand.with("amount", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kDemand.with("cell_id", "c0").map(), err("invalid type: unit value, expected a string")},
      {kDemand.with("shard", "00").map(), err("unknown field `shard`, expected " + kDemandFields)},
      {m({"03", "00"}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({"cd0000", s("c1")}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("amount"), "01", s("amount"), "02"}), err("duplicate field `amount`")},
      {m({s("resource_class"), s("cpu")}), err("missing field `cell_id`")},
      {a({s("c1"), s("gpu")}), err("invalid length 2, expected struct CapacityDemand with 3 elements")},
      // A longer sequence is refused after its three fields are read.
      {"94" + kDemand.values(3) + "00", err("invalid length 4, expected 3 elements in sequence")},
      {s("c1"), err("invalid type: string \"c1\", expected struct CapacityDemand")},
  });
  // The list accepts each element in either form and writes every element as a map. An empty array
  // stays empty, and a bare map in place of the list is refused.
  check(cap::t_capacity_demands, {
      {"90", "90"},
      {a({demand, kDemand.seq()}), a({demand, demand})},
      {demand, err("invalid type: map, expected a sequence")},
  });
}

// --- params ----------------------------------------------------------------------------------

const Type t_acquire{.k = K::Record, .rec = &cap::kAcquireCapacity};
// Each type wraps one method's record descriptor, so check reads the params body of that method
// and envelope errors name its Method:: variant.
const Type t_renew{.k = K::Record, .rec = &cap::kRenewCapacity};
const Type t_release{.k = K::Record, .rec = &cap::kReleaseCapacity};
const Type t_reclaim{.k = K::Record, .rec = &cap::kReclaimExpiredCapacity};
const Type t_reconcile{.k = K::Record, .rec = &cap::kReconcileCapacity};
const Type t_status{.k = K::Record, .rec = &cap::kCapacityStatus};

// Wraps a request under the single "request" key of the params map, as the layout check in
// WritesTwelveFieldsInDeclarationOrder shows.
constexpr auto& params = ov::test::request_params;

// now_ms is sent in a longer integer encoding than it needs. canon swaps in the short form, and
// every accepted input is expected to rewrite to that short form.
const Entries kAcquire{{
    {"schema_version", kOne},
    {"tenant_ref", s("t1")},
    {"work_item_id", s("w1")},
    {"owner_digest", s("o1")},
    {"idempotency_key", s("k1")},
    {"priority", s("hydration")},
    {"demands", a({kDemand.map()})},
    {"lease_id", s("l1")},
    {"ttl_ms", "cd03e8"},
    {"now_ms", "cf0000000000000007"},
    {"cost_budget_micros", "0a"},
    {"token_budget", "cc80"},
}};
const std::string kAcquireFields =
    "one of `schema_version`, `tenant_ref`, `work_item_id`, `owner_digest`, `idempotency_key`, `priority`, "
    "`demands`, `lease_id`, `ttl_ms`, `now_ms`, `cost_budget_micros`, `token_budget`";

TEST(CapacityAcquire, WritesTwelveFieldsInDeclarationOrder) {
  // The canonical acquire: the same twelve fields with the short now_ms, used as the expected
  // output of each accepted spelling.
  const Entries canon = kAcquire.with("now_ms", "07");
  // The three optional fields are set to nil. Acquire writes absent optionals as nil, while the
  // cell record leaves them out.
  const Entries bare = canon.with("lease_id", "c0").with("cost_budget_micros", "c0").with("token_budget", "c0");
  const std::string full = params(canon.map());
  // The documented layout: 0x81 "request" 0x8c, then the twelve keys in order.
  EXPECT_EQ(full.substr(0, 20), "81a7" + s("request").substr(2) + "8c");
  // The params key may be given as index 0 or as a bin name. An empty demands list, a zero ttl_ms
  // and an empty owner_digest are all accepted and kept.
  check(t_acquire, {
      {params(kAcquire.map()), full},
      {params(kAcquire.seq()), full},
      {params(kAcquire.reversed().map()), full},
      {m({"00", kAcquire.map()}), full},
      {m({"c407" "72657175657374", kAcquire.map()}), full},
      {params(kAcquire.without("lease_id").without("cost_budget_micros").without("token_budget").map()),
       params(bare.map())},
      {params(bare.map()), params(bare.map())},
      {params(kAcquire.with("demands", "90").map()), params(canon.with("demands", "90").map())},
      {params(kAcquire.with("ttl_ms", "00").with("owner_digest", "a0").map()),
       params(canon.with("ttl_ms", "00").with("owner_digest", "a0").map())},
  });
}

TEST(CapacityAcquire, RefusesWithTheFamilyTexts) {
  // Envelope errors come first. A sequence, a nil, index 1, a wrong key name or a repeated
  // "request" is refused before the request is read. Inside the request, the first missing field
  // in declaration order is the one reported, so schema_version comes before priority.
  check(t_acquire, {
      {a({kAcquire.seq()}), err("invalid type: sequence, expected struct variant Method::AcquireCapacity")},
      {"c0", err("invalid type: unit value, expected struct variant Method::AcquireCapacity")},
      {m({"01", kAcquire.map()}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("req"), kAcquire.map()}), err("unknown field `req`, expected `request`")},
      {m({"cd0000", kAcquire.map()}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("request"), kAcquire.map(), s("request"), "c0"}), err("duplicate field `request`")},
      {"80", err("missing field `request`")},
      {params(s("x")), err("invalid type: string \"x\", expected struct CapacityAcquireRequest")},
      {params("9b" + kAcquire.values(11)),
       err("invalid length 11, expected struct CapacityAcquireRequest with 12 elements")},
      {params(kAcquire.with("cell_id", s("c")).map()), err("unknown field `cell_id`, expected " + kAcquireFields)},
      {params(m({"0c", "00"})), err("invalid value: integer `12`, expected field index 0 <= i < 12")},
      {params(kAcquire.without("priority").without("ttl_ms").map()), err("missing field `priority`")},
      {params("80"), err("missing field `schema_version`")},
      {params(m({s("demands"), "90", s("demands"), "90"})), err("duplicate field `demands`")},
      // The repeat is refused before its value, here no list at all, is read.
      {params(m({s("demands"), "90", "06", "c3"})), err("duplicate field `demands`")},
      {params(m({s("lease_id"), "c0", s("lease_id"), "c0"})), err("duplicate field `lease_id`")},
      {params(kAcquire.with("now_ms", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {params(kAcquire.with("schema_version", "01").map()),
       err("invalid type: integer `1`, expected string or map")},
      {params(kAcquire.with("priority", s("urgent")).map()), err("unknown variant `urgent`, expected " + kLanes)},
  });
}

// A lease fence has three required fields. The refusal cases show how a fence with a missing,
// extra, negative or short field is refused.
const Entries kFence{{{"lease_id", s("l1")}, {"lease_epoch", "03"}, {"fence_token", "cd0100"}}};
// Renew and release both read this seven-field body. The leases array holds the same fence twice,
// since duplicates are not refused.
const Entries kMutation{{
    {"schema_version", kOne},
    {"tenant_ref", s("t1")},
    {"owner_digest", s("o1")},
    {"leases", a({kFence.map(), kFence.map()})},
    {"now_ms", "cc80"},
    {"ttl_ms", "00"},
    {"idempotency_key", s("k")},
}};
const std::string kMutationFields =
    "one of `schema_version`, `tenant_ref`, `owner_digest`, `leases`, `now_ms`, `ttl_ms`, `idempotency_key`";

// The same cases run against both types, so the two methods must read and write one layout; only
// the sequence-envelope error differs, naming each method's variant.
TEST(CapacityLeaseMutation, RenewAndReleaseShareOneBody) {
  const std::string full = params(kMutation.map());
  // ttl_ms and idempotency_key are optional and are written as nil when absent, whether the input
  // is a map or a sequence.
  const Entries bare = kMutation.with("ttl_ms", "c0").with("idempotency_key", "c0");
  for (const Type* t : {&t_renew, &t_release}) {
    check(*t, {
        {full, full},
        {params(kMutation.seq()), full},
        {params(kMutation.with("leases", a({kFence.seq(), kFence.reversed().map()})).map()), full},
        {params(kMutation.without("ttl_ms").without("idempotency_key").map()), params(bare.map())},
        {params(kMutation.with("leases", "90").map()), params(kMutation.with("leases", "90").map())},
        {params(bare.seq()), params(bare.map())},
    });
  }
  // Each method's envelope error names its own variant, so these two checks are kept apart.
  check(t_renew, {{a({kMutation.seq()}), err("invalid type: sequence, expected struct variant Method::RenewCapacity")}});
  check(t_release,
        {{a({kMutation.seq()}), err("invalid type: sequence, expected struct variant Method::ReleaseCapacity")}});
}

TEST(CapacityLeaseMutation, RefusesWithTheFamilyTexts) {
  // These refusals go through renew; leases must be an array of fences, and a float now_ms is
  // refused even when its value is whole.
  check(t_renew, {
      {params("96" + kMutation.values(6)),
       err("invalid length 6, expected struct CapacityLeaseMutationRequest with 7 elements")},
      {params(kMutation.with("cell_id", s("c")).map()), err("unknown field `cell_id`, expected " + kMutationFields)},
      {params(m({"07", "00"})), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {params(kMutation.without("owner_digest").without("now_ms").map()), err("missing field `owner_digest`")},
      {params(m({s("ttl_ms"), "c0", s("ttl_ms"), "01"})), err("duplicate field `ttl_ms`")},
      {params(kMutation.with("leases", kFence.map()).map()), err("invalid type: map, expected a sequence")},
      {params(kMutation.with("leases", a({s("l1")})).map()),
       err("invalid type: string \"l1\", expected struct CapacityLeaseFence")},
      {params(kMutation.with("leases", a({kFence.with("cell", "00").map()})).map()),
       err("unknown field `cell`, expected one of `lease_id`, `lease_epoch`, `fence_token`")},
      {params(kMutation.with("leases", a({a({s("l1"), "01"})})).map()),
       err("invalid length 2, expected struct CapacityLeaseFence with 3 elements")},
      {params(kMutation.with("leases", a({m({"03", "00"})})).map()),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {params(kMutation.with("leases", a({kFence.without("lease_epoch").map()})).map()),
       err("missing field `lease_epoch`")},
      {params(kMutation.with("leases", a({kFence.with("lease_epoch", "ff").map()})).map()),
       err("invalid value: integer `-1`, expected u64")},
      {params(kMutation.with("now_ms", "cb3ff0000000000000").map()),
       err("invalid type: floating point `1.0`, expected u64")},
  });
}

// Reclaim has six fields, with max_count as a u32. The cases refuse one above the u32 range and a
// negative value, and cell_id and cursor may be left out.
const Entries kReclaim{{
    {"schema_version", kOne},
    {"tenant_ref", s("t1")},
    {"cell_id", s("c1")},
    {"max_count", "ceffffffff"},
    {"now_ms", "09"},
    {"cursor", "a0"},
}};
// Reconcile and status share this six-field body, which has lease_id where reclaim has now_ms.
const Entries kStatus{{
    {"schema_version", kOne},
    {"tenant_ref", s("t1")},
    {"cell_id", "a0"},
    {"lease_id", s("l1")},
    {"max_count", "00"},
    {"cursor", s("p2")},
}};

TEST(CapacityReclaimAndStatus, ReadAndWriteSixFields) {
  // Reclaim with both optionals set to nil; omitted optionals are expected to be written this way.
  const Entries reclaim_bare = kReclaim.with("cell_id", "c0").with("cursor", "c0");
  // In the index-keyed case, index 3 gives max_count 1 and index 4 gives now_ms 2. Indexes 2 and 5
  // are absent, so cell_id and cursor become nil, as in reclaim_bare.
  check(t_reclaim, {
      {params(kReclaim.map()), params(kReclaim.map())},
      {params(kReclaim.seq()), params(kReclaim.map())},
      {params(kReclaim.without("cell_id").without("cursor").map()), params(reclaim_bare.map())},
      {params(m({"03", "01", "00", kOne, "04", "02", "01", s("t1")})),
       params(reclaim_bare.with("max_count", "01").with("now_ms", "02").map())},
      {params(kReclaim.with("max_count", "cf0000000100000000").map()),
       err("invalid value: integer `4294967296`, expected u32")},
      {params(kReclaim.with("max_count", "ff").map()), err("invalid value: integer `-1`, expected u32")},
      {params(kReclaim.with("lease_id", s("l")).map()),
       err("unknown field `lease_id`, expected one of `schema_version`, `tenant_ref`, `cell_id`, `max_count`, `now_ms`, "
           "`cursor`")},
      {params(m({"06", "00"})), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {params("95" + kReclaim.values(5)),
       err("invalid length 5, expected struct CapacityReclaimRequest with 6 elements")},
      {params(kReclaim.without("now_ms").map()), err("missing field `now_ms`")},
      {a({kReclaim.seq()}), err("invalid type: sequence, expected struct variant Method::ReclaimExpiredCapacity")},
  });
  // The canonical status body. Scrambled integer keys, the sequence form and the map form must all
  // rewrite to it.
  const std::string status = params(kStatus.map());
  // Both types get identical cases, so reconcile and status must read and write the same fields;
  // now_ms belongs to reclaim and is refused here.
  for (const Type* t : {&t_reconcile, &t_status}) {
    check(*t, {
        {status, status},
        {params(kStatus.seq()), status},
        {params(m({"03", s("l1"), "00", kOne, "01", s("t1"), "04", "00", "05", s("p2"), "02", "a0"})), status},
        {params(kStatus.without("cell_id").without("lease_id").without("cursor").map()),
         params(kStatus.with("cell_id", "c0").with("lease_id", "c0").with("cursor", "c0").map())},
        {params(kStatus.with("now_ms", "01").map()),
         err("unknown field `now_ms`, expected one of `schema_version`, `tenant_ref`, `cell_id`, `lease_id`, `max_count`, "
             "`cursor`")},
        {params(kStatus.without("tenant_ref").without("max_count").map()), err("missing field `tenant_ref`")},
        {params(m({s("cursor"), "c0", s("cursor"), "c0"})), err("duplicate field `cursor`")},
        {params("95" + kStatus.values(5)),
         err("invalid length 5, expected struct CapacityStatusRequest with 6 elements")},
    });
  }
  // The only expected difference between reconcile and status is the variant named in the envelope
  // error.
  check(t_reconcile,
        {{a({kStatus.seq()}), err("invalid type: sequence, expected struct variant Method::ReconcileCapacity")}});
  check(t_status, {{a({kStatus.seq()}), err("invalid type: sequence, expected struct variant Method::CapacityStatus")}});
}

}  // namespace
