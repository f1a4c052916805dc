// Decide params and their DecideRequest, the receipt, job-status and window
// records of the decision query operations, the data status of market signals,
// and the tags that internally tagged unions resolve. Each case is read from
// hand-written MessagePack and written back in the one canonical form; an
// accepted output must read back to itself.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/assembly/assembly.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/market/market.hpp"
#include "protocol/query/operators2.hpp"
#include "protocol/retrieval/retrieval.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::Case;
using ov::test::check;
using ov::test::Entries;
using ov::test::err;
using ov::test::header;
using ov::test::list;
using ov::test::m;
using ov::test::s;
namespace dc = ov::protocol::decision;
using ov::codec::K;
using ov::codec::Type;

// The Type under test is the Decide method's params record, whose one field `request` holds a
// DecideRequest; the error texts below name both levels, Method::Decide for the outer record and
// DecideRequest for the inner one.
const Type t_decide{.k = K::Record, .rec = &dc::kDecide};

// A StatisticalQuestion reused as the request's `question` and, further down, as the question of
// the decide target of a natural-language binding.
const std::string kQuestion = m({s("question_id"), s("q1"), s("kind"), s("route"), s("safety"), s("ordinary")});
// Declared candidates with an empty options array, the tag `source` written first as the canonical
// form puts it.
const std::string kDeclaredNone = m({s("source"), s("declared"), s("options"), "90"});
// Fills `feature_schema`; its id and digest differ from those of kHead, so an output that swapped
// the two fields would not match.
const std::string kDep =
    m({s("component_id"), s("c1"), s("kind"), s("tool"), s("definition_digest"), s("d1")});
// The component placed in `head` by the full request; it has the same kind as kDep and different
// text values.
const std::string kHead =
    m({s("component_id"), s("h1"), s("kind"), s("tool"), s("definition_digest"), s("d2")});
// The policy reference is an internally tagged union: the tag key `policy` with its `default`
// variant, the same value the tag test below expects as canonical.
const std::string kDefaultPolicy = m({s("policy"), s("default")});
// One parameter whose value is itself tagged by `type`; it is also the item repeated to reach the
// cap on `params`.
const std::string kParam = m({s("name"), s("p"), s("value"), m({s("type"), s("int"), s("value"), "05"})});

// The five required fields in declaration order.
const Entries kRequired{{{"tenant_id", s("t")},
                         {"question", kQuestion},
                         {"candidates", kDeclaredNone},
                         {"feature_schema", kDep},
                         {"policy", kDefaultPolicy}}};
// The nine fields as written, `belief_as_of` given.
const Entries kFull{{{"tenant_id", s("t")},
                     {"question", kQuestion},
                     {"candidates", kDeclaredNone},
                     {"feature_schema", kDep},
                     {"head", kHead},
                     {"policy", kDefaultPolicy},
                     {"params", a({kParam})},
                     {"max_records", "cd012c"},
                     {"belief_as_of", a({"00", "cf0000010000000000"})}}};
// The minimal request as written: defaults filled, empty `belief_as_of` left out.
const Entries kMinimal{{{"tenant_id", s("t")},
                        {"question", kQuestion},
                        {"candidates", kDeclaredNone},
                        {"feature_schema", kDep},
                        {"head", "c0"},
                        {"policy", kDefaultPolicy},
                        {"params", "90"},
                        {"max_records", "c0"}}};

// Wraps a request under `request`, the only key the params record takes, so each case reaches
// DecideRequest.
std::string params(const std::string& request) { return m({s("request"), request}); }

// The expected list in unknown-field errors names all nine fields in declaration order, the
// optional ones included.
const std::string kNineNames =
    "one of `tenant_id`, `question`, `candidates`, `feature_schema`, `head`, `policy`, `params`, "
    "`max_records`, `belief_as_of`";

// ---- Decide params

