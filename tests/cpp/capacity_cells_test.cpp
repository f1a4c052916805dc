// Capacity cells with their throttle state, the throttling request and the
// planning records: read strictly and written back in their canonical form.
#include <gtest/gtest.h>

#include <string>

#include "protocol/capacity/capacity.hpp"
#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::Case;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;
namespace cap = ov::protocol::capacity;

// The single schema_version text these readers accept; the UpdateCapacityCell cases show that any
// other text ends in "unknown variant" and an integer ends in "expected string or map".
const std::string kV1 = s("1");

// The seven policy entries are kept in declaration order because the sequence form is positional:
// kPolicy.seq() must read back as the map, and six values are refused with the seven-element
// message.
const Entries kPolicy{{{"error_budget_ppm", "cd1388"}, {"recovery_ppm", "cd03e8"}, {"min_samples", "14"},
                       {"decrease_per_mille", "cd01f4"}, {"increase_step", "02"}, {"floor", "05"},
                       {"cooldown_ms", "cd7530"}}};
// The nine entries follow the record's field order, which the index-keyed loop in
// ActionRecordKeysAndEnumerations relies on: items[k] is placed under field index k.
const Entries kAction{{{"at_ms", "cd03e8"}, {"action", s("narrowed")}, {"reason", s("error_budget_exceeded")},
                       {"from", "10"}, {"to", "08"}, {"requests", "64"}, {"errors", "0a"},
                       {"error_ppm", "ce000186a0"}, {"window_end_ms", "cd03e8"}}};
// The history is passed in already encoded, so one helper covers an empty array ("90"), a nil
// ("c0") that must be refused, and an array holding real action records; every other throttle
// field stays fixed.
Entries throttle(const std::string& history) {
  return Entries{{{"policy", kPolicy.map()}, {"ceiling", "10"}, {"last_change_at_ms", "cd03e8"},
                  {"last_window_end_ms", "cd07d0"}, {"history", history}}};
}
// The seven base fields, without parent_id or throttle. Tests insert parent_id at position 1 and
// append throttle so that the item order matches the nine-field order given in the unknown-field
// error.
const Entries kCell{{{"cell_id", s("c1")}, {"resource_class", s("gpu")}, {"capacity", "10"},
                     {"reserved_floor", "02"}, {"epoch", "07"}, {"policy_digest", s("d")},
                     {"updated_at_ms", "cd03e8"}}};
// The cell is taken as encoded bytes so callers can nest a map, a sequence or malformed content.
// expected_epoch is set so that nil_epoch can override it and the missing-epoch case can drop it.
Entries update(const std::string& cell) {
  return Entries{{{"schema_version", kV1}, {"cell", cell}, {"expected_epoch", "07"}, {"now_ms", "cd07d0"}}};
}
// Wraps a request in the single-key params map under "request" and then in the UpdateCapacityCell
// method body, so these cases go through the whole method reader.
std::string update_cell(const std::string& request) {
  return method_body("UpdateCapacityCell", m({s("request"), request}));
}

// Each Case pairs input bytes with either the bytes expected back after reading and rewriting, or
// the expected error text.
TEST(CapacityThrottleRecords, ThrottleStateCanonicalises) {
  // One action in the history shows that nested records inside the array survive the rewrite
  // unchanged.
  const std::string full = throttle(a({kAction.map()})).map();
  const Case cases[] = {
      {full, full},
      // An empty history is written as the empty array; keys in any order.
      {throttle("90").reversed().map(), throttle("90").map()},
      {throttle("c0").map(), err("invalid type: unit value, expected a sequence")},
      {throttle("90").without("history").map(), err("missing field `history`")},
      // The policy as the sequence of its seven values; six are too few.
      {throttle("90").with("policy", kPolicy.seq()).map(), throttle("90").map()},
      {throttle("90").with("policy", "96" + kPolicy.values(6)).map(),
       err("invalid length 6, expected struct CapacityThrottlePolicy with 7 elements")},
      // A floor above the ceiling and a budget above a million stay as sent.
      {throttle("90").with("policy", kPolicy.with("floor", "cd4e20").with("error_budget_ppm", "ce004c4b40").map()).map(),
       throttle("90").with("policy", kPolicy.with("floor", "cd4e20").with("error_budget_ppm", "ce004c4b40").map()).map()},
  };
  // The cases run against the throttle-state type directly, so errors name the record's own
  // structs rather than a method variant.
  ov::test::check(cap::t_capacity_throttle, cases);
}

