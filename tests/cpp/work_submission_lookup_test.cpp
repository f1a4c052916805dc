// Work-item submission (single and batched), the lookups and the expiry sweep,
// and the column record of tabular job results.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/capacity/capacity.hpp"
#include "protocol/method.hpp"
#include "protocol/work/work.hpp"

namespace {

namespace wk = ov::protocol::work;
using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::check_methods;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

// A request context in its canonical form.
const std::string kContext = m({
    s("schema_version"), s("2"), s("request_id"), s("r1"), s("subject_id"), s("sub"), s("tenant_id"), s("t1"),
    s("agent_id"), s("ag"), s("scopes"), a({s("write")}), s("audience"), s("aud"),
    s("authentication_method"), s("oidc"), s("policy_version"), s("pv"), s("graph"), s("g"),
    s("placement_epoch"), "c0", s("trace_id"), s("tr"), s("issued_at_ms"), "01", s("expires_at_ms"), "02"});

// A submission with every field present, in canonical form.
Entries submission() {
  // Every field is present. deadline_unix is float 64 7.0 (0xcb 0x40 0x1c…), the form an integer 7
  // is written as. max_tenant_in_flight is 256 as uint 16, and provenance_refs is an empty array.
  return {{{"schema_version", s("1")},
           {"context", kContext},
           {"work_item_id", s("w1")},
           {"idempotency_key", s("idem")},
           {"command_digest", s("cd")},
           {"kind", s("build")},
           {"priority", "05"},
           {"depends_on", a({s("w0")})},
           {"input_ref", s("in")},
           {"policy_digest", s("pd")},
           {"catalog_digest", s("cat")},
           {"model_digest", s("md")},
           {"max_attempts", "03"},
           {"deadline_unix", "cb401c000000000000"},
           {"metadata", m({s("a"), "02"})},
           {"provenance_refs", "90"},
           {"max_tenant_in_flight", "cd0100"}}};
}

// The record's map: seventeen entries need the 16-bit map header 0xde 0x00 0x11.
std::string map17(const Entries& e) { return e.map(); }

// The field names as the unknown-field error lists them, in declaration order. That order also
// gives the positional order and field indices 0 to 16.
const std::string kSubmitNames =
    "one of `schema_version`, `context`, `work_item_id`, `idempotency_key`, `command_digest`, `kind`, "
    "`priority`, `depends_on`, `input_ref`, `policy_digest`, `catalog_digest`, `model_digest`, "
    "`max_attempts`, `deadline_unix`, `metadata`, `provenance_refs`, `max_tenant_in_flight`";

TEST(SubmitWorkItemRequest, ReadsMapAndSequenceForms) {
  const Entries full = submission();
  // With seventeen entries, the canonical map starts with the map 16 header "de0011".
  const std::string written = map17(full);
  // Both optional fields set to nil. Inputs with these fields nil or absent must write back to
  // this.
  const Entries none = full.with("work_item_id", "c0").with("deadline_unix", "c0");
  // "dc0011" is an array 16 of the seventeen values, read by position. int8 -5 (0xd0 0xfb) is
  // written as fixint 0xfb. In the last case, substr(6) strips the 16-entry map's own "de0010"
  // header, and index 0 with "1" is prepended under a seventeen-entry header.
  check(wk::t_submit_work_item_request, {
      {written, written},
      {"dc0011" + full.values(17), written},
      {full.reversed().map(), written},
      // The optional identifier and deadline: nil or left out both read as none, written as nil.
      {map17(none), map17(none)},
      {full.without("work_item_id").without("deadline_unix").map(), map17(none)},
      // An integer deadline comes back as a float; priority may be negative.
      {map17(full.with("deadline_unix", "07")), map17(full)},
      {map17(full.with("priority", "fb")), map17(full.with("priority", "fb"))},
      {map17(full.with("priority", "d0fb")), map17(full.with("priority", "fb"))},
      // Metadata: a later repeated key wins, entries written in key order.
      {map17(full.with("metadata", m({s("b"), "01", s("a"), "02", s("b"), "03"}))),
       map17(full.with("metadata", m({s("a"), "02", s("b"), "03"})))},
      {map17(full.with("metadata", "80")), map17(full.with("metadata", "80"))},
      // Opaque text: an empty kind and a digest that is not hexadecimal are kept.
      {map17(full.with("kind", s("")).with("command_digest", s("zz!"))),
       map17(full.with("kind", s("")).with("command_digest", s("zz!")))},
      // The field index 0 names `schema_version`.
      {"de001100" + s("1") + full.without("schema_version").map().substr(6), written},
  });
}

TEST(SubmitWorkItemRequest, RefusesFaultyFields) {
  const Entries full = submission();
  // With both absent, schema_version is named, as it is first in declaration order. Two
  // work_item_id entries fail as duplicates even with everything else absent, so duplicates are
  // caught while reading. Field names are case-sensitive, and index 17 (fixint 0x11) is out of
  // range. The array 16 headers "dc0010" and "dc0012" give 16 and 18 values.
  check(wk::t_submit_work_item_request, {
      {full.without("schema_version").without("context").map(), err("missing field `schema_version`")},
      {full.without("metadata").map(), err("missing field `metadata`")},
      {map17(full.with("schema_version", "01")), err("invalid type: integer `1`, expected string or map")},
      {map17(full.with("schema_version", s("2"))), err("unknown variant `2`, expected `1`")},
      {map17(full.with("max_attempts", "ff")), err("invalid value: integer `-1`, expected u64")},
      {map17(full.with("metadata", "90")), err("invalid type: sequence, expected a map")},
      {m({s("work_item_id"), "c0", s("work_item_id"), "c0"}), err("duplicate field `work_item_id`")},
      {m({s("Kind"), s("x")}), err("unknown field `Kind`, expected " + kSubmitNames)},
      {m({"11", s("x")}), err("invalid value: integer `17`, expected field index 0 <= i < 17")},
      {"dc0010" + full.values(16), err("invalid length 16, expected struct SubmitWorkItemRequest with 17 elements")},
      {"92" + full.values(2), err("invalid length 2, expected struct SubmitWorkItemRequest with 17 elements")},
      {"dc0012" + full.values(17) + "c0", err("invalid length 18, expected 17 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct SubmitWorkItemRequest")},
  });
}

TEST(SubmitWorkItemMethod, ParamsAreAMapHoldingTheRequest) {
  // The canonical submission, nested unchanged as the method's request.
  const std::string record = map17(submission());
  // The params of SubmitWorkItem are a one-entry map under "request". method_body wraps them as
  // the given method's body.
  const std::string written = method_body("SubmitWorkItem", m({s("request"), record}));
  // The request key reads as index 0 or as bin "request". An array of params is refused, so this
  // struct variant is read here only from a map. Index 1 is past the one field, and a repeated key
  // is refused.
  check_methods({
      {written, written},
      {method_body("SubmitWorkItem", m({"00", record})), written},
      {method_body("SubmitWorkItem", m({b("request"), record})), written},
      {method_body("SubmitWorkItem", a({record})),
       err("invalid type: sequence, expected struct variant Method::SubmitWorkItem")},
      {method_body("SubmitWorkItem", "80"), err("missing field `request`")},
      {method_body("SubmitWorkItem", m({s("req"), record})), err("unknown field `req`, expected `request`")},
      {method_body("SubmitWorkItem", m({"01", record})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("SubmitWorkItem", m({s("request"), record, s("request"), record})),
       err("duplicate field `request`")},
  });
}

// The enrichment budget in canonical form: ten fields with counters 1 to 6.
const std::string kBudget = m({
    s("schema_version"), s("1"), s("snapshot_digest"), s("sd"), s("source_envelope"), s("se"), s("page_key"),
    s("pk"), s("expected_next_index"), "01", s("end_index"), "02", s("expected_page_number"), "03",
    s("expected_remaining_units"), "04", s("reserve_units"), "05", s("total_budget_units"), "06"});

// A batch with its own idempotency key and one canonical submission in requests.
Entries batch() {
  return {{{"schema_version", s("1")},
           {"context", kContext},
           {"idempotency_key", s("batch")},
           {"requests", a({map17(submission())})},
           {"enrichment_budget", kBudget}}};
}

TEST(SubmitWorkItemsRequest, BudgetLeftOutWhenNone) {
  const Entries full = batch();
  // Without the budget. Since a nil budget also writes as this, a none budget is left out of the
  // output, unlike the submission's optionals, which are written as nil.
  const Entries bare = full.without("enrichment_budget");
  // A submission without metadata, placed third in requests to show that a later element's error
  // surfaces as it stands.
  const std::string third_bad = submission().without("metadata").map();
  // The array form reads. Four values, or five with a nil budget, write the bare map. An empty
  // requests list is kept. With both context and requests absent, context is named first. A map in
  // place of requests is refused, and index 5 is past the five fields.
  check(wk::t_submit_work_items_request, {
      {full.map(), full.map()},
      {bare.map(), bare.map()},
      {full.with("enrichment_budget", "c0").map(), bare.map()},
      {full.seq(), full.map()},
      {"94" + full.values(4), bare.map()},
      {"95" + full.values(4) + "c0", bare.map()},
      {bare.with("requests", "90").map(), bare.with("requests", "90").map()},
      // Each item keeps its own idempotency key beside the batch's.
      {bare.with("idempotency_key", s("idem")).map(), bare.with("idempotency_key", s("idem")).map()},
      {"93" + full.values(3), err("invalid length 3, expected struct SubmitWorkItemsRequest with 5 elements")},
      {"96" + full.values(5) + "c0", err("invalid length 6, expected 5 elements in sequence")},
      {bare.without("context").without("requests").map(), err("missing field `context`")},
      {bare.with("requests", "80").map(), err("invalid type: map, expected a sequence")},
      {bare.with("requests", a({map17(submission()), map17(submission()), third_bad})).map(),
       err("missing field `metadata`")},
      {m({s("budget"), "c0"}),
       err("unknown field `budget`, expected one of `schema_version`, `context`, `idempotency_key`, `requests`, "
           "`enrichment_budget`")},
      {m({"05", "c0"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {"c3", err("invalid type: boolean `true`, expected struct SubmitWorkItemsRequest")},
  });
}

TEST(SubmitWorkItemsMethod, ParamsAreAMapHoldingTheBatch) {
  const std::string record = batch().map();
  // The same one-entry "request" params map as the single submission, here around the batch.
  const std::string written = method_body("SubmitWorkItems", m({s("request"), record}));
  // Index 0 reads as "request". An array of params and an empty map are refused, as for the single
  // submission.
  check_methods({
      {written, written},
      {method_body("SubmitWorkItems", m({"00", record})), written},
      {method_body("SubmitWorkItems", a({record})),
       err("invalid type: sequence, expected struct variant Method::SubmitWorkItems")},
      {method_body("SubmitWorkItems", "80"), err("missing field `request`")},
  });
}

TEST(WorkItemLookups, TenantAndItem) {
  const std::string params = m({s("tenant"), s("t"), s("work_item_id"), s("w")});
  // Both lookups take the same tenant and work_item_id params, so one list of cases runs for each
  // method name.
  for (const char* name : {"GetWorkItem", "GetWorkItemOutcome"}) {
    const std::string written = method_body(name, params);
    // Keys given as indices in reverse order, with a bin item id, normalise to the named map.
    // Empty strings are kept. With both fields absent, tenant is named first. Nil is refused as a
    // key, and a repeated tenant is refused.
    check_methods({
        {written, written},
        {method_body(name, m({"01", b("w"), "00", s("t")})), written},
        {method_body(name, m({s("tenant"), s(""), s("work_item_id"), s("")})),
         method_body(name, m({s("tenant"), s(""), s("work_item_id"), s("")}))},
        {method_body(name, m({s("work_item_id"), s("w")})), err("missing field `tenant`")},
        {method_body(name, "80"), err("missing field `tenant`")},
        {method_body(name, m({s("tenant"), s("t")})), err("missing field `work_item_id`")},
        {method_body(name, a({s("t"), s("w")})),
         err(std::string("invalid type: sequence, expected struct variant Method::") + name)},
        {method_body(name, m({s("graph"), s("g")})),
         err("unknown field `graph`, expected `tenant` or `work_item_id`")},
        {method_body(name, m({"02", s("g")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
        {method_body(name, m({"c0", s("g")})), err("invalid type: unit value, expected field identifier")},
        {method_body(name, m({s("tenant"), s("t"), s("tenant"), s("t")})), err("duplicate field `tenant`")},
    });
  }
}

// The caller supplies the clock. uint 64 5 is written as fixint 0x05, the smallest form. -1 and
// even a whole float 1.0 are refused, and only now_ms or index 0 name the field.
TEST(SweepExpiredMethod, CallerClock) {
  check_methods({
      {method_body("SweepExpired", m({s("now_ms"), "00"})), method_body("SweepExpired", m({s("now_ms"), "00"}))},
      {method_body("SweepExpired", m({"00", "cf0000000000000005"})), method_body("SweepExpired", m({s("now_ms"), "05"}))},
      {method_body("SweepExpired", m({s("now_ms"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {method_body("SweepExpired", m({s("now_ms"), "cb3ff0000000000000"})),
       err("invalid type: floating point `1.0`, expected u64")},
      {method_body("SweepExpired", "80"), err("missing field `now_ms`")},
      {method_body("SweepExpired", m({s("now"), "00"})), err("unknown field `now`, expected `now_ms`")},
      {method_body("SweepExpired", m({"01", "00"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("SweepExpired", m({s("now_ms"), "00", s("now_ms"), "00"})), err("duplicate field `now_ms`")},
      {method_body("SweepExpired", a({"00"})), err("invalid type: sequence, expected struct variant Method::SweepExpired")},
  });
}

TEST(JobResultColumn, SkipsUndeclaredKeys) {
  // The canonical column: name, logical type and a nullable flag set to true.
  const std::string col = m({s("name"), s("n"), s("logical_type"), s("int64"), s("nullable"), "c3"});
  // Unlike the other records, this one skips keys it does not know: the text "extra" with its
  // value, and integer index 5 with its value. Index 2 still names nullable. A duplicate name and
  // a nil key are still refused, and every field is required.
  check(wk::t_job_result_column, {
      {col, col},
      {a({s("n"), s("int64"), "c3"}), col},
      {m({s("extra"), a({"c0"}), s("name"), s("n"), "05", "c2", s("logical_type"), s("int64"), "02", "c3"}), col},
      {m({s("name"), s("n"), s("logical_type"), s("int64")}), err("missing field `nullable`")},
      {m({s("name"), s("n"), s("logical_type"), s("int64"), s("nullable"), "01"}),
       err("invalid type: integer `1`, expected a boolean")},
      {m({s("name"), s("n"), s("name"), s("n")}), err("duplicate field `name`")},
      {m({"c0", s("n")}), err("invalid type: unit value, expected field identifier")},
      {a({s("n"), s("int64")}), err("invalid length 2, expected struct JobResultColumn with 3 elements")},
      {a({s("n"), s("int64"), "c2", "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {"01", err("invalid type: integer `1`, expected struct JobResultColumn")},
  });
  // An empty list is kept. Array-form columns are written as maps, and a single map in place of
  // the list is refused.
  check(wk::t_job_result_columns, {
      {"90", "90"},
      {a({col, a({s("m"), s("text"), "c2"})}),
       a({col, m({s("name"), s("m"), s("logical_type"), s("text"), s("nullable"), "c2"})})},
      {col, err("invalid type: map, expected a sequence")},
  });
}

}  // namespace