TEST(DecisionDecide, RequiredFieldsAloneTakeTheDefaults) {
  // Canonical output of any request that gives no more than the required fields: nil `head` and
  // `max_records`, an empty `params` array, and no `belief_as_of` key.
  const std::string minimal = params(kMinimal.map());
  // Required fields in either order, an empty `belief_as_of`, keys given by index
  // (`feature_schema` as 3, `belief_as_of` as 8 in the 64-bit integer form), keys and tenant text
  // as byte strings, and the outer key as index 0 or as bytes all write the same canonical map.
  check(t_decide, {
      {params(kRequired.map()), minimal},
      {params(kRequired.reversed().map()), minimal},
      {params(kMinimal.with("belief_as_of", "90").map()), minimal},  // empty and missing write alike
      {params(kMinimal.map()), minimal},
      {params(kFull.map()), params(kFull.map())},
      {params(kFull.reversed().map()), params(kFull.map())},
      {params(kFull.by_index()), params(kFull.map())},
      {params(kFull.keyed("feature_schema", "03")), params(kFull.map())},
      {params(kFull.keyed("belief_as_of", "cf0000000000000008")), params(kFull.map())},
      {params(kFull.keyed("tenant_id", b("tenant_id"))), params(kFull.map())},
      {params(kFull.with("tenant_id", b("t")).map()), params(kFull.map())},
      {m({"00", kRequired.map()}), minimal},
      {m({b("request"), kRequired.map()}), minimal},
  });
}

// In the sequence form the reported length is the position of the first required field left out,
// counting any optional positions before it. Four values leave out `head`, which is optional, and
// then `policy` at position 5, so the error says 5; three values stop at `feature_schema`,
// position 3; no values stop at `tenant_id`, position 0.
TEST(DecisionDecide, SequenceFormEndsAtTheFirstRequiredFieldLeftOut) {
  const std::string minimal = params(kMinimal.map());
  // The nine values by position; a sequence ending after `policy` is complete.
  const Entries with_nil_head = kMinimal.with("head", "c0");
  // Six values end after `policy` and seven add an empty `params`; both write the minimal map. An
  // array longer than nine fails with a different message, one that gives the full count.
  check(t_decide, {
      {params(kFull.seq()), params(kFull.map())},
      {params(with_nil_head.seq()), minimal},
      {params(a({s("t"), kQuestion, kDeclaredNone, kDep, "c0", kDefaultPolicy})), minimal},
      {params(a({s("t"), kQuestion, kDeclaredNone, kDep, "c0", kDefaultPolicy, "90"})), minimal},
      {params(a({s("t"), kQuestion, kDeclaredNone, kDep})),
       err("invalid length 5, expected struct DecideRequest with 9 elements")},
      {params(a({s("t"), kQuestion, kDeclaredNone})),
       err("invalid length 3, expected struct DecideRequest with 9 elements")},
      {params("90"), err("invalid length 0, expected struct DecideRequest with 9 elements")},
      {params(kFull.seq_plus("c0", 1)), err("invalid length 10, expected 9 elements in sequence")},
  });
}

