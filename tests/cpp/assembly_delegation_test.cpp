// The delegation request of KgDelegate and the records a delegated run leaves
// behind (run events, receipt nodes, observation references, outcome artifacts
// and the outcome fidelity names): each case is read from hand-written
// MessagePack and written back in the one canonical form.
#include <gtest/gtest.h>

#include <string>

#include "protocol/assembly/assembly.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/evolution/evolution.hpp"
#include "protocol/ingest/write_back.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
namespace as = ov::protocol::assembly;
namespace ev = ov::protocol::evolution;
using ov::codec::K;
using ov::codec::Type;

// The params record for KgDelegate, with a single field named `request`: the cases below report
// `expected request` for a stray key and `0 <= i < 1` for its index.
const Type t_params{.k = K::Record, .rec = &as::kKgDelegate};

// A context in which every field is filled, `placement_epoch` is nil and both timestamps are small
// positive integers. It is embedded whole in kReq, so any change here changes kReqMap and every
// case that expects it.
const Entries kContext{{{"schema_version", s("2")}, {"request_id", s("req")}, {"subject_id", s("sub")},
                        {"tenant_id", s("t1")}, {"agent_id", s("ag")}, {"scopes", a({s("read")})},
                        {"audience", s("aud")}, {"authentication_method", s("oidc")}, {"policy_version", s("pv")},
                        {"graph", s("g")}, {"placement_epoch", "c0"}, {"trace_id", s("tr")},
                        {"issued_at_ms", "01"}, {"expires_at_ms", "02"}}};

// The agent body of the delegation target. Its nine keys are exactly the ones DelegationTarget
// Refusals requires, so adding or dropping one here breaks those cases.
const Entries kEntry{{{"tenant_id", s("t1")}, {"agent_id", s("planner")}, {"entry_revision", "03"},
                      {"definition_digest", s("dd")}, {"source_revision", s("r7")},
                      {"source_revision_digest", s("rd")}, {"actor_scope", s("scope")}, {"purpose_id", s("p")},
                      {"policy_digest", s("pd")}}};
// The graph body differs from the agent entry: it has `graph_id` in place of `agent_id` and the
// source revision fields, and it adds `composed_work_ceiling`.
const Entries kGraph{{{"tenant_id", s("t1")}, {"graph_id", s("flow")}, {"entry_revision", "04"},
                      {"definition_digest", s("gd")}, {"actor_scope", s("scope")}, {"purpose_id", s("p")},
                      {"policy_digest", s("pd")}, {"composed_work_ceiling", "0a"}}};
// The canonical target is a four-entry map: the `target` tag first, then the body under the key
// that belongs to the variant (`entry` for agent). AgentAndGraph expects this exact byte order
// back.
const std::string kAgentTarget = m({s("target"), s("agent"), s("entry"), kEntry.map()});
// The graph variant keys its body as `graph`. A graph tag followed by an `entry` key is refused as
// missing `graph`.
const std::string kGraphTarget = m({s("target"), s("graph"), s("graph"), kGraph.map()});

// A request with every optional value absent (nil), in declaration order.
const Entries kReq{{{"schema_version", s("2")}, {"context", kContext.map()}, {"delegation_id", s("dl")},
                    {"run_id", s("run")}, {"trace_id", s("tr")}, {"target", kAgentTarget}, {"input_ref", s("in")},
                    {"command_digest", s("cd")}, {"capability_digest", s("cap")}, {"catalog_digest", s("cat")},
                    {"policy_digest", s("pol")}, {"model_digest", "c0"}, {"idempotency_key", s("k")},
                    {"kind", s("plan")}, {"actor_scope", s("scope")}, {"purpose", s("p")}, {"work_item_id", "c0"},
                    {"priority", "05"}, {"max_attempts", "03"}, {"deadline_unix", "c0"},
                    {"max_tenant_in_flight", "08"}}};
// The canonical encoding of the request, which most request cases expect as output. Its first 40
// hex digits are pinned in MapOnlyWithOneRequest.
const std::string kReqMap = kReq.map();
// The expected-names list that goes into every unknown-field message for the request. Deriving it
// from kReq keeps those messages in step when a field is added.
const std::string kReqNames = kReq.names();

// Wraps a request into the params record through the shared helper. The helper's output is the
// canonical params form that every accepted input must reproduce.
std::string params(const std::string& request) { return ov::test::request_params(request); }

// ---- the params record