TEST(CapacityThrottleRecords, ActionRecordKeysAndEnumerations) {
  // This builds an integer-keyed map in reverse field order. For example, k = 8 appends "08" and
  // then the window_end_ms value, and k = 0 ends with "00" and at_ms. The reader must place each
  // value by index and write the named map back.
  std::string by_index = "89";
  for (int k = 8; k >= 0; --k) by_index += "0" + std::to_string(k) + kAction.items[k].second;
  // This is the expected output for each accepted spelling of the action: a single-key map with a
  // nil or empty-map payload, variant index 2, or a bin key. Each one is written back as the plain
  // name.
  const std::string held = kAction.with("action", s("held")).map();
  // The enumeration cases set the limits. A unit payload given as the integer 1 is refused, as is
  // an empty map or a two-key map. Reason index 7 is past the seven variants, while index 5 reads
  // as at_floor. A wider encoding of a small index is refused as not a variant identifier, and
  // invalid UTF-8 in a bin name is reported with a replacement character.
  const Case cases[] = {
      {by_index, kAction.map()},
      {kAction.seq(), kAction.map()},
      {m({"09", "00"}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {kAction.with("cell_id", s("c")).map(),
       err("unknown field `cell_id`, expected one of `at_ms`, `action`, `reason`, `from`, `to`, `requests`, "
           "`errors`, `error_ppm`, `window_end_ms`")},
      {kAction.without("to").without("reason").map(), err("missing field `reason`")},
      // Errors above requests are not a fault of the record.
      {kAction.with("errors", "cd2710").map(), kAction.with("errors", "cd2710").map()},
      // The action in each accepted form is written back as its name.
      {kAction.with("action", m({s("held"), "c0"})).map(), held},
      {kAction.with("action", m({s("held"), "80"})).map(), held},
      {kAction.with("action", m({"02", "c0"})).map(), held},
      {kAction.with("action", m({s("held"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {kAction.with("action", "80").map(), err("invalid value: map, expected map with a single key")},
      {kAction.with("action", m({s("held"), "c0", s("narrowed"), "c0"})).map(),
       err("invalid value: map, expected map with a single key")},
      {kAction.with("action", "02").map(), err("invalid type: integer `2`, expected string or map")},
      {kAction.with("action", s("halted")).map(),
       err("unknown variant `halted`, expected one of `narrowed`, `recovered`, `held`")},
      {kAction.with("reason", m({"07", "c0"})).map(), err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {kAction.with("reason", m({"05", "c0"})).map(), kAction.with("reason", s("at_floor")).map()},
      {kAction.with("reason", m({"cd0005", "c0"})).map(), err("invalid type: integer `5`, expected variant identifier")},
      {kAction.with("action", m({"c40468656c64", "c0"})).map(), held},
      {kAction.with("action", m({"c40268ff", "c0"})).map(),
       err("unknown variant `h\xEF\xBF\xBD`, expected one of `narrowed`, `recovered`, `held`")},
      // A longer sequence is refused after its nine fields are read.
      {"9a" + kAction.values(9) + "00", err("invalid length 10, expected 9 elements in sequence")},
  };
  // The action record is checked on its own; inside a throttle state the same record sits in the
  // history array.
  ov::test::check(cap::t_throttle_action_record, cases);
}

TEST(CapacityCellParams, UpdateCapacityCellCanonicalises) {
  // This is the canonical body for a cell with just the seven base fields. Inputs with a nil
  // parent and throttle rewrite to it, which shows that nil optional cell fields are dropped
  // rather than written.
  const std::string out7 = update_cell(update(kCell.map()).map());
  // The cell gets all nine fields: parent_id goes in second place and throttle at the end, in
  // declaration order, so the full cell must round-trip unchanged.
  Entries both = kCell;
  both.items.insert(both.items.begin() + 1, {"parent_id", s("root")});
  both.items.emplace_back("throttle", throttle("90").map());
  // An explicit nil epoch is the canonical form of an absent expected_epoch. The request keeps its
  // four fields, unlike the cell, which leaves out its nil options.
  const Entries nil_epoch = update(kCell.map()).with("expected_epoch", "c0");
  // A sequence of one value is refused with length 2 against CapacityCell. The resource class is
  // the first required field missing after cell_id, because the parent_id slot is optional.
  const Case cases[] = {
      {out7, out7},
      {update_cell(update(both.map()).map()), update_cell(update(both.map()).map())},
      // Params are a map only, the request inside may be a sequence.
      {method_body("UpdateCapacityCell", a({update(kCell.map()).seq()})),
       err("invalid type: sequence, expected struct variant Method::UpdateCapacityCell")},
      {update_cell(update(kCell.map()).seq()), out7},
      // An absent expected epoch is written as nil; the sequence form must hold it.
      {update_cell(update(kCell.map()).without("expected_epoch").map()), update_cell(nil_epoch.map())},
      {update_cell(nil_epoch.seq()), update_cell(nil_epoch.map())},
      {update_cell("93" + update(kCell.map()).values(3)),
       err("invalid length 3, expected struct CapacityCellUpdateRequest with 4 elements")},
      // Nil parent and throttle are absent and left out.
      {update_cell(update(kCell.with("parent_id", "c0").with("throttle", "c0").map()).map()), out7},
      {update_cell(update(kCell.with("cell_id", "c0").map()).map()),
       err("invalid type: unit value, expected a string")},
      // A sequence holding only the cell id is refused for the class, not the parent.
      {update_cell(update("91" + s("c1")).map()), err("invalid length 2, expected struct CapacityCell with 9 elements")},
      {update_cell(update(kCell.with("cell", s("x")).map()).map()),
       err("unknown field `cell`, expected one of `cell_id`, `parent_id`, `resource_class`, `capacity`, "
           "`reserved_floor`, `epoch`, `policy_digest`, `updated_at_ms`, `throttle`")},
      {update_cell(update(kCell.without("capacity").without("epoch").map()).map()), err("missing field `capacity`")},
      {update_cell(update(kCell.map()).without("cell").without("now_ms").map()), err("missing field `cell`")},
      {update_cell(update(kCell.map()).with("schema_version", s("2")).map()),
       err("unknown variant `2`, expected `1`")},
      {update_cell(update(kCell.map()).with("schema_version", "01").map()),
       err("invalid type: integer `1`, expected string or map")},
  };
  // Each case is read through the whole Method type, which is why envelope errors name the
  // Method::UpdateCapacityCell variant.
  for (const Case& c : cases) ov::test::check_case(ov::protocol::t_method, c);
}

TEST(CapacityCellParams, CellSequencesAndIntegerKeys) {
  // A nil fills the parent_id slot because a sequence is positional and cannot skip it. Eight
  // values with no throttle are accepted, so a trailing optional may be left off, but seven values
  // are refused.
  Entries seq_cell = kCell;
  seq_cell.items.insert(seq_cell.items.begin() + 1, {"parent_id", "c0"});
  const std::string out7 = update_cell(update(kCell.map()).map());
  // This is the full nine-field cell with a parent and a throttle. Its item order must match
  // declaration order, because the keyed loop below maps items[k] to field index k.
  Entries full = kCell;
  full.items.insert(full.items.begin() + 1, {"parent_id", s("p")});
  full.items.emplace_back("throttle", throttle("90").map());
  // The full cell is encoded with integer keys 8 down to 0, so every field, optional ones
  // included, is placed by index alone.
  std::string keyed = "89";
  for (int k = 8; k >= 0; --k) keyed += "0" + std::to_string(k) + full.items[k].second;
  // The request is keyed the same way, with indexes 3 down to 0, and the index-keyed cell sits
  // under index 1. The whole body must equal the named-key form of full.
  std::string req = "84";
  const Entries u = update(keyed);
  for (int k = 3; k >= 0; --k) req += "0" + std::to_string(k) + u.items[k].second;
  // A parent with no throttle gives an eight-field cell. With it, the map and sequence forms are
  // checked to agree with the reversed-key throttle-only variant.
  Entries with_parent = kCell;
  with_parent.items.insert(with_parent.items.begin() + 1, {"parent_id", s("p")});
  const Entries with_throttle = kCell.with("throttle", throttle("90").map());
  const Case cases[] = {
      {update_cell(update(seq_cell.seq()).map()), out7},
      {update_cell(update(seq_cell.with("throttle", "c0").seq()).map()), out7},
      {update_cell(req), update_cell(update(full.map()).map())},
      // The header counts what is written: a parent alone or a throttle alone makes eight.
      {update_cell(update(with_parent.map()).map()), update_cell(update(with_parent.map()).map())},
      {update_cell(update(with_throttle.reversed().map()).map()), update_cell(update(with_throttle.map()).map())},
      {update_cell(update(with_parent.seq()).map()), update_cell(update(with_parent.map()).map())},
      // Seven values end before the update time; a tenth is refused after the nine fields.
      {update_cell(update("97" + seq_cell.values(7)).map()),
       err("invalid length 7, expected struct CapacityCell with 9 elements")},
      {update_cell(update("9a" + full.values(9) + "c0").map()), err("invalid length 10, expected 9 elements in sequence")},
  };
  // These cases also run through the Method type, so the cell errors surface from inside
  // UpdateCapacityCell's request.
  for (const Case& c : cases) ov::test::check_case(ov::protocol::t_method, c);
}

TEST(CapacityThrottleParams, ThrottleCapacityCellCanonicalises) {
  // The error-budget sample has three required fields; a two-value sequence is refused with the
  // three-element message.
  const Entries sample{{{"requests", "64"}, {"errors", "ccc8"}, {"window_end_ms", "cd03e8"}}};
  // The request has four fields and none is optional, so every accepted input rewrites to the same
  // four-key map.
  const Entries req{{{"schema_version", kV1}, {"cell_id", s("c1")}, {"sample", sample.map()}, {"now_ms", "cd07d0"}}};
  // Wraps a request under the "request" key of the ThrottleCapacityCell method, as update_cell
  // does for updates.
  const auto body = [](const std::string& r) { return method_body("ThrottleCapacityCell", m({s("request"), r})); };
  const std::string out = body(req.map());
  // Integer keys in reverse order, a sequence request holding a sequence sample, and the plain map
  // all rewrite to out. An empty cell_id is kept as sent. The params map has one field, so index 1
  // is refused and a repeated "request" is a duplicate.
  const Case cases[] = {
      {out, out},
      {body(req.with("sample", sample.seq()).seq()), out},
      {body(m({"03", "cd07d0", "02", sample.map(), "01", s("c1"), "00", kV1})), out},
      {method_body("ThrottleCapacityCell", a({req.map()})),
       err("invalid type: sequence, expected struct variant Method::ThrottleCapacityCell")},
      {body(req.with("tenant_ref", s("t")).map()),
       err("unknown field `tenant_ref`, expected one of `schema_version`, `cell_id`, `sample`, `now_ms`")},
      {body(req.without("cell_id").without("now_ms").map()), err("missing field `cell_id`")},
      {body(req.with("now_ms", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {body(req.with("cell_id", s("")).map()), body(req.with("cell_id", s("")).map())},
      {body(req.with("sample", "92" + sample.values(2)).map()),
       err("invalid length 2, expected struct ErrorBudgetSample with 3 elements")},
      {method_body("ThrottleCapacityCell", m({s("request"), req.map(), s("request"), req.map()})),
       err("duplicate field `request`")},
      {method_body("ThrottleCapacityCell", m({"01", req.map()})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
  };
  for (const Case& c : cases) ov::test::check_case(ov::protocol::t_method, c);
}

// Appends n copies of an already encoded item after ov::test::header(false, n). The lists below
// use it to hit their bounds exactly and one past them; n = 0 gives the header alone.
std::string repeat(const std::string& item, int n) {
  std::string out = ov::test::header(false, n);
  for (int k = 0; k < n; ++k) out += item;
  return out;
}

TEST(CapacityPlanningRecords, BoundedListsAndRecords) {
  // Ready-made list elements: a demand whose amount is zero, a lease with cell, class and amount,
  // and a headroom with an epoch.
  const std::string demand = m({s("class"), s("cpu"), s("amount"), "00"});
  const std::string lease = m({s("cell_id"), s("c"), s("class"), s("gpu"), s("amount"), "01"});
  const std::string headroom = m({s("cell_id"), s("c"), s("class"), s("worker"), s("available"), "05", s("epoch"), "02"});
  // The demand list holds at most six items. Seven items whose class is invalid fail on the count,
  // so the bound is checked before elements are read; a demand with an extra cell_id is refused as
  // an unknown field.
  const Case demands[] = {
      {repeat(demand, 6), repeat(demand, 6)},
      // The bound is checked before any element: the bad one is not reported.
      {repeat(m({s("class"), s("GPU"), s("amount"), "00"}), 7), err("collection exceeds 6 items")},
      {m({s("class"), s("cpu"), s("amount"), "00", s("cell_id"), s("c")}) + "",
       err("invalid type: map, expected an array containing at most 6 items")},
      {a({m({s("class"), s("cpu"), s("amount"), "00", s("cell_id"), s("c")})}),
       err("unknown field `cell_id`, expected `class` or `amount`")},
  };
  ov::test::check(cap::t_lease_demand_list, demands);
  // A plan's per_cell list is bounded at eight. A bare lease map in its place is refused, and a
  // plan given as nested sequences reads back as the named maps.
  const Case plans[] = {
      {m({s("per_cell"), repeat(lease, 8), s("priority"), s("hydration")}),
       m({s("per_cell"), repeat(lease, 8), s("priority"), s("hydration")})},
      {m({s("per_cell"), repeat(lease, 9), s("priority"), s("hydration")}), err("collection exceeds 8 items")},
      {m({s("per_cell"), lease, s("priority"), s("hydration")}),
       err("invalid type: map, expected an array containing at most 8 items")},
      {a({a({a({s("c"), s("gpu"), "01"})}), s("interactive")}),
       m({s("per_cell"), a({lease}), s("priority"), s("interactive")})},
      {a({a({a({s("c"), s("gpu")})}), s("interactive")}),
       err("invalid length 2, expected struct CellLease with 3 elements")},
      {"80", err("missing field `per_cell`")},
  };
  ov::test::check(cap::t_lease_plan, plans);
  // Integer keys 3, 2, 1 and 0 rewrite to the headroom map in cell_id, class, available, epoch
  // order, which shows the field index order. Nine entries pass the bound of eight.
  const Case headrooms[] = {
      {a({m({"03", "02", "02", "05", "01", s("worker"), "00", s("c")})}), a({headroom})},
      {repeat(headroom, 9), err("collection exceeds 8 items")},
  };
  ov::test::check(cap::t_capacity_headroom_list, headrooms);
  // A scope may name the same cell twice and is kept as sent; only the count of cells is bounded.
  const Case scopes[] = {
      {m({s("cells"), a({s("a"), s("a")}), s("priority"), s("background_ingestion")}),
       m({s("cells"), a({s("a"), s("a")}), s("priority"), s("background_ingestion")})},
      {m({s("cells"), repeat(s("a"), 9), s("priority"), s("interactive")}), err("collection exceeds 8 items")},
  };
  ov::test::check(cap::t_capacity_scope, scopes);
  // An empty currency and a zero max_micros are accepted, but strict must be a real boolean, so
  // the integer 1 is refused.
  const Case budgets[] = {
      {m({s("currency"), s(""), s("max_micros"), "00", s("strict"), "c3"}),
       m({s("currency"), s(""), s("max_micros"), "00", s("strict"), "c3"})},
      {m({s("currency"), s("EUR"), s("max_micros"), "00", s("strict"), "01"}),
       err("invalid type: integer `1`, expected a boolean")},
  };
  ov::test::check(cap::t_cost_budget, budgets);
}

TEST(CapacityEnrichmentBudget, ReservationCanonicalises) {
  // Ten fields in declaration order. The first case shows that a reserve above the total and an
  // end index before the next index are not refused; the reader checks shape and ranges, not
  // relations between fields.
  const Entries r{{{"schema_version", kV1}, {"snapshot_digest", s("sd")}, {"source_envelope", s("se")},
                   {"page_key", s("")}, {"expected_next_index", "05"}, {"end_index", "02"},
                   {"expected_page_number", "ceffffffff"}, {"expected_remaining_units", "0a"},
                   {"reserve_units", "cd03e8"}, {"total_budget_units", "64"}}};
  // All ten fields are re-keyed with integer indexes 9 down to 0, so index 9 carries
  // total_budget_units and index 0 carries schema_version.
  std::string keyed = "8a";
  for (int k = 9; k >= 0; --k) keyed += "0" + std::to_string(k) + r.items[k].second;
  // expected_page_number is a u32, so the value 4294967296 is refused. Nine positional values fall
  // short of ten, and integer key 10 is past the last field index.
  const Case cases[] = {
      // Reserve above the total and an end before the next index stay as sent.
      {r.map(), r.map()},
      {r.seq(), r.map()},
      {keyed, r.map()},
      {"99" + r.values(9), err("invalid length 9, expected struct EnrichmentBudgetReservation with 10 elements")},
      {r.with("expected_page_number", "cf0000000100000000").map(),
       err("invalid value: integer `4294967296`, expected u32")},
      {r.with("extra", "00").map(),
       err("unknown field `extra`, expected one of `schema_version`, `snapshot_digest`, `source_envelope`, "
           "`page_key`, `expected_next_index`, `end_index`, `expected_page_number`, `expected_remaining_units`, "
           "`reserve_units`, `total_budget_units`")},
      {r.without("snapshot_digest").without("reserve_units").map(), err("missing field `snapshot_digest`")},
      {m({"0a", "00"}), err("invalid value: integer `10`, expected field index 0 <= i < 10")},
  };
  // The reservation is checked as a standalone record, not through a method body.
  ov::test::check(cap::t_enrichment_budget_reservation, cases);
}

}  // namespace