// The params record accepts only the map form: a sequence fails at once as the wrong type, and the
// key must be `request`, index 0 or its bytes. Index 1 is out of range, and a boolean key is not
// an identifier at all.
TEST(DecisionDecide, ParamsRecordIsAMapWithOneKey) {
  const std::string req = kRequired.map();
  // Nil and text in place of the request fail as the wrong type for DecideRequest, not as a
  // missing field.
  check(t_decide, {
      {a({req}), err("invalid type: sequence, expected struct variant Method::Decide")},
      {"80", err("missing field `request`")},
      {m({s("request"), req, s("request"), req}), err("duplicate field `request`")},
      {m({s("req"), req}), err("unknown field `req`, expected `request`")},
      {m({"01", req}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({"c3", req}), err("invalid type: boolean `true`, expected field identifier")},
      {params(s("t")), err("invalid type: string \"t\", expected struct DecideRequest")},
      {params("c0"), err("invalid type: unit value, expected struct DecideRequest")},
  });
}

// Keys are judged as they are read, so an unknown key or a duplicate is reported although required
// fields are still missing. Only after the whole map is read is a missing field named, the first
// in declaration order.
TEST(DecisionDecide, KeysAreCheckedInWireOrderBeforeMissingFields) {
  // Names match exactly, so `Tenant_id` is unknown. An index key in 16-bit form is refused as an
  // identifier, although the positive-fixint and 64-bit forms are taken. A duplicate is found
  // before its value's type is checked. With both `question` and `policy` gone, `question`, the
  // earlier field, is named.
  check(t_decide, {
      {params(kRequired.with("trace", "c0").map()), err("unknown field `trace`, expected " + kNineNames)},
      {params(Entries{{{"tenant_id", s("t")}, {"Tenant_id", s("t")}}}.map()),
       err("unknown field `Tenant_id`, expected " + kNineNames)},
      {params(kRequired.keyed("question", "09")),
       err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {params(kRequired.keyed("question", "cd0001")), err("invalid type: integer `1`, expected field identifier")},
      {params(m({s("tenant_id"), s("t"), s("tenant_id"), s("t")})), err("duplicate field `tenant_id`")},
      {params(m({s("tenant_id"), s("t"), s("tenant_id"), "c0"})), err("duplicate field `tenant_id`")},
      {params(kRequired.without("question").without("policy").map()), err("missing field `question`")},
      {params(kRequired.without("policy").map()), err("missing field `policy`")},
      {params(kRequired.without("tenant_id").map()), err("missing field `tenant_id`")},
      {params(kRequired.without("feature_schema").map()), err("missing field `feature_schema`")},
      {params("80"), err("missing field `tenant_id`")},
  });
}

// Each field's value is decoded by its own type: nil equals omission for the optional `head` and
// `max_records`, and `max_records` is a u16 from 0 to 65535, 65536 and -1 failing.
TEST(DecisionDecide, FieldValuesFollowTheirOwnRules) {
  // Tenant bytes must be valid UTF-8 text, while valid bytes are taken as the earlier case shows.
  // A wrong candidate source lists the three variants in index order.
  check(t_decide, {
      {params(kRequired.with("head", "c0").with("max_records", "c0").map()), params(kMinimal.map())},
      {params(kRequired.with("max_records", "cdffff").map()), params(kMinimal.with("max_records", "cdffff").map())},
      {params(kRequired.with("max_records", "00").map()), params(kMinimal.with("max_records", "00").map())},
      {params(kRequired.with("max_records", "ce00010000").map()),
       err("invalid value: integer `65536`, expected u16")},
      {params(kRequired.with("max_records", "ff").map()), err("invalid value: integer `-1`, expected u16")},
      {params(kRequired.with("max_records", s("1")).map()), err("invalid type: string \"1\", expected u16")},
      {params(kRequired.with("tenant_id", "c0").map()), err("invalid type: unit value, expected a string")},
      {params(kRequired.with("tenant_id", b("\xff")).map()), err("invalid value: byte array, expected a string")},
      {params(kRequired.with("question", "c0").map()),
       err("invalid type: unit value, expected struct StatisticalQuestion")},
      {params(kRequired.with("candidates", m({s("source"), s("catalog")})).map()),
       err("unknown variant `catalog`, expected one of `agent_library`, `graph`, `declared`")},
      {params(kRequired.with("policy", "c0").map()),
       err("invalid type: unit value, expected internally tagged enum DecisionPolicyRef")},
      {params(kRequired.with("head", s("h")).map()),
       err("invalid type: string \"h\", expected struct ComponentDependency")},
  });
}

// A list's length is compared with its cap before any item is decoded, so 65 nil items fail on the
// count and not on their type; within the cap, each item of `belief_as_of` must be a u64.
TEST(DecisionDecide, ListCapsAreJudgedBeforeTheItems) {
  // Exactly 64 items, the cap of `params`, which is accepted and written back unchanged.
  const std::string p64 = list(64, kParam);
  check(t_decide, {
      {params(kRequired.with("params", p64).map()), params(kMinimal.with("params", p64).map())},
      {params(kRequired.with("params", list(65, kParam)).map()), err("collection exceeds 64 items")},
      {params(kRequired.with("params", list(65, "c0")).map()), err("collection exceeds 64 items")},
      {params(kRequired.with("params", "c0").map()),
       err("invalid type: unit value, expected an array containing at most 64 items")},
      {params(kRequired.with("params", "80").map()),
       err("invalid type: map, expected an array containing at most 64 items")},
      {params(kRequired.with("belief_as_of", list(8, "07")).map()),
       params(kMinimal.with("belief_as_of", list(8, "07")).map())},
      {params(kRequired.with("belief_as_of", list(9, "07")).map()), err("collection exceeds 8 items")},
      {params(kRequired.with("belief_as_of", list(9, "c0")).map()), err("collection exceeds 8 items")},
      {params(kRequired.with("belief_as_of", "c0").map()),
       err("invalid type: unit value, expected an array containing at most 8 items")},
      {params(kRequired.with("belief_as_of", a({"ff"})).map()), err("invalid value: integer `-1`, expected u64")},
      {params(kRequired.with("belief_as_of", a({s("0")})).map()), err("invalid type: string \"0\", expected u64")},
  });
}

// Candidate sources are internally tagged: whatever order the keys arrive in, the output map
// starts with `source` and then gives the variant's fields in declaration order.
TEST(DecisionDecide, CandidateSourcesWriteTheirTagFirst) {
  const std::string plan = m({s("ops"), "90"});
  // Canonical graph source: the tag, then `graph`, then `plan`.
  const std::string graph = m({s("source"), s("graph"), s("graph"), s("g"), s("plan"), plan});
  // A two-element array is taken as the tag plus the fields by position, here the declared source
  // with no options, which writes the minimal request.
  check(t_decide, {
      {params(kRequired.with("candidates", m({s("plan"), plan, s("graph"), s("g"), s("source"), s("graph")})).map()),
       params(kMinimal.with("candidates", graph).map())},
      {params(kRequired.with("candidates", a({s("declared"), "90"})).map()), params(kMinimal.map())},
  });
}

// ---- decision receipt and job-status queries, record windows

TEST(DecisionQueries, ListAndTimelineRequestsShareTheirRules) {
  // The list and timeline requests run one table of cases; the name only fills the struct name
  // into the expected error texts.
  for (const Type* t : {&dc::t_decision_receipt_list_request, &dc::t_decision_receipt_timeline_request}) {
    const std::string name = t == &dc::t_decision_receipt_list_request ? "DecisionReceiptListRequest"
                                                                         : "DecisionReceiptTimelineRequest";
    // `after` is optional and written as nil when absent or nil; `tenant_id` and `limit` are
    // required.
    const std::string none = m({s("tenant_id"), s("t"), s("after"), "c0", s("limit"), "0a"});
    const std::string after = m({s("tenant_id"), s("t"), s("after"), s("r9"), s("limit"), "0a"});
    // Index keys 0 to 2 in any order and the three-element sequence give the same map. The u16
    // bounds on `limit` are checked. Two and four elements fail with the two distinct length
    // messages.
    check(*t, {
        {m({s("tenant_id"), s("t"), s("limit"), "0a"}), none},
        {none, none},
        {m({s("limit"), "0a", s("after"), s("r9"), s("tenant_id"), s("t")}), after},
        {m({"01", s("r9"), "00", s("t"), "02", "0a"}), after},
        {a({s("t"), "c0", "0a"}), none},
        {a({s("t"), s("r9"), "0a"}), after},
        {m({s("tenant_id"), s("t"), s("limit"), "cdffff"}),
         m({s("tenant_id"), s("t"), s("after"), "c0", s("limit"), "cdffff"})},
        {m({s("tenant_id"), s("t"), s("limit"), "ce00010000"}), err("invalid value: integer `65536`, expected u16")},
        {m({s("tenant_id"), s("t"), s("limit"), "ff"}), err("invalid value: integer `-1`, expected u16")},
        {m({"03", s("t")}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
        {m({s("tenant_id"), s("t"), s("cursor"), s("x")}),
         err("unknown field `cursor`, expected one of `tenant_id`, `after`, `limit`")},
        {m({s("limit"), "01", s("limit"), "01"}), err("duplicate field `limit`")},
        {m({s("after"), s("x")}), err("missing field `tenant_id`")},
        {m({s("tenant_id"), s("t")}), err("missing field `limit`")},
        {a({s("t"), "c0"}), err("invalid length 2, expected struct " + name + " with 3 elements")},
        {a({s("t"), "c0", "01", "c0"}), err("invalid length 4, expected 3 elements in sequence")},
        {s("t"), err("invalid type: string \"t\", expected struct " + name)},
    });
  }
}

// Neither text is checked beyond being a string: a receipt digest that is not a digest round-trips
// unchanged.
TEST(DecisionQueries, ReceiptAndJobStatusRequestsTakeTwoTexts) {
  const std::string get = m({s("tenant_id"), s("t"), s("receipt_digest"), s("not-a-digest")});
  const std::string job = m({s("tenant_id"), s("t"), s("job_id"), s("j")});
  // A map lacking a field names the one missing, and index 2 is past the two fields.
  check(dc::t_decision_receipt_get_request, {
      {get, get},
      {a({s("t"), s("not-a-digest")}), get},
      {m({s("receipt_digest"), s("x")}), err("missing field `tenant_id`")},
      {m({s("tenant_id"), s("t")}), err("missing field `receipt_digest`")},
      {m({"02", s("x")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({s("t")}), err("invalid length 1, expected struct DecisionReceiptGetRequest with 2 elements")},
  });
  // A byte-string job id is written back as text, and the fields are put back in declaration
  // order; nil is refused for a text field.
  check(dc::t_decision_job_status_request, {
      {job, job},
      {m({s("job_id"), b("j"), s("tenant_id"), s("t")}), job},
      {s("j"), err("invalid type: string \"j\", expected struct DecisionJobStatusRequest")},
      {m({s("tenant_id"), s("t"), s("job"), s("j")}),
       err("unknown field `job`, expected `tenant_id` or `job_id`")},
      {m({s("tenant_id"), s("t"), s("job_id"), "c0"}), err("invalid type: unit value, expected a string")},
  });
}

// Both bounds are u64 and no order between them is checked: a window whose start lies after its
// end is written back unchanged.
TEST(DecisionQueries, RecordWindowIsTwoUnsignedIntegers) {
  const std::string w = m({s("from_ms"), "00", s("to_ms"), "cd012c"});
  // A zero given in the 64-bit form comes out in the one-byte form of the other cases, and a
  // negative start fails as no u64.
  check(dc::t_record_window, {
      {w, w},
      {a({"00", "cd012c"}), w},
      {m({s("to_ms"), "cd012c", s("from_ms"), "cf0000000000000000"}), w},
      {m({s("from_ms"), "cd012c", s("to_ms"), "00"}), m({s("from_ms"), "cd012c", s("to_ms"), "00"})},
      {m({s("from_ms"), "ff", s("to_ms"), "00"}), err("invalid value: integer `-1`, expected u64")},
      {m({s("from_ms"), "00"}), err("missing field `to_ms`")},
  });
}

// ---- data status

TEST(DecisionDataStatus, NamesMapsAndIndexes) {
  // Data status is an externally tagged enum of unit variants. It takes a bare name, or a one-key
  // map whose key is a name, bytes or an index and whose value is nil or an empty map. The output
  // is the bare name.
  const Type& t = ov::protocol::market::t_data_status;
  // Names in index order, so index 0 is `warming`, 2 is `stale`, and 4 is out of range.
  const std::string four = "one of `warming`, `valid`, `stale`, `unavailable`";
  // Byte strings are taken as a map key but not as a bare value. A value such as 0 fails as not a
  // unit. A map of zero or two keys fails as not single-keyed.
  check(t, {
      {s("stale"), s("stale")},
      {m({s("stale"), "c0"}), s("stale")},
      {m({"02", "80"}), s("stale")},
      {m({b("unavailable"), "c0"}), s("unavailable")},
      {m({"cf0000000000000000", "c0"}), s("warming")},
      {m({s("stale"), "00"}), err("invalid type: integer `0`, expected unit")},
      {"80", err("invalid value: map, expected map with a single key")},
      {m({s("stale"), "c0", s("valid"), "c0"}), err("invalid value: map, expected map with a single key")},
      {"02", err("invalid type: integer `2`, expected string or map")},
      {b("stale"), err("invalid type: byte array, expected string or map")},
      {s("Stale"), err("unknown variant `Stale`, expected " + four)},
      {m({"04", "c0"}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({"c3", "c0"}), err("invalid type: boolean `true`, expected variant identifier")},
  });
}

// ---- natural-language bindings targeting a decision

TEST(DecisionNlBinding, TargetsAndSourcesWriteTheirTagFirst) {
  // A binding has five fields. The lambda fixes the template and the empty `params` and `unfilled`
  // arrays, and varies only target and source, both internally tagged.
  const Type& t = ov::protocol::retrieval::t_nl_binding;
  auto binding = [](const std::string& target, const std::string& source) {
    return m({s("template"), kDep, s("target"), target, s("params"), "90", s("unfilled"), "90", s("source"),
              source});
  };
  // Source tag `engine`, a variant with no further fields.
  const std::string engine = m({s("by"), s("engine")});
  // Target tag `decide` with its required question.
  const std::string decide = m({s("target"), s("decide"), s("question"), kQuestion});
  // Source tag `llm_proposal` with its producer and prompt digest.
  const std::string llm = m({s("by"), s("llm_proposal"), s("producer"), s("p"), s("prompt_digest"), s("d")});
  // Target fields given before the tag still come out tag first. The fieldless `agent_assemble`
  // writes as a one-entry map holding only its tag. A decide target without its question is
  // rejected.
  check(t, {
      {binding(decide, engine), binding(decide, engine)},
      {binding(m({s("question"), kQuestion, s("target"), s("decide")}), engine), binding(decide, engine)},
      {binding(m({s("target"), s("agent_assemble")}), llm), binding("81" + s("target") + s("agent_assemble"), llm)},
      {binding(m({s("target"), s("named_query"), s("query_id"), s("nq")}), engine),
       binding(m({s("target"), s("named_query"), s("query_id"), s("nq")}), engine)},
      {binding(m({s("target"), s("decide")}), engine), err("missing field `question`")},
  });
}

// ---- tags of internally tagged unions: names, bytes and small unsigned integers only

TEST(DecisionTags, TagValueIsANameOrAnIndex) {
  // Tag values of DecisionPolicyRef: a name, valid UTF-8 bytes, or an index in positive-fixint,
  // 8-bit or 64-bit form; 16- and 32-bit integers, negatives, nil and maps are refused as
  // identifiers.
  const Type& t = ov::protocol::assembly::t_decision_policy_ref;
  const std::string def = m({s("policy"), s("default")});
  // Two variants, so index 2 is out of range.
  const std::string two = "`default` or `pinned`";
  // Bytes that are not UTF-8 are reported as an unknown variant, with the replacement character in
  // the message.
  check(t, {
      {m({s("policy"), "00"}), def},
      {m({s("policy"), "cc00"}), def},
      {m({s("policy"), "cf0000000000000000"}), def},
      {m({s("policy"), b("default")}), def},
      {m({s("policy"), "cd0000"}), err("invalid type: integer `0`, expected variant identifier")},
      {m({s("policy"), "ce00000000"}), err("invalid type: integer `0`, expected variant identifier")},
      {m({s("policy"), "ff"}), err("invalid type: integer `-1`, expected variant identifier")},
      {m({s("policy"), "c0"}), err("invalid type: unit value, expected variant identifier")},
      {m({s("policy"), m({s("default"), "c0"})}), err("invalid type: map, expected variant identifier")},
      {m({s("policy"), "02"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({s("policy"), s("Default")}), err("unknown variant `Default`, expected " + two)},
      {m({s("policy"), b("\xff")}), err("unknown variant `\xef\xbf\xbd`, expected " + two)},
  });
}

// ---- keys of the uniform alignment clock: the three names by exact bytes, every other key skipped

TEST(DecisionTags, UniformClockSkipsKeysThatNameNoField) {
  // The uniform clock matches its three keys by exact name, by bytes or by index. Any other key,
  // whatever type its value holds, is skipped rather than rejected, yet an index in 16-bit form
  // still fails as no identifier.
  const Type& t = ov::protocol::query::t_fuse_clock;
  // Canonical uniform clock, fields in the order from, to, step; a `from_ns` of -1 shows the
  // bounds are signed.
  const std::string clock = m({s("uniform"), m({s("from_ns"), "ff", s("to_ns"), "02", s("step_ns"), "01"})});
  auto uniform = [](std::initializer_list<std::string> kv) { return m({s("uniform"), m(kv)}); };
  // Skipped keys include a wrong case, an unknown name, the empty string, index 7, bytes that are
  // not UTF-8, and index 3. Unlike the records above, an index past the last field is not an error
  // here.
  check(t, {
      {uniform({s("step_ns"), "01", s("to_ns"), "02", s("from_ns"), "ff"}), clock},
      {uniform({b("from_ns"), "ff", b("to_ns"), "02", b("step_ns"), "01"}), clock},
      {uniform({"00", "ff", "cc01", "02", "cf0000000000000002", "01"}), clock},
      {uniform({s("from_ns"), "ff", s("TO_NS"), s("x"), s("to_ns"), "02", s("width_ns"), "c0", s(""), "80",
                "07", "90", b("\xff"), "c0", s("step_ns"), "01"}),
       clock},
      {uniform({s("from_ns"), "ff", "03", "c0", s("to_ns"), "02", s("step_ns"), "01"}), clock},
      {uniform({s("from_ns"), "ff", "cd0001", "c0"}), err("invalid type: integer `1`, expected field identifier")},
      {uniform({s("from_ns"), "ff", s("to_ns"), "02"}), err("missing field `step_ns`")},
  });
}

}  // namespace
