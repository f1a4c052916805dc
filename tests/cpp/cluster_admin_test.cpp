// The audit-log, administration, maintenance and telemetry operations read as
// typed request operations and written back canonically: worked bodies byte for
// byte, defaults filled in, and the refusals each rule names. Also the throttle
// history record and the resource observation that other domains carry.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "protocol/capacity/capacity.hpp"
#include "protocol/evolution/evolution.hpp"
#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::d;
using ov::test::Entries;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

// Every body here is read through the one request-method type, so each case is a whole request
// body with its operation name, and each error comes from the params reader of that operation.
const ov::codec::Type& kMethod = ov::protocol::t_method;

// Spaced hex as in a byte listing, with the blanks taken out.
std::string hx(std::string spaced) {
  // std::erase removes each blank, so hx("cd 01 2c") gives "cd012c"; the blanks only group bytes
  // for reading.
  std::erase(spaced, ' ');
  return spaced;
}

// ---- audit log

const Entries kAppend{{{"op", s("AddNode")}, {"surface", s("graph")}, {"params_sha256", s("ab12")},
                       {"status", s("ok")}, {"request_id", s("r-1")}, {"audit_class", s("admin")}}};
// Each audit wrapper fixes the operation name, so the cases built with it vary only in their
// params bytes.
std::string append(const std::string& params) { return method_body("AuditAppend", params); }
std::string read_event(const std::string& params) { return method_body("AuditReadEvent", params); }
std::string prove(const std::string& params) { return method_body("AuditProveInclusion", params); }

TEST(ClusterAuditParams, WorkedBodies) {
  // A nil anchor and a missing one both come back as nil, and an anchor sent in 64-bit form is
  // written smallest. The audit_class case appends the empty-text entry and swaps the two leading
  // hex digits of the expected map for a six-entry header, since the five-entry map would
  // otherwise count one short. Reversed or index-keyed input is written by name in declaration
  // order. AuditVerify with nil or absent params is written as the tag alone, in a one-entry body.
  ov::test::check(kMethod, {
      // seq 300 in its 16-bit form.
      {read_event(m({s("seq"), "cd012c"})),
       hx("82 a6 6d657468 6f64 ae 4175646974526561644576656e74 a6 706172616d73 81 a3 736571 cd 01 2c")},
      // A two-letter node id and no anchor: the anchor is written as nil.
      {prove(m({s("node_id"), s("ab")})),
       hx("82 a6 6d6574686f64 b3 4175646974 50726f7665 496e636c7573696f6e a6 706172616d73 "
          "82 a7 6e6f64655f6964 a2 6162 aa 616e63686f725f736571 c0")},
      // No audit class: written as the empty text, the map keeps six entries.
      {append(kAppend.without("audit_class").map()),
       append(kAppend.without("audit_class").map().replace(0, 2, "86") + hx("ab 61756469745f636c617373 a0"))},
      {append(kAppend.reversed().map()), append(kAppend.map())},
      // Keys by declaration index, written back by name.
      {append(kAppend.without("audit_class").by_index()), append(kAppend.with("audit_class", s("")).map())},
      {append(kAppend.by_index()), append(kAppend.map())},
      // Digest, status and class carry no form rule: one letter, empty, upper case.
      {append(kAppend.with("params_sha256", s("Z")).with("status", s("")).map()),
       append(kAppend.with("params_sha256", s("Z")).with("status", s("")).map())},
      {append(kAppend.with("params_sha256", s("")).map()), append(kAppend.with("params_sha256", s("")).map())},
      // A text sent as a bin of UTF-8 is written back as str.
      {append(kAppend.with("surface", b("gr\xc3\xa4ph")).map()),
       append(kAppend.with("surface", s("gr\xc3\xa4ph")).map())},
      // An absent anchor and a nil one give the same bytes; an anchor is written smallest.
      {prove(m({s("node_id"), s("ab"), s("anchor_seq"), "c0"})),
       prove(m({s("node_id"), s("ab"), s("anchor_seq"), "c0"}))},
      {prove(m({s("anchor_seq"), "cf0000000000000009", s("node_id"), s("")})),
       prove(m({s("node_id"), s(""), s("anchor_seq"), "09"}))},
      // The operation without params: the tag alone, params nil or left out.
      {"82" + s("method") + s("AuditVerify") + s("params") + "c0",
       hx("81 a6 6d 65 74 68 6f 64 ab 41 75 64 69 74 56 65 72 69 66 79")},
      {"81" + s("method") + s("AuditVerify"), hx("81 a6 6d 65 74 68 6f 64 ab 41 75 64 69 74 56 65 72 69 66 79")},
  });
}