TEST(AssemblyDelegateParams, MapOnlyWithOneRequest) {
  // `out` is both an input and the expected output for every accepted params form, so the wrapping
  // helper and the codec must agree byte for byte.
  const std::string out = params(kReqMap);
  // 21 entries, the first being the schema version "2"
  EXPECT_EQ(kReqMap.substr(0, 40), "de0015ae736368656d615f76657273696f6ea132");
  // Params takes only the map form: key index 0 and a bin key are accepted, and the inner request
  // may arrive in its sequence form. A top-level sequence is refused even though the request
  // inside would be valid.
  check(t_params, {
      {out, out},
      {m({"00", kReq.seq()}), out},
      {m({b("request"), kReqMap}), out},
      {a({kReqMap}), err("invalid type: sequence, expected struct variant Method::KgDelegate")},
      {s("x"), err("invalid type: string \"x\", expected struct variant Method::KgDelegate")},
      {"80", err("missing field `request`")},
      {m({s("request"), kReqMap, s("extra"), "c0"}), err("unknown field `extra`, expected `request`")},
      {m({s("request"), kReqMap, s("request"), kReqMap}), err("duplicate field `request`")},
      {m({"01", kReqMap}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({"d000", kReqMap}), err("invalid type: integer `0`, expected field identifier")},
      // the request's failure is the params' failure
      {params(kReq.without("run_id").map()), err("missing field `run_id`")},
  });
}

// ---- the request

TEST(AssemblyDelegateRequest, CanonicalForm) {
  // Every optional field is given a value here, so `full` checks that present optional values are
  // carried as given. The deadline is already an eight-byte float, which is its canonical width.
  const std::string full = kReq.with("model_digest", s("md"))
                               .with("work_item_id", s("wi"))
                               .with("deadline_unix", "cb41d954fc40000000")
                               .map();
  // The three optional keys are dropped outright rather than set to nil. The case below shows the
  // request writes them back as nil, so the output equals kReqMap.
  const std::string none = kReq.without("model_digest").without("work_item_id").without("deadline_unix").map();
  // Integers are rewritten in their smallest form: priority -1 shrinks from nine bytes to `ff`,
  // and max_attempts 300 (0x12c) goes from `cf` to `cd012c` because it fits in sixteen bits. The
  // boundary values, i64 min, u64 max, i64 max and zero, come back unchanged because they are
  // already minimal. An integer deadline of 5 comes back as the eight-byte float 5.0.
  check(as::t_kg_delegate_request, {
      {kReqMap, kReqMap},
      {full, full},
      // keys in any order, by index, as bin; the absent optional values written as nil
      {kReq.reversed().map(), kReqMap},
      {kReq.by_index(), kReqMap},
      {none, kReqMap},
      {kReq.with("delegation_id", b("dl")).map(), kReqMap},
      // the sequence form, nil for the optional values
      {kReq.seq(), kReqMap},
      // digests and identifiers are carried exactly: empty, upper-case, blanks
      {kReq.with("command_digest", s("")).with("policy_digest", s("AB CD")).map(),
       kReq.with("command_digest", s("")).with("policy_digest", s("AB CD")).map()},
      // the scheduling bounds at their full width and in their smallest form
      {kReq.with("priority", "d3ffffffffffffffff").with("max_attempts", "cf000000000000012c").map(),
       kReq.with("priority", "ff").with("max_attempts", "cd012c").map()},
      {kReq.with("priority", "d38000000000000000").with("max_tenant_in_flight", "cfffffffffffffffff").map(),
       kReq.with("priority", "d38000000000000000").with("max_tenant_in_flight", "cfffffffffffffffff").map()},
      {kReq.with("priority", "cf7fffffffffffffff").with("max_attempts", "00").map(),
       kReq.with("priority", "cf7fffffffffffffff").with("max_attempts", "00").map()},
      // an integer deadline becomes a float; a float of single width is widened
      {kReq.with("deadline_unix", "05").map(), kReq.with("deadline_unix", "cb4014000000000000").map()},
      {kReq.with("deadline_unix", "ca3fc00000").map(), kReq.with("deadline_unix", "cb3ff8000000000000").map()},
      {kReq.with("deadline_unix", "cbfff0000000000000").map(), kReq.with("deadline_unix", "cbfff0000000000000").map()},
      // no range or finiteness check: the largest u64 rounds to 2^64, a NaN is carried
      {kReq.with("deadline_unix", "cfffffffffffffffff").map(), kReq.with("deadline_unix", "cb43f0000000000000").map()},
      {kReq.with("deadline_unix", "cb7ff8000000000000").map(), kReq.with("deadline_unix", "cb7ff8000000000000").map()},
  });
}

// Covers every accepted spelling of the schema version, along with the refusals that tell a
// version tag apart from a bare integer or byte array.
TEST(AssemblyDelegateRequest, SchemaVersion) {
  // Saves the encoded first entry of kReq so the final assertion can pin it after the cases have
  // run.
  const std::string v = kReq.items[0].second;
  // Only `schema_version` is replaced, and the other twenty fields stay valid, so each error below
  // can come only from the version value.
  auto with_version = [](const std::string& x) { return kReq.with("schema_version", x).map(); };
  // The version is a one-variant enum written as a string. A single-key map naming the variant is
  // also accepted, with a nil or empty-map value, a key of index 0 or a bin key. Integers, bin
  // values, a true value, an empty map and a two-key map are refused, each with its own message.
  check(as::t_kg_delegate_request, {
      {with_version(m({s("2"), "c0"})), kReqMap},
      {with_version(m({s("2"), "80"})), kReqMap},
      {with_version(m({"00", "c0"})), kReqMap},
      {with_version(m({b("2"), "c0"})), kReqMap},
      {with_version(s("1")), err("unknown variant `1`, expected `2`")},
      {with_version("00"), err("invalid type: integer `0`, expected string or map")},
      {with_version("02"), err("invalid type: integer `2`, expected string or map")},
      {with_version(b("2")), err("invalid type: byte array, expected string or map")},
      {with_version(m({"02", "c0"})), err("invalid value: integer `2`, expected variant index 0 <= i < 1")},
      {with_version(m({s("2"), "c3"})), err("invalid type: boolean `true`, expected unit")},
      {with_version("80"), err("invalid value: map, expected map with a single key")},
      {with_version(m({s("2"), "c0", s("2"), "c0"})), err("invalid value: map, expected map with a single key")},
  });
  // Each accepted case above expects kReqMap, so the canonical version must be the one-character
  // string "2", encoded `a132`.
  EXPECT_EQ(v, "a132");
}

// Each refusal names the first fault found, so the order of fields and checks decides which
// message is reported.
TEST(AssemblyDelegateRequest, Refusals) {
  // When several fields are missing, the first one in declaration order is named: dropping
  // `context` and `priority` reports `context`. A key that is not valid UTF-8 is echoed with
  // U+FFFD, which is `\xef\xbf\xbd` in UTF-8. For the sequence form, 11 values report length 12
  // because optional `model_digest` at index 11 is defaulted. The cases with 16 and 19 values
  // report exactly the count they give.
  check(as::t_kg_delegate_request, {
      {s("x"), err("invalid type: string \"x\", expected struct KgDelegateRequest")},
      // the first absent required field in declaration order
      {kReq.without("context").without("priority").map(), err("missing field `context`")},
      {kReq.without("schema_version").without("context").map(), err("missing field `schema_version`")},
      {kReq.without("target").map(), err("missing field `target`")},
      {kReq.without("max_tenant_in_flight").map(), err("missing field `max_tenant_in_flight`")},
      {kReq.with("deadline", "c0").map(), err("unknown field `deadline`, expected " + kReqNames)},
      {kReq.with("\xff", "c0").map(), err("unknown field `\xef\xbf\xbd`, expected " + kReqNames)},
      {m({"15", "c0"}), err("invalid value: integer `21`, expected field index 0 <= i < 21")},
      {m({s("kind"), s("a"), s("kind"), s("b")}), err("duplicate field `kind`")},
      {kReq.with("priority", "cf8000000000000000").map(),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {kReq.with("priority", "cb3ff8000000000000").map(), err("invalid type: floating point `1.5`, expected i64")},
      {kReq.with("max_attempts", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kReq.with("max_tenant_in_flight", "cb4000000000000000").map(),
       err("invalid type: floating point `2.0`, expected u64")},
      {kReq.with("deadline_unix", s("soon")).map(), err("invalid type: string \"soon\", expected f64")},
      {kReq.with("kind", "c0").map(), err("invalid type: unit value, expected a string")},
      {kReq.with("command_digest", "c401ff").map(), err("invalid value: byte array, expected a string")},
      {kReq.with("context", s("c")).map(), err("invalid type: string \"c\", expected struct RequestContext")},
      // sequences: short, short by one before model_digest (reported at idempotency_key), long
      {"dc0014" + kReq.values(20), err("invalid length 20, expected struct KgDelegateRequest with 21 elements")},
      {"9b" + kReq.values(11), err("invalid length 12, expected struct KgDelegateRequest with 21 elements")},
      {"dc0010" + kReq.values(16), err("invalid length 16, expected struct KgDelegateRequest with 21 elements")},
      {"dc0013" + kReq.values(19), err("invalid length 19, expected struct KgDelegateRequest with 21 elements")},
      {"dc0016" + kReq.values(21) + "c0", err("invalid length 22, expected 21 elements in sequence")},
  });
}

// ---- the target

TEST(AssemblyDelegationTarget, AgentAndGraph) {
  // The whole request with the graph target in place of the agent one, used to check that the
  // graph body also survives inside the request.
  const std::string graph_req = kReq.with("target", kGraphTarget).map();
  // The target is internally tagged. The tag may come after the body, be given as bin or be given
  // as a variant index (1 is graph). Unknown keys beside the body, including an integer key, are
  // skipped. In the sequence form the body may itself be a map or a sequence.
  check(as::t_delegation_target, {
      {kAgentTarget, kAgentTarget},
      {kGraphTarget, kGraphTarget},
      // the tag after the body, as bin, or by index
      {m({s("entry"), kEntry.map(), s("target"), s("agent")}), kAgentTarget},
      {m({s("target"), b("graph"), s("graph"), kGraph.map()}), kGraphTarget},
      {m({s("target"), "01", s("graph"), kGraph.map()}), kGraphTarget},
      // the body field by its index; other keys beside it are skipped
      {m({s("target"), s("agent"), "00", kEntry.map()}), kAgentTarget},
      {m({s("target"), s("agent"), s("note"), s("x"), s("entry"), kEntry.map(), "07", "c0"}), kAgentTarget},
      // the sequence form: the tag, then the body
      {a({s("agent"), kEntry.map()}), kAgentTarget},
      {a({s("graph"), kGraph.seq()}), kGraphTarget},
      {a({s("agent"), kEntry.seq()}), kAgentTarget},
  });
  // The graph target must come back unchanged when nested in the full request, not only when
  // decoded alone.
  check(as::t_kg_delegate_request, {{graph_req, graph_req}});
}

// The tag is required and matched exactly, and each variant needs its own body key.
TEST(AssemblyDelegationTarget, Refusals) {
  // An empty map or an empty array both report the missing tag. A bin `Agent` is refused, so
  // matching is case-sensitive even for bin. A variant index of 2 is out of range for the two
  // variants. A sequence needs exactly the tag and one body, and a bare string is not accepted as
  // a target.
  check(as::t_delegation_target, {
      {m({s("entry"), kEntry.map()}), err("missing field `target`")},
      {"90", err("missing field `target`")},
      {m({s("target"), s("agent"), s("target"), s("agent")}), err("duplicate field `target`")},
      {m({s("target"), s("robot")}), err("unknown variant `robot`, expected `agent` or `graph`")},
      {m({s("target"), b("Agent")}), err("unknown variant `Agent`, expected `agent` or `graph`")},
      {m({s("target"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("target"), s("graph"), s("entry"), kEntry.map()}), err("missing field `graph`")},
      {m({s("target"), s("agent"), s("entry"), kEntry.map(), s("entry"), kEntry.map()}),
       err("duplicate field `entry`")},
      {a({s("agent")}), err("invalid length 0, expected struct variant DelegationTarget::Agent with 1 element")},
      {a({s("graph")}), err("invalid length 0, expected struct variant DelegationTarget::Graph with 1 element")},
      {a({s("agent"), kEntry.map(), "c0"}), err("invalid length 2, expected 1 element in sequence")},
      {s("agent"), err("invalid type: string \"agent\", expected internally tagged enum DelegationTarget")},
      // the entry reference refuses keys outside its nine
      {m({s("target"), s("agent"), s("entry"), kEntry.with("graph_id", s("g")).map()}),
       err("unknown field `graph_id`, expected " + kEntry.names())},
      {m({s("target"), s("agent"), s("entry"), kEntry.without("policy_digest").map()}),
       err("missing field `policy_digest`")},
  });
}

// ---- run events

const Entries kEvent{{{"schema_version", "01"}, {"delegation_id", s("d")}, {"delegator_id", s("p")},
                      {"selected_agent_id", s("a")}, {"executor_lease_actor", s("x")}, {"outcome", s("o")},
                      {"work_item_id", s("i")}, {"run_id", s("r")}, {"fence_token", "03"}, {"outbox_id", s("ob")},
                      {"result_ref", s("rr")}, {"capability_digest", s("c")}, {"catalog_digest", s("g")},
                      {"policy_digest", s("pd")}, {"model_digest", s("md")}, {"event_sequence", "04"},
                      {"completeness", s("degraded")}, {"missing_refs", a({s("m")})}, {"kind", s("k")},
                      {"tool_call_ref", s("tc")}, {"outcome_ref", s("or")}, {"payload_digest", s("pg")},
                      {"timestamp_ms", "05"}, {"cursor_token", s("ct")}, {"carrier_digest", s("cd")}}};
// The three optional references are dropped and `missing_refs` is set to the empty array, which is
// the value it defaults to when absent.
const Entries kBareEvent =
    kEvent.without("result_ref").without("tool_call_ref").without("outcome_ref").with("missing_refs", "90");

// Unlike the delegation request, a run event omits absent references from its output instead of
// writing nil: the bare form has 22 entries against 25.
TEST(AssemblyRunEvent, OptionalReferencesAndDefaults) {
  // The full event with all 25 fields present.
  const std::string full = kEvent.map();
  // The bare event: the references are left out and `missing_refs` is an empty array, still
  // written because it is not optional.
  const std::string bare = kBareEvent.map();
  // `de0019` is a map16 header for 0x19 = 25 entries, so every field is written.
  EXPECT_EQ(full.substr(0, 6), "de0019");
  // `de0016` is a map16 header for 0x16 = 22 entries, so the three absent references are not
  // written at all.
  EXPECT_EQ(bare.substr(0, 6), "de0016");
  // A short sequence reports the first required field it lacks. With 10 values, `result_ref` at
  // index 10 is defaulted and index 11 is required, which gives length 11. With 17 values,
  // `missing_refs` is defaulted and `kind` at index 18 gives 18. With 19 values, both references
  // at 19 and 20 are defaulted, so the count is 21. The last accepted case rebuilds the full
  // 25-element sequence from kBareEvent's values, putting nil at the three reference positions,
  // and expects the bare map back.
  check(as::t_run_event, {
      {full, full},
      {kEvent.seq(), full},
      {kEvent.reversed().map(), full},
      {kEvent.by_index(), full},
      // the three references and missing_refs left out: 22 entries, missing_refs an empty array
      {kBareEvent.without("missing_refs").map(), bare},
      {kEvent.with("result_ref", "c0").with("tool_call_ref", "c0").with("outcome_ref", "c0")
           .with("missing_refs", "90").map(), bare},
      {kEvent.without("result_ref").map(), kEvent.without("result_ref").map()},
      // sequences that end right before a defaulted field take its default up to the next required one
      {"dc0018" + kEvent.values(24), err("invalid length 24, expected struct RunEvent with 25 elements")},
      {"9a" + kEvent.values(10), err("invalid length 11, expected struct RunEvent with 25 elements")},
      {"dc0011" + kEvent.values(17), err("invalid length 18, expected struct RunEvent with 25 elements")},
      {"dc0013" + kEvent.values(19), err("invalid length 21, expected struct RunEvent with 25 elements")},
      {"dc001a" + kEvent.values(25) + "c0", err("invalid length 26, expected 25 elements in sequence")},
      // nil in the sequence form for the references
      {"dc0019" + kBareEvent.values(10) + "c0" + kBareEvent.values(18).substr(kBareEvent.values(10).size()) +
           "c0c0" + kBareEvent.values(22).substr(kBareEvent.values(18).size()),
       bare},
  });
}

// Covers the width and sign limits of each integer field, the completeness enum, and the key
// checks for a run event.
TEST(AssemblyRunEvent, Values) {
  // `schema_version` is a u16, so 0xffff is accepted and 65536 is refused. Completeness is an enum
  // of three variants. Index 1 is `degraded`, so that map form decodes to kEvent's own value. A
  // bin key with an empty-map value is also accepted as that unit variant. Lowercase names are
  // required, and an index of 3 is out of range.
  check(as::t_run_event, {
      {kEvent.with("schema_version", "cdffff").map(), kEvent.with("schema_version", "cdffff").map()},
      {kEvent.with("schema_version", "00").map(), kEvent.with("schema_version", "00").map()},
      {kEvent.with("schema_version", "ce00010000").map(), err("invalid value: integer `65536`, expected u16")},
      {kEvent.with("schema_version", "ff").map(), err("invalid value: integer `-1`, expected u16")},
      {kEvent.with("schema_version", "cb4000000000000000").map(),
       err("invalid type: floating point `2.0`, expected u16")},
      {kEvent.with("fence_token", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kEvent.with("missing_refs", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {kEvent.with("completeness", s("reconciling")).map(), kEvent.with("completeness", s("reconciling")).map()},
      {kEvent.with("completeness", m({s("degraded"), "c0"})).map(), kEvent.map()},
      {kEvent.with("completeness", m({"01", "c0"})).map(), kEvent.map()},
      {kEvent.with("completeness", m({b("degraded"), "80"})).map(), kEvent.map()},
      {kEvent.with("completeness", s("partial")).map(),
       err("unknown variant `partial`, expected one of `complete`, `degraded`, `reconciling`")},
      {kEvent.with("completeness", s("Complete")).map(),
       err("unknown variant `Complete`, expected one of `complete`, `degraded`, `reconciling`")},
      {kEvent.with("completeness", m({"03", "c0"})).map(),
       err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {kEvent.with("completeness", "02").map(), err("invalid type: integer `2`, expected string or map")},
      {kEvent.without("delegation_id").without("carrier_digest").map(), err("missing field `delegation_id`")},
      {kEvent.without("schema_version").map(), err("missing field `schema_version`")},
      {kEvent.with("trace_ref", s("t")).map(), err("unknown field `trace_ref`, expected " + kEvent.names())},
      {m({s("kind"), s("a"), s("kind"), s("b")}), err("duplicate field `kind`")},
      {m({"19", "c0"}), err("invalid value: integer `25`, expected field index 0 <= i < 25")},
      {s("e"), err("invalid type: string \"e\", expected struct RunEvent")},
  });
}

// ---- receipt nodes

const Entries kNode{{{"node_id", s("n")}, {"kind", s("tool_call")}, {"delegation_id", s("d")},
                     {"work_item_id", s("i")}, {"run_id", s("r")}, {"fence_token", "00"}, {"result_ref", s("rr")},
                     {"outbox_id", s("ob")}, {"payload_ref", s("pr")}, {"payload_digest", s("pg")},
                     {"properties_msgpack", b("\x80")}}};
// Receipt nodes have a single optional field, `result_ref`, so this is the smallest node.
const Entries kBareNode = kNode.without("result_ref");

// As with run events, an absent or nil `result_ref` is left out of the output instead of being
// written as nil.
TEST(AssemblyReceiptNode, Forms) {
  // The node with all 11 fields present.
  const std::string full = kNode.map();
  // The node with `result_ref` left out, written with 10 entries.
  const std::string bare = kBareNode.map();
  // `8b` is a fixmap header for 11 entries.
  EXPECT_EQ(full.substr(0, 2), "8b");
  // `8a` is a fixmap header for 10 entries, so the missing reference is not written.
  EXPECT_EQ(bare.substr(0, 2), "8a");
  // A list whose elements are receipt nodes, checked at the end of this test.
  const Type t_nodes{K::List, &as::t_receipt_node};
  // The sequence case puts nil at index 6 for `result_ref` between the first six values and the
  // last four, giving 11 elements under `9b`, and expects the bare map. A zero fence token in
  // eight-byte form shrinks back to `00`, the same as in kNode. Properties given as the byte list
  // 1, 2, 128 become the three-byte bin `c403010280`. Kind index 2 is `outcome_evaluation`, the
  // third name in the refusal list.
  check(as::t_receipt_node, {
      {full, full},
      {bare, bare},
      {kNode.with("result_ref", "c0").map(), bare},
      {kNode.seq(), full},
      {kNode.by_index(), full},
      {"9b" + kNode.values(6) + "c0" + kNode.values(11).substr(kNode.values(7).size()), bare},
      {kNode.with("fence_token", "cfffffffffffffffff").map(), kNode.with("fence_token", "cfffffffffffffffff").map()},
      {kNode.with("fence_token", "cf0000000000000000").map(), full},
      // properties as a list of bytes or a text become bin
      {kNode.with("properties_msgpack", a({"01", "02", "cc80"})).map(),
       kNode.with("properties_msgpack", "c403010280").map()},
      {kNode.with("properties_msgpack", s("ab")).map(), kNode.with("properties_msgpack", b("ab")).map()},
      {kNode.with("kind", m({s("tool_call"), "c0"})).map(), full},
      {kNode.with("kind", m({"01", "c0"})).map(), full},
      {kNode.with("kind", m({"02", "80"})).map(), kNode.with("kind", s("outcome_evaluation")).map()},
      {kNode.with("payload_digest", s("NOT HEX")).map(), kNode.with("payload_digest", s("NOT HEX")).map()},
  });
  // Lists keep their elements in order and in their own canonical forms, bare then full, and a map
  // is refused where a list is expected.
  check(t_nodes, {{"90", "90"}, {a({bare, full}), a({bare, full})}, {"80", err("invalid type: map, expected a sequence")}});
}

// Each refusal names the first fault found in the node.
TEST(AssemblyReceiptNode, Refusals) {
  // Each properties element must fit in a byte, so 256 is refused as u8. For short sequences, 6
  // values report length 7: `result_ref` at index 6 is defaulted and `outbox_id` at 7 is required.
  // With 5 values, length 5 is reported, because `fence_token` at index 5 is required. A node
  // given as nil is refused outright.
  check(as::t_receipt_node, {
      {kNode.with("fence_token", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kNode.with("kind", m({s("tool_call"), "c3"})).map(), err("invalid type: boolean `true`, expected unit")},
      {kNode.with("kind", "01").map(), err("invalid type: integer `1`, expected string or map")},
      {kNode.with("kind", b("tool_call")).map(), err("invalid type: byte array, expected string or map")},
      {kNode.with("kind", m({"03", "c0"})).map(), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {kNode.with("kind", "80").map(), err("invalid value: map, expected map with a single key")},
      {kNode.with("kind", s("Tool_call")).map(),
       err("unknown variant `Tool_call`, expected one of `run_trace`, `tool_call`, `outcome_evaluation`")},
      {kNode.with("properties_msgpack", a({"cd0100"})).map(), err("invalid value: integer `256`, expected u8")},
      {kNode.with("labels", "90").map(), err("unknown field `labels`, expected " + kNode.names())},
      {m({"0b", "c0"}), err("invalid value: integer `11`, expected field index 0 <= i < 11")},
      {kNode.without("node_id").without("kind").map(), err("missing field `node_id`")},
      {kNode.without("properties_msgpack").map(), err("missing field `properties_msgpack`")},
      {"96" + kNode.values(6), err("invalid length 7, expected struct ReceiptNode with 11 elements")},
      {"95" + kNode.values(5), err("invalid length 5, expected struct ReceiptNode with 11 elements")},
      {"9c" + kNode.values(11) + "c0", err("invalid length 12, expected 11 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct ReceiptNode")},
  });
}

// ---- observation references and outcome artifacts

TEST(AssemblyObservationRefs, Forms) {
  // A list of observation references, each a two-field struct.
  const Type t_refs{K::List, &as::t_langfuse_observation_ref};
  // The canonical reference writes `observation_id` before `digest`.
  const std::string ref = m({s("observation_id"), s("ob"), s("digest"), s("dg")});
  // Pins the exact bytes of the canonical reference, so a change in key order or string header
  // shows up here first.
  EXPECT_EQ(ref, "82ae6f62736572766174696f6e5f6964a26f62a6646967657374a26467");
  // Built up by the loop below to exercise a long list.
  std::string many;
  // 3000 elements need an array16 header, which is 0x0bb8 = 3000, written as `dc0bb8` in the case
  // below.
  for (int k = 0; k < 3000; ++k) many += ref;
  // A reference is accepted with its keys reversed, as a two-element sequence or with its keys
  // given by index. An empty id and a digest that is not hex are carried unchanged, so no format
  // check is applied. A list that is nil or a map is refused, as is an element that is not a
  // struct.
  check(t_refs, {
      {"90", "90"},
      {a({ref, ref}), a({ref, ref})},
      {a({m({s("digest"), s("dg"), s("observation_id"), s("ob")})}), a({ref})},
      {a({a({s("ob"), s("dg")})}), a({ref})},
      {a({m({"00", s("ob"), "01", s("dg")})}), a({ref})},
      {a({m({s("observation_id"), s(""), s("digest"), s("not-hex")})}),
       a({m({s("observation_id"), s(""), s("digest"), s("not-hex")})})},
      {"dc0bb8" + many, "dc0bb8" + many},
      {"80", err("invalid type: map, expected a sequence")},
      {"c0", err("invalid type: unit value, expected a sequence")},
      {a({s("x")}), err("invalid type: string \"x\", expected struct LangfuseObservationRef")},
      {a({m({s("observation_id"), s("ob"), s("digest"), s("dg"), s("trace_id"), s("t")})}),
       err("unknown field `trace_id`, expected `observation_id` or `digest`")},
      {a({"80"}), err("missing field `observation_id`")},
      {a({m({s("observation_id"), s("ob")})}), err("missing field `digest`")},
      {a({m({s("digest"), s("a"), s("digest"), s("b")})}), err("duplicate field `digest`")},
      {a({m({"02", s("x")})}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({a({s("ob")})}), err("invalid length 1, expected struct LangfuseObservationRef with 2 elements")},
      {a({a({s("ob"), s("dg"), s("x")})}), err("invalid length 3, expected 2 elements in sequence")},
  });
}

// Outcome artifact references, from the evolution protocol, checked as a list.
TEST(AssemblyOutcomeArtifacts, Forms) {
  // A list of outcome artifact references.
  const Type t_artifacts{K::List, &ev::t_outcome_artifact_ref};
  // A five-field artifact with a zero size.
  const Entries art{{{"artifact_ref", s("ar")}, {"digest", s("dg")}, {"kind", s("report")},
                     {"size_bytes", "00"}, {"classification", s("internal")}}};
  // `85` is a fixmap header for 5 entries.
  EXPECT_EQ(art.map().substr(0, 2), "85");
  // `size_bytes` is a u64 written in its smallest form. A zero in `cd0000` shrinks to `00`, while
  // 0x100000000 = 4294967296 exceeds u32 and so keeps its eight-byte `cf` form. The sequence form
  // is rewritten as a map, and four values are refused because all five fields are required.
  check(t_artifacts, {
      {"90", "90"},
      {a({art.map()}), a({art.map()})},
      {a({art.seq()}), a({art.map()})},
      {a({art.with("size_bytes", "cf0000000100000000").map()}),
       a({art.with("size_bytes", "cf0000000100000000").map()})},
      {a({art.with("size_bytes", "cd0000").map()}), a({art.map()})},
      {a({art.without("classification").map()}), err("missing field `classification`")},
      {a({art.with("owner", s("o")).map()}), err("unknown field `owner`, expected " + art.names())},
      {a({art.with("size_bytes", "ff").map()}), err("invalid value: integer `-1`, expected u64")},
      {a({"94" + art.values(4)}), err("invalid length 4, expected struct OutcomeArtifactRef with 5 elements")},
      {a({m({"05", "c0"})}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {"80", err("invalid type: map, expected a sequence")},
  });
}

// The outcome bundle's keys: its own 24 names, so the run event's singular
// `tool_call_ref` is refused there.
TEST(AssemblyOutcomeBundleKeys, TwentyFourNames) {
  // The exact expected-names text for the outcome bundle, in field order. Adding, removing or
  // reordering a bundle field changes it.
  const std::string names =
      "one of `schema_version`, `delegation_id`, `delegator_id`, `selected_agent_id`, `executor_lease_actor`, "
      "`outcome`, `work_item_id`, `fence_token`, `run_id`, `result_ref`, `result_digest`, `artifacts`, "
      "`trace_ref`, `tool_call_refs`, `outcome_ref`, `capability_digest`, `catalog_digest`, `policy_digest`, "
      "`model_digest`, `event_sequence`, `completeness`, `missing_refs`, `outbox_id`, `langfuse_observation_refs`";
  // Both a string key and a bin key `tool_call_ref` are refused, while the bundle itself uses the
  // plural `tool_call_refs`. Key index 0x17 = 23 reaches the observation list, and 0x18 = 24 is
  // out of range.
  check(ov::protocol::decision::t_commit_outcome_bundle, {
      {m({s("tool_call_ref"), s("t")}), err("unknown field `tool_call_ref`, expected " + names)},
      {m({b("tool_call_ref"), s("t")}), err("unknown field `tool_call_ref`, expected " + names)},
      // index 23 is the observation list: read (and refused) as one
      {m({"17", "80"}), err("invalid type: map, expected a sequence")},
      {m({b("langfuse_observation_refs"), "c0"}), err("invalid type: unit value, expected a sequence")},
      {m({"18", "c0"}), err("invalid value: integer `24`, expected field index 0 <= i < 24")},
  });
}

// ---- outcome status names: effect status and fidelity are written as their names

TEST(AssemblyEffectStatus, Names) {
  // The expected output is built with an explicit `a7` header, pinning the canonical form to a
  // one-byte string header for the seven-character name. Index 2 is `outcome_uncertain`, the third
  // listed name, and matching is case-sensitive.
  check(ov::protocol::ingest::t_write_back_effect_status, {
      {s("applied"), "a7" + s("applied").substr(2)},
      {m({"02", "c0"}), s("outcome_uncertain")},
      {s("Applied"), err("unknown variant `Applied`, expected one of `no_effect`, `applied`, `outcome_uncertain`")},
  });
}

// The fidelity names are always written as plain strings, whether they arrive as names or as
// variant maps.
TEST(AssemblyOutcomeFidelity, Names) {
  // The `b0` header covers the sixteen characters of `trace_incomplete`, and `a9` covers the nine
  // of `cancelled`. Index 5 is `cancelled`, the last of six, so index 6 is out of range. A bin
  // variant key is accepted with an empty-map value, but a bare integer is refused.
  check(as::t_outcome_fidelity, {
      {s("full_step"), s("full_step")},
      {s("trace_incomplete"), "b0" + s("trace_incomplete").substr(2)},
      {s("cancelled"), "a9" + s("cancelled").substr(2)},
      {m({"05", "c0"}), s("cancelled")},
      {m({b("tool_calls"), "80"}), s("tool_calls")},
      {s("Cancelled"),
       err("unknown variant `Cancelled`, expected one of `full_step`, `tool_calls`, `final_output`, "
           "`trace_incomplete`, `outcome_uncertain`, `cancelled`")},
      {m({"06", "c0"}), err("invalid value: integer `6`, expected variant index 0 <= i < 6")},
      {"04", err("invalid type: integer `4`, expected string or map")},
  });
}

}  // namespace