TEST(ClusterAuditParams, SequenceNumbers) {
  // seq is u64: any integer form is accepted if its value fits and is written smallest, so 128
  // sent in 64 bits comes back in the 8-bit unsigned form and a signed-form 127 in the one-byte
  // form. The u64 maximum keeps its 64-bit form; -1, a float and nil are refused, and anchor_seq
  // follows the same rule.
  const Case cases[] = {
      {read_event(m({s("seq"), "00"})), read_event(m({s("seq"), "00"}))},
      {read_event(m({s("seq"), "7f"})), read_event(m({s("seq"), "7f"}))},
      {read_event(m({s("seq"), "cf0000000000000080"})), read_event(m({s("seq"), "cc80"}))},
      {read_event(m({s("seq"), "d07f"})), read_event(m({s("seq"), "7f"}))},  // a signed form, not negative
      {read_event(m({s("seq"), "cfffffffffffffffff"})), read_event(m({s("seq"), "cfffffffffffffffff"}))},
      {read_event(m({s("seq"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {read_event(m({s("seq"), "cb3ff0000000000000"})), err("invalid type: floating point `1.0`, expected u64")},
      {read_event(m({s("seq"), "c0"})), err("invalid type: unit value, expected u64")},
      {prove(m({s("node_id"), s("n"), s("anchor_seq"), "ff"})), err("invalid value: integer `-1`, expected u64")},
  };
  ov::test::check(kMethod, cases);
}

TEST(ClusterAuditParams, Refusals) {
  // Field names in declaration order, the order unknown-field errors list and field indexes count:
  // with six fields, index 6 is out of range.
  const std::string append_names =
      "one of `op`, `surface`, `params_sha256`, `status`, `request_id`, `audit_class`";
  // An unknown name ends reading at once, so Op is reported although op and status are also
  // missing. A signed 0 and a 16-bit 1 are no field identifiers, while a 64-bit index and a bin
  // name are, which is why they collide with seq. Struct operations refuse sequence params, and
  // AuditVerify takes no params, so even an empty map is refused.
  const Case cases[] = {
      {append(kAppend.with("audit_class", "c0").map()), err("invalid type: unit value, expected a string")},
      {append(kAppend.with("op", b("\xff")).map()), err("invalid value: byte array, expected a string")},
      {append(m({"06", s("x")})), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {append(m({"cd0001", s("x")})), err("invalid type: integer `1`, expected field identifier")},
      {append(m({"d000", s("x")})), err("invalid type: integer `0`, expected field identifier")},
      // Missing fields are looked for only after the last entry, in declaration order.
      {append(kAppend.without("op").without("status").map()), err("missing field `op`")},
      {append(kAppend.without("op").without("status").with("Op", s("x")).map()),
       err("unknown field `Op`, expected " + append_names)},
      {append(m({s("surface"), s("a"), s("surface"), "c0"})), err("duplicate field `surface`")},
      {read_event(m({s("sequence"), "01"})), err("unknown field `sequence`, expected `seq`")},
      // A field named once by text and once by index (or bin) is the same field twice.
      {read_event(m({s("seq"), "01", "00", "02"})), err("duplicate field `seq`")},
      {read_event(m({"cf0000000000000000", "01", b("seq"), "02"})), err("duplicate field `seq`")},
      {read_event(m({"01", "01"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {read_event("91" "01"), err("invalid type: sequence, expected struct variant Method::AuditReadEvent")},
      {read_event("80"), err("missing field `seq`")},
      {prove(m({s("anchor_seq"), "01"})), err("missing field `node_id`")},
      {prove(m({s("node"), s("n")})), err("unknown field `node`, expected `node_id` or `anchor_seq`")},
      {prove(m({"02", "01"})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {prove(m({s("anchor_seq"), "c0", s("anchor_seq"), "c0"})), err("duplicate field `anchor_seq`")},
      {method_body("AuditVerify", "80"), err("invalid type: map, expected unit variant Method::AuditVerify")},
  };
  ov::test::check(kMethod, cases);
}

// ---- backup, restore and service control

std::string stats(const std::string& params) { return method_body("ResourceStatsPage", params); }
// Expected ResourceStatsPage params with all three fields in declaration order, each passed as
// encoded bytes, so the defaults the reader fills in appear explicitly in the expected output.
std::string stats_out(const std::string& cursor, const std::string& limit, const std::string& summary) {
  return stats(m({s("cursor"), cursor, s("limit"), limit, s("summary"), summary}));
}
// Each wrapper fixes one operation name, so the cases built with it differ only in params.
std::string backup(const std::string& params) { return method_body("Backup", params); }
std::string restore(const std::string& params) { return method_body("Restore", params); }
std::string cancel(const std::string& params) { return method_body("CancelRequest", params); }
std::string reconcile(const std::string& params) { return method_body("Reconcile", params); }

TEST(ClusterAdminParams, WorkedBodies) {
  // Opening bytes of a body that carries params, up to the operation name; each case appends the
  // name and its params bytes.
  const std::string body_prefix = hx("82 a6 6d6574686f64");
  // An absent cursor is written as nil, limit defaults to 128 and summary to none, and an absent
  // backup label is written as nil. Counts keep their smallest form, and the u64 maximum stays
  // 64-bit. The msgpack field is written as bin whether it was sent as a str, as a sequence of
  // byte values or as bin, and its contents are not parsed. Operations without params come back as
  // the one-entry tag body.
  const Case cases[] = {
      // The empty map: no cursor, a page of 128, no summary.
      {stats("80"), body_prefix + s("ResourceStatsPage") +
                        hx("a6 706172616d73 83 a6 637572736f72 c0 a5 6c696d6974 cc 80 a7 73756d6d617279 c2")},
      // A backup without a label writes nil for it.
      {backup(m({s("destination"), s("/b")})),
       body_prefix + s("Backup") + hx("a6 706172616d73 82 ab 64657374696e6174696f6e a2 2f62 a5 6c6162656c c0")},
      {backup(m({s("label"), s("nightly"), s("destination"), s("s3://k@h/b")})),
       backup(m({s("destination"), s("s3://k@h/b"), s("label"), s("nightly")}))},
      {backup(m({s("destination"), s(""), s("label"), "c0"})), backup(m({s("destination"), s(""), s("label"), "c0"}))},
      // Counts keep their smallest form: a 16-bit 300 stays, a 64-bit 5 shrinks.
      {restore(m({s("source"), s("/b"), s("target_shards"), "cd012c"})),
       restore(m({s("source"), s("/b"), s("target_shards"), "cd012c"}))},
      {restore(m({s("target_shards"), "cf0000000000000005", s("source"), s("/b")})),
       restore(m({s("source"), s("/b"), s("target_shards"), "05"}))},
      {restore(m({s("source"), s("/b"), s("target_shards"), "00"})), restore(m({s("source"), s("/b"), s("target_shards"), "00"}))},
      {cancel(m({s("target_req_id"), "cd012c"})), cancel(m({s("target_req_id"), "cd012c"}))},
      {cancel(m({"00", "cf0000000000000005"})), cancel(m({s("target_req_id"), "05"}))},
      {cancel(m({s("target_req_id"), "cfffffffffffffffff"})), cancel(m({s("target_req_id"), "cfffffffffffffffff"}))},
      // The document is opaque: a str, a list of bytes or nothing at all, written as bin.
      {reconcile(m({s("graph_name"), s("g"), s("msgpack"), s("\x81\xa1k")})),
       reconcile(m({s("graph_name"), s("g"), s("msgpack"), "c403" "81a16b"}))},
      {reconcile(m({s("msgpack"), "9201ccff", s("graph_name"), s("g")})),
       reconcile(m({s("graph_name"), s("g"), s("msgpack"), "c402" "01ff"}))},
      {reconcile(m({s("graph_name"), s("g"), s("msgpack"), "a0"})),
       reconcile(m({s("graph_name"), s("g"), s("msgpack"), "c400"}))},
      // Not checked to be MessagePack: a reserved byte is carried.
      {reconcile(m({s("graph_name"), s(""), s("msgpack"), "c401c1"})),
       reconcile(m({s("graph_name"), s(""), s("msgpack"), "c401c1"}))},
      // The operations without params.
      {"81" + s("method") + s("Ping"), hx("81 a6 6d 65 74 68 6f 64 a4 50 69 6e 67")},
      {"82" + s("method") + s("Health") + s("params") + "c0", hx("81 a6 6d 65 74 68 6f 64 a6 48 65 61 6c 74 68")},
      {"81" + s("method") + s("Shutdown"), hx("81 a6 6d 65 74 68 6f 64 a8 53 68 75 74 64 6f 77 6e")},
  };
  ov::test::check(kMethod, cases);
}

TEST(ClusterAdminParams, StatsPageDefaultsAndBounds) {
  // A default is filled only for a field left out: a given limit of 0 is kept, and a given summary
  // still gets the 128 page. Integer keys 0 to 2 in any order read as cursor, limit and summary.
  // limit is usize, so -1 is refused; summary must be a boolean, not the integer 1; nil is refused
  // for both because defaults apply only to an absent key.
  const Case cases[] = {
      {stats(m({s("limit"), "00"})), stats_out("c0", "00", "c2")},
      {stats(m({s("summary"), "c3"})), stats_out("c0", "cc80", "c3")},
      {stats(m({s("cursor"), s("p2"), s("limit"), "cfffffffffffffffff"})), stats_out(s("p2"), "cfffffffffffffffff", "c2")},
      {stats(m({"02", "c3", "01", "cc80", "00", "c0"})), stats_out("c0", "cc80", "c3")},
      {stats(m({s("limit"), "c0"})), err("invalid type: unit value, expected usize")},
      {stats(m({s("limit"), "ff"})), err("invalid value: integer `-1`, expected usize")},
      {stats(m({s("summary"), "01"})), err("invalid type: integer `1`, expected a boolean")},
      {stats(m({s("summary"), "c0"})), err("invalid type: unit value, expected a boolean")},
      {stats(m({s("cursor"), "c0", s("cursor"), "c0"})), err("duplicate field `cursor`")},
      {stats(m({s("limit"), "01", s("limit"), "01"})), err("duplicate field `limit`")},
      {stats(m({"03", "c0"})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {stats(m({s("page"), "01"})), err("unknown field `page`, expected one of `cursor`, `limit`, `summary`")},
  };
  ov::test::check(kMethod, cases);
}

TEST(ClusterAdminParams, Refusals) {
  // Backup needs destination but not label. Restore needs source and target_shards, and a float
  // 5.0 is refused although it is whole; the messages show that target_shards is usize and
  // target_req_id is u64. CancelRequest has one field, so index 1 is out of range. Reconcile's
  // msgpack has no default, so nil is refused, and a byte list holding 256 fails as u8. Shutdown
  // refuses even an empty map.
  const Case cases[] = {
      {backup(m({s("label"), s("x")})), err("missing field `destination`")},
      {backup(m({s("destination"), "c0"})), err("invalid type: unit value, expected a string")},
      {backup(m({s("destination"), s("d"), s("path"), s("p")})),
       err("unknown field `path`, expected `destination` or `label`")},
      {restore("80"), err("missing field `source`")},
      {restore(m({s("source"), s("/b")})), err("missing field `target_shards`")},
      {restore(m({s("source"), s("/b"), s("target_shards"), "cb4014000000000000"})),
       err("invalid type: floating point `5.0`, expected usize")},
      {restore(m({s("source"), s("/b"), s("target_shards"), "ff"})), err("invalid value: integer `-1`, expected usize")},
      {cancel(m({s("target_req_id"), "cb4014000000000000"})), err("invalid type: floating point `5.0`, expected u64")},
      {cancel(m({s("target_req_id"), "ff"})), err("invalid value: integer `-1`, expected u64")},
      {cancel(m({s("request_id"), "01"})), err("unknown field `request_id`, expected `target_req_id`")},
      {cancel(m({"01", "01"})), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {cancel(m({"cd0000", "01"})), err("invalid type: integer `0`, expected field identifier")},
      {cancel("80"), err("missing field `target_req_id`")},
      {reconcile(a({s("g"), "c400"})), err("invalid type: sequence, expected struct variant Method::Reconcile")},
      {reconcile(m({s("graph_name"), s("g")})), err("missing field `msgpack`")},
      {reconcile(m({s("msgpack"), "c400"})), err("missing field `graph_name`")},
      {reconcile(m({s("graph_name"), s("g"), s("msgpack"), "c0"})), err("invalid type: unit value, expected byte array")},
      {reconcile(m({s("graph_name"), s("g"), s("msgpack"), "91cd0100"})), err("invalid value: integer `256`, expected u8")},
      {restore(a({s("/b"), "01"})), err("invalid type: sequence, expected struct variant Method::Restore")},
      {method_body("Shutdown", "80"), err("invalid type: map, expected unit variant Method::Shutdown")},
  };
  ov::test::check(kMethod, cases);
}

// ---- maintenance and telemetry

const Entries kMaintain{{{"ids", a({s("a")})},
                         {"now_ms", "cd03e8"},
                         {"half_life_ms", "cdea60"},
                         {"evict_threshold", d(0.5)},
                         {"delete", "c2"}}};
// Cases start from the full kMaintain and change one field, so any rewrite or error points at that
// field.
std::string maintain(const std::string& params) { return method_body("Maintain", params); }
// Sixteen one-letter ids, one more than a fixarray holds.
std::string sixteen_ids() {
  // The encodings are joined without a header, so a case can put the same sixteen elements under
  // either the 32-bit or the 16-bit array header and compare the results.
  std::string out;
  for (int k = 0; k < 16; ++k) out += s("a");
  return out;
}
// Baseline telemetry params in declaration order; the policy is already bin, so it is written back
// unchanged, and streams is the field the reader fills when absent.
const Entries kTelemetry{{{"from_ms", "0a"}, {"to_ms", "14"}, {"streams", a({s("cpu"), s("mem")})},
                          {"policy_msgpack", "c40180"}}};
std::string telemetry(const std::string& params) { return method_body("TelemetryDerive", params); }

TEST(ClusterMaintenanceParams, WorkedBodies) {
  // The first case spells out the full canonical Maintain body. Index 3 names evict_threshold and
  // a bin key matches its str name. An empty ids list is kept, sixteen ids under a 32-bit header
  // are rewritten under the 16-bit one, and bin ids come back as str. The threshold is f64: an
  // integer 1 becomes the double 1.0 and a single 1.5 the double 1.5, while a NaN payload and
  // negative infinity are kept bit for bit. Telemetry fills absent streams with the empty list and
  // writes a str policy as bin.
  const Case cases[] = {
      {maintain(kMaintain.map()),
       hx("82 a6 6d6574686f64 a8 4d61696e7461696e") +
           hx("a6 70 61 72 61 6d 73 85 a3 69 64 73 91 a1 61 a6 6e 6f 77 5f 6d 73 cd 03 e8"
              " ac 68 61 6c 66 5f 6c 69 66 65 5f 6d 73 cd ea 60"
              " af 65 76 69 63 74 5f 74 68 72 65 73 68 6f 6c 64 cb 3f e0 00 00 00 00 00 00"
              " a6 64 65 6c 65 74 65 c2")},
      {maintain(kMaintain.reversed().map()), maintain(kMaintain.map())},
      {maintain(kMaintain.by_index()), maintain(kMaintain.map())},
      // The key given by index 3 is the threshold; a bin name matches as a str one.
      {maintain(kMaintain.keyed("evict_threshold", "03")), maintain(kMaintain.map())},
      {maintain(kMaintain.keyed("ids", b("ids"))), maintain(kMaintain.map())},
      {maintain(kMaintain.with("ids", "90").map()), maintain(kMaintain.with("ids", "90").map())},
      // Sixteen ids sent under a 32-bit header: written under the 16-bit one.
      {maintain(kMaintain.with("ids", "dd00000010" + sixteen_ids()).map()),
       maintain(kMaintain.with("ids", "dc0010" + sixteen_ids()).map())},
      {maintain(kMaintain.with("ids", a({s("x"), b("x"), s("")})).map()),
       maintain(kMaintain.with("ids", a({s("x"), s("x"), s("")})).map())},
      // The threshold is widened to a double from an integer or a single.
      {maintain(kMaintain.with("evict_threshold", "01").map()),
       maintain(kMaintain.with("evict_threshold", hx("cb 3f f0 00 00 00 00 00 00")).map())},
      {maintain(kMaintain.with("evict_threshold", "ca3fc00000").map()),
       maintain(kMaintain.with("evict_threshold", d(1.5)).map())},
      {maintain(kMaintain.with("evict_threshold", "cb7ff8000000000001").map()),
       maintain(kMaintain.with("evict_threshold", "cb7ff8000000000001").map())},  // NaN payload kept
      {maintain(kMaintain.with("evict_threshold", d(-std::numeric_limits<double>::infinity())).map()),
       maintain(kMaintain.with("evict_threshold", d(-std::numeric_limits<double>::infinity())).map())},
      {maintain(kMaintain.with("delete", "c3").with("half_life_ms", "00").map()),
       maintain(kMaintain.with("delete", "c3").with("half_life_ms", "00").map())},
      {maintain(kMaintain.with("now_ms", "cf0000000000000007").map()), maintain(kMaintain.with("now_ms", "07").map())},
      // Telemetry: absent streams are the empty list, in a map of four entries.
      {telemetry(kTelemetry.without("streams").map()), telemetry(kTelemetry.with("streams", "90").map())},
      {telemetry(kTelemetry.without("streams").map()),
       method_body("TelemetryDerive", hx("84 a7 66726f6d5f6d73 0a a5 746f5f6d73 14 a7 73747265616d73 90"
                                         " ae 706f6c6963795f6d73677061636b c4 01 80"))},
      {telemetry(kTelemetry.reversed().map()), telemetry(kTelemetry.map())},
      // A range backwards is carried as it came.
      {telemetry(kTelemetry.with("from_ms", "cd0100").with("to_ms", "00").map()),
       telemetry(kTelemetry.with("from_ms", "cd0100").with("to_ms", "00").map())},
      // Index 3 is the policy; a policy sent as a str is written as bin.
      {telemetry(kTelemetry.with("policy_msgpack", s("p")).keyed("policy_msgpack", "03")),
       telemetry(kTelemetry.with("policy_msgpack", "c40170").map())},
      {telemetry(kTelemetry.with("policy_msgpack", "a0").map()), telemetry(kTelemetry.with("policy_msgpack", "c400").map())},
  };
  ov::test::check(kMethod, cases);
}

TEST(ClusterMaintenanceParams, Refusals) {
  // Maintain's five fields in declaration order, also their index order from ids at 0 to delete at
  // 4.
  const std::string maintain_names = "one of `ids`, `now_ms`, `half_life_ms`, `evict_threshold`, `delete`";
  // With delete and now_ms both missing, now_ms is reported, because missing fields are checked in
  // declaration order. ids must be a sequence of strings, delete a boolean, the two times u64, and
  // the threshold a number rather than a numeric string. Names are case-sensitive as str or bin,
  // and an invalid UTF-8 bin name is shown with the replacement character. The telemetry duplicate
  // and index cases append an entry and swap in a five-entry header.
  const Case cases[] = {
      {maintain("80"), err("missing field `ids`")},
      {maintain(kMaintain.without("delete").map()), err("missing field `delete`")},
      {maintain(kMaintain.without("delete").without("now_ms").map()), err("missing field `now_ms`")},
      {maintain(kMaintain.with("ids", s("a")).map()), err("invalid type: string \"a\", expected a sequence")},
      {maintain(kMaintain.with("ids", a({"01"})).map()), err("invalid type: integer `1`, expected a string")},
      {maintain(kMaintain.with("ids", "c0").map()), err("invalid type: unit value, expected a sequence")},
      {maintain(kMaintain.with("delete", "00").map()), err("invalid type: integer `0`, expected a boolean")},
      {maintain(kMaintain.with("delete", "c0").map()), err("invalid type: unit value, expected a boolean")},
      {maintain(kMaintain.with("now_ms", "ff").map()), err("invalid value: integer `-1`, expected u64")},
      {maintain(kMaintain.with("half_life_ms", d(1.0)).map()), err("invalid type: floating point `1.0`, expected u64")},
      {maintain(kMaintain.with("evict_threshold", s("0.5")).map()), err("invalid type: string \"0.5\", expected f64")},
      {maintain(kMaintain.with("evict_threshold", "c0").map()), err("invalid type: unit value, expected f64")},
      // Names match case-sensitively; a bin name is shown with invalid bytes replaced.
      {maintain(kMaintain.keyed("delete", s("Delete"))), err("unknown field `Delete`, expected " + maintain_names)},
      {maintain(kMaintain.keyed("delete", b("Delete"))), err("unknown field `Delete`, expected " + maintain_names)},
      {maintain(m({b("ids\xff"), "90"})), err("unknown field `ids\xef\xbf\xbd`, expected " + maintain_names)},
      {maintain(m({"05", "c2"})), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {maintain(m({"cf0000000000000005", "c2"})), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {maintain(m({"ce00000000", "90"})), err("invalid type: integer `0`, expected field identifier")},
      {maintain(m({s("ids"), "90", "00", "90"})), err("duplicate field `ids`")},
      {maintain(kMaintain.seq()), err("invalid type: sequence, expected struct variant Method::Maintain")},
      {telemetry(kTelemetry.without("to_ms").map()), err("missing field `to_ms`")},
      {telemetry(kTelemetry.without("policy_msgpack").map()), err("missing field `policy_msgpack`")},
      {telemetry(kTelemetry.map().replace(0, 2, "85") + s("streams") + "90"), err("duplicate field `streams`")},
      {telemetry(kTelemetry.with("streams", "c0").map()), err("invalid type: unit value, expected a sequence")},
      {telemetry(kTelemetry.map().replace(0, 2, "85") + "04" + "c0"),
       err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {telemetry(kTelemetry.with("policy_msgpack", "c0").map()), err("invalid type: unit value, expected byte array")},
      {telemetry(kTelemetry.with("window", "01").map()),
       err("unknown field `window`, expected one of `from_ms`, `to_ms`, `streams`, `policy_msgpack`")},
      {telemetry(kTelemetry.seq()), err("invalid type: sequence, expected struct variant Method::TelemetryDerive")},
  };
  ov::test::check(kMethod, cases);
}

// ---- records other domains carry

namespace cap = ov::protocol::capacity;

// The worked throttle step: narrowed for an exceeded error budget, 8 to 4.
const std::string kStepBytes = hx(
    "89 a5 61 74 5f 6d 73 05 a6 61 63 74 69 6f 6e a8 6e 61 72 72 6f 77 65 64"
    " a6 72 65 61 73 6f 6e b5 65 72 72 6f 72 5f 62 75 64 67 65 74 5f 65 78 63 65 65 64 65 64"
    " a4 66 72 6f 6d 08 a2 74 6f 04 a8 72 65 71 75 65 73 74 73 cc c8 a6 65 72 72 6f 72 73 1e"
    " a9 65 72 72 6f 72 5f 70 70 6d ce 00 02 49 f0 ad 77 69 6e 64 6f 77 5f 65 6e 64 5f 6d 73 05");
// The throttle record of kStepBytes, field by field in the order it is written; the map and
// sequence cases below both reduce to those bytes.
const Entries kStep{{{"at_ms", "05"}, {"action", s("narrowed")}, {"reason", s("error_budget_exceeded")},
                     {"from", "08"}, {"to", "04"}, {"requests", "ccc8"}, {"errors", "1e"},
                     {"error_ppm", "ce000249f0"}, {"window_end_ms", "05"}}};

TEST(ClusterCarriedRecords, ThrottleStepAsWorked) {
  // action and reason are unit enums written as bare names. By index, action runs narrowed 0,
  // recovered 1, held 2, and reason has seven variants, with cooling_down at 4 and
  // at_declared_ceiling at 6. An index key counts in the 8- or 64-bit form but not the 16-bit one.
  // The sequence form needs exactly nine elements: eight is refused by count, and ten is refused
  // after nine are read.
  const Case cases[] = {
      {kStep.map(), kStepBytes},
      {kStep.seq(), kStepBytes},
      {kStep.with("reason", s("at_floor")).map(),
       kStep.with("reason", hx("a8 61 74 5f 66 6c 6f 6f 72")).map()},
      {kStep.with("reason", m({"06", "c0"})).map(),
       kStep.with("reason", hx("b3 61745f6465636c617265645f6365696c696e67")).map()},
      {kStep.with("action", m({b("held"), "c0"})).map(), kStep.with("action", hx("a4 68 65 6c 64")).map()},
      {kStep.with("action", m({s("recovered"), "c0"})).map(), kStep.with("action", s("recovered")).map()},
      // A unit payload may also be the empty map (kept: the enumeration rule of every unit variant).
      {kStep.with("action", m({s("recovered"), "80"})).map(), kStep.with("action", s("recovered")).map()},
      {"98" + kStep.values(8), err("invalid length 8, expected struct ThrottleActionRecord with 9 elements")},
      {kStep.seq_plus("05", 1), err("invalid length 10, expected 9 elements in sequence")},
      // A variant index key in the 8- or 64-bit form names the variant; the 16-bit form is no identifier.
      {kStep.with("action", m({"cc01", "c0"})).map(), kStep.with("action", s("recovered")).map()},
      {kStep.with("reason", m({"cf0000000000000004", "c0"})).map(), kStep.with("reason", s("cooling_down")).map()},
      {kStep.with("action", m({"cd0002", "c0"})).map(), err("invalid type: integer `2`, expected variant identifier")},
      {kStep.with("action", m({s("held"), "c0", s("narrowed"), "c0"})).map(),
       err("invalid value: map, expected map with a single key")},
      {kStep.with("reason", m({s("at_ceiling"), "c0"})).map(),
       err("unknown variant `at_ceiling`, expected one of `error_budget_exceeded`, `healthy_window`, "
           "`insufficient_samples`, `within_budget`, `cooling_down`, `at_floor`, `at_declared_ceiling`")},
      {kStep.with("action", "00").map(), err("invalid type: integer `0`, expected string or map")},
      {kStep.with("action", b("held")).map(), err("invalid type: byte array, expected string or map")},
      {kStep.with("action", m({"03", "c0"})).map(), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {kStep.with("reason", m({"07", "c0"})).map(), err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {kStep.with("action", m({s("held"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {kStep.with("action", "80").map(), err("invalid value: map, expected map with a single key")},
      {kStep.with("action", s("Held")).map(), err("unknown variant `Held`, expected one of `narrowed`, `recovered`, `held`")},
  };
  // The record is read on its own rather than inside a request body, so its expected bytes carry
  // no method tag.
  ov::test::check(cap::t_throttle_action_record, cases);
}

// A training run whose resources are the worked observation, given as a sequence.
const std::string kDigestA = s(std::string(64, 'a'));
// Every field but resources stays fixed, so each case's written bytes can differ from the
// canonical run only in that entry.
Entries run(const std::string& resources) {
  return Entries{{{"capability_id", s("c")}, {"work_item_id", s("w")}, {"base_version_id", s("v")},
                  {"input_capture_ids", "90"}, {"method", m({s("method"), s("sft")})},
                  {"adapter", m({s("adapter"), s("lora"), s("rank"), "08"})},
                  {"trainer_image_digest", kDigestA}, {"hyperparameters_digest", kDigestA},
                  {"resources", resources}, {"status", m({s("status"), s("failed")})}, {"log", "c0"}}};
}

TEST(ClusterCarriedRecords, ResourceObservationInsideATrainingRun) {
  // The canonical observation, with wall_ms, gpu_seconds and peak_memory_bytes in the order the
  // record writes them; every accepted spelling below must reduce to it.
  const std::string observation = hx(
      "83 a7 77 61 6c 6c 5f 6d 73 cd 05 dc ab 67 70 75 5f 73 65 63 6f 6e 64 73 00"
      " b1 70 65 61 6b 5f 6d 65 6d 6f 72 79 5f 62 79 74 65 73 ce 00 10 00 00");
  // Expected bytes of the whole run; the check after it shows that the nested observation is
  // written unchanged right after its key.
  const std::string written = run(observation).map();
  // The "resources" entry as it stands inside the run.
  EXPECT_NE(written.find(hx("a9 72 65 73 6f 75 72 63 65 73") + observation), std::string::npos);
  // The observation is read as a three-element sequence, or as a map keyed by name or index in any
  // order, with wider and signed integer forms narrowed. gpu_seconds is u64, so a float 1.0 is
  // refused although it is whole; a two-element list is refused by count, and a four-element one
  // after three are read.
  const Case cases[] = {
      {run(a({"cd05dc", "00", "ce00100000"})).map(), written},
      {run(m({s("peak_memory_bytes"), "cf0000000000100000", s("gpu_seconds"), "d000", s("wall_ms"), "cd05dc"})).map(),
       written},
      {run(m({"02", "ce00100000", "00", "cd05dc", "01", "00"})).map(), written},
      {run(a({"cd05dc", "00"})).map(), err("invalid length 2, expected struct ResourceObservation with 3 elements")},
      {run(a({"cd05dc", "00", "ce00100000", "00"})).map(), err("invalid length 4, expected 3 elements in sequence")},
      {run(m({"03", "00"})).map(), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {run(m({s("wall_ms"), "00", s("gpu_seconds"), d(1.0), s("peak_memory_bytes"), "00"})).map(),
       err("invalid type: floating point `1.0`, expected u64")},
  };
  // Run through the training-run type, so the observation is reached only as a nested field and
  // its errors come back through the run's reader.
  ov::test::check(ov::protocol::evolution::t_training_run, cases);
}

}  // namespace
