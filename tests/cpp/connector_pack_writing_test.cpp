// The connector-pack operation and its payloads: each case is read from
// hand-written MessagePack and written back in the one canonical form (the tag
// first, the payload under "request", every record in declaration order with
// its optional values written as nil), together with the records it nests: the
// agent library's mutation context and the pack entries of an index.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/agent_library/agent_library.hpp"
#include "protocol/component/component.hpp"
#include "protocol/connector/connector.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::header;
using ov::test::m;
using ov::test::s;
using ov::test::digest;
using ov::test::repeat;
namespace cn = ov::protocol::connector;
namespace cp = ov::protocol::component;
namespace al = ov::protocol::agent_library;

// The params record of the connector-pack method: a codec record type over cn::kConnectorPack,
// read and written by the OneKeyOp test below, where its only field is "op" and its refusals name
// the struct variant Method::ConnectorPack.
const ov::codec::Type t_params{.k = ov::codec::K::Record, .rec = &cn::kConnectorPack};

// A MessagePack str8 header (d9, length 0x40 = 64) followed by 64 bytes of "30", so this digest is
// a 64-character text rather than a byte array; CatalogPayloads looks for these exact bytes in the
// written attest request.
const std::string kZeroDigest = "d940" + repeat("30", 64);

// The fourteen entries of the agent library's mutation context, in the order the record writes
// them; kCtx below is its map form and serves as the "context" payload of every operation in this
// file.
const Entries kContext{{{"request_id", "2a"}, {"principal", s("alice")}, {"caller_principal", s("svc")},
                        {"attempt_nonce", digest('a')}, {"tenant_id", s("t1")}, {"actor_scope", s("scope")},
                        {"purpose_id", s("p")}, {"policy_revision", s("r1")}, {"policy_digest", s("pd")},
                        {"policy_decision_id", s("dec")}, {"idempotency_key", s("k")},
                        {"expected_revision", "07"}, {"trace_id", s("tr")}, {"created_at_ms", "cf0000018c00000000"}}};
// Written once and reused as both the input and the expected output, so any change to kContext
// reaches every operation test at the same time.
const std::string kCtx = kContext.map();

// The canonical two-entry operation map: the "op" tag first, then the payload under "request".
// Expected outputs are built with it, so every case asserts that the tag is written before the
// payload, whatever order the input used.
std::string op(const std::string& name, const std::string& request) {
  return m({s("op"), s(name), s("request"), request});
}

// ---- the mutation context

TEST(ConnectorPackContext, FourteenEntriesAlways) {
  // The context with both optional values set to nil (c0). The cases show that leaving these keys
  // out gives this same fourteen-entry map, so nil is written rather than the keys being dropped.
  const Entries bare = kContext.with("expected_revision", "c0").with("trace_id", "c0");
  // Each case pairs input hex with the expected written hex or an err(...) refusal; the map,
  // reversed-map and positional forms must all write the same canonical map.
  check(al::t_agent_library_mutation_context, {
      {kCtx, kCtx},
      {kContext.reversed().map(), kCtx},
      {kContext.seq(), kCtx},
      {kContext.without("expected_revision").without("trace_id").map(), bare.map()},
      {bare.map(), bare.map()},
      {bare.seq(), bare.map()},
      // a revision of 0 is present, not none
      {kContext.with("expected_revision", "00").map(), kContext.with("expected_revision", "00").map()},
      {kContext.with("request_id", "cfffffffffffffffff").map(), kContext.with("request_id", "cfffffffffffffffff").map()},
      // every text may be empty
      {kContext.with("policy_digest", s("")).with("idempotency_key", s("")).map(),
       kContext.with("policy_digest", s("")).with("idempotency_key", s("")).map()},
  });
}

// Each case breaks one rule, and the expected text is the first refusal the reader meets. With two
// fields missing, the refusal names principal, the earlier field in declaration order, and not
// tenant_id.
TEST(ConnectorPackContext, Refusals) {
  // The fourteen field names in declaration order, as the unknown-field refusal lists them. Adding
  // or reordering a context field changes this text.
  const std::string fourteen =
      "one of `request_id`, `principal`, `caller_principal`, `attempt_nonce`, `tenant_id`, `actor_scope`, "
      "`purpose_id`, `policy_revision`, `policy_digest`, `policy_decision_id`, `idempotency_key`, "
      "`expected_revision`, `trace_id`, `created_at_ms`";
  // Sixty-four characters, the right length, so the only fault is the uppercase last character;
  // the cases with 63 and 65 'a' test the length alone.
  const std::string nonce_upper = s(std::string(63, 'a') + "A");
  // "9d" is a positional array header for 13 items and "9f" one for 15, so values(n) supplies the
  // first n values. Too few items and too many items give differently worded refusals.
  check(al::t_agent_library_mutation_context, {
      {"c0", err("invalid type: unit value, expected struct AgentLibraryMutationContext")},
      {"9d" + kContext.values(13),
       err("invalid length 13, expected struct AgentLibraryMutationContext with 14 elements")},
      {"9f" + kContext.values(14) + "c0", err("invalid length 15, expected 14 elements in sequence")},
      {kContext.with("attempt_nonce", nonce_upper).map(), err("value must be exactly 32 bytes encoded as lowercase hex")},
      {kContext.with("attempt_nonce", s(std::string(63, 'a'))).map(),
       err("value must be exactly 32 bytes encoded as lowercase hex")},
      {kContext.with("attempt_nonce", s(std::string(65, 'a'))).map(),
       err("value must be exactly 32 bytes encoded as lowercase hex")},
      {kContext.with("attempt_nonce", b(std::string(32, '\xaa'))).map(),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {kContext.with("request_id", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kContext.with("request_id", "cb3ff0000000000000").map(),
       err("invalid type: floating point `1.0`, expected u64")},
      {kContext.with("schema_version", "01").map(), err("unknown field `schema_version`, expected " + fourteen)},
      {kContext.without("principal").without("tenant_id").map(), err("missing field `principal`")},
      {kContext.without("created_at_ms").map(), err("missing field `created_at_ms`")},
      {m({"0e", "00"}), err("invalid value: integer `14`, expected field index 0 <= i < 14")},
      {kContext.with("trace_id", "01").map(), err("invalid type: integer `1`, expected a string")},
  });
}

// ---- pack entries

const std::string kSection = m({s("offset"), "00", s("length"), "00", s("sha256"), kZeroDigest});
// The canonical empty annotations: five lists written as empty arrays (90) and ten optional values
// written as nil (c0), fifteen entries in all. An empty map (80) or an empty array (90) as input
// writes exactly this.
const Entries kAnnotations{{{"provides", "90"}, {"requires_capabilities", "90"}, {"modalities_in", "90"},
                            {"modalities_out", "90"}, {"required_scopes", "90"}, {"read_only_hint", "c0"},
                            {"destructive_hint", "c0"}, {"idempotent_hint", "c0"}, {"open_world_hint", "c0"},
                            {"contract_version", "c0"}, {"cost", "c0"}, {"latency_declared", "c0"}, {"model", "c0"},
                            {"sdk_contract_pin", "c0"}, {"tool_mode", "c0"}}};
// The written form of annotations that declare nothing, reused inside kEntry and in the expected
// outputs.
const std::string kEmptyAnnotations = kAnnotations.map();
// A nine-entry pack entry with no schemas, empty annotations and no references, the smallest entry
// that still carries every key.
const Entries kEntry{{{"kind", s("mcp_server")}, {"uri", s("mcp://srv")}, {"name", s("srv")},
                      {"media_type", s("application/json")}, {"body", kSection}, {"input_schema", "c0"},
                      {"output_schema", "c0"}, {"annotations", kEmptyAnnotations}, {"references", "90"}}};
// The canonical form of kEntry. The index tests below also use it as a server value and as list
// items.
const std::string kEntryMap = kEntry.map();

// The reader fills every optional field the input leaves out: a five-item positional array, or a
// map with only six keys, writes the full nine-entry map, with nil schemas, empty annotations and
// an empty references list.
TEST(ConnectorPackEntry, LeftOutFieldsAreWrittenInFull) {
  // A reference written in canonical key order, uri before kind. The input case spells it as a
  // positional array with the kind given as a one-entry map.
  const std::string ref = m({s("uri"), s("mcp://srv/t"), s("kind"), s("tool")});
  // ceffffffff is the largest uint32, an accepted p95 latency. The refusal case further down shows
  // that one more than uint32 is refused.
  const std::string latency = m({s("p50_ms"), "0a", s("p95_ms"), "ceffffffff"});
  // A declared cost in full: only the currency is given in the input, and the three amounts are
  // written as nil.
  const std::string cost = m({s("currency"), s("USD"), s("per_call_micros"), "c0", s("input_per_mtok_micros"), "c0",
                              s("output_per_mtok_micros"), "c0"});
  // The input_schema case shows that integers are written in their smallest form: a section offset
  // of 5 sent as the uint8 "cc05" comes back as the fixint "05".
  check(cp::t_pack_entry, {
      {kEntryMap, kEntryMap},
      {"95" + kEntry.values(5), kEntryMap},
      {m({s("references"), "90", s("kind"), s("mcp_server"), s("uri"), s("mcp://srv"), s("name"), s("srv"),
          s("media_type"), s("application/json"), s("body"), kSection}),
       kEntryMap},
      {kEntry.with("input_schema", a({"05", "cc05", kZeroDigest})).map(), kEntry.with("input_schema",
        m({s("offset"), "05", s("length"), "05", s("sha256"), kZeroDigest})).map()},
      {kEntry.with("kind", m({"01", "c0"})).with("references", a({ref, a({s("mcp://srv/t"), m({s("tool"), "80"})})})).map(),
       kEntry.with("kind", s("tool")).with("references", a({ref, ref})).map()},
      // annotations: empty forms, hints, a tool mode, declared cost and latency
      {kEntry.with("annotations", "80").map(), kEntryMap},
      {kEntry.with("annotations", "90").map(), kEntryMap},
      {kEntry.with("annotations", a({a({s("x"), s("x")}), "90", "90", "90", "90", "c0", "c2"})).map(),
       kEntry.with("annotations", kAnnotations.with("provides", a({s("x"), s("x")}))
                                      .with("destructive_hint", "c2").map()).map()},
      {kEntry.with("annotations", m({s("tool_mode"), m({"01", "c0"}), s("cost"), a({s("USD")}),
                                     s("latency_declared"), a({"0a", "ceffffffff"}), s("contract_version"), s("2")}))
           .map(),
       kEntry.with("annotations", kAnnotations.with("tool_mode", s("verbose")).with("cost", cost)
                                      .with("latency_declared", latency).with("contract_version", s("2")).map()).map()},
  });
}

// Each refusal comes from the first fault met. For kind, the variant name is case-sensitive, and
// an integer index must be in 0..12.
TEST(ConnectorPackEntry, Refusals) {
  // A valid positional reference. Sixty-five of them, and sixty-five nils as well, both give the
  // same count refusal, so the 64-item limit is checked before any item is read.
  const std::string ref = a({s("u"), s("tool")});
  check(cp::t_pack_entry, {
      {"94" + kEntry.values(4), err("invalid length 4, expected struct PackEntry with 9 elements")},
      {"9a" + kEntry.values(9) + "c0", err("invalid length 10, expected 9 elements in sequence")},
      {kEntry.with("annotations", "c0").map(), err("invalid type: unit value, expected struct PackAnnotations")},
      {kEntry.with("references", "c0").map(),
       err("invalid type: unit value, expected an array containing at most 64 items")},
      {kEntry.with("references", "dc0041" + repeat(ref, 65)).map(), err("collection exceeds 64 items")},
      {kEntry.with("references", "dc0041" + repeat("c0", 65)).map(), err("collection exceeds 64 items")},
      {kEntry.with("extra", "c0").map(),
       err("unknown field `extra`, expected one of `kind`, `uri`, `name`, `media_type`, `body`, `input_schema`, "
           "`output_schema`, `annotations`, `references`")},
      {kEntry.without("body").without("kind").map(), err("missing field `kind`")},
      {kEntry.with("kind", s("Tool")).map(),
       err("unknown variant `Tool`, expected one of `mcp_server`, `tool`, `skill`, `prompt`, `resource`, "
           "`resource_template`, `ontology`, `shapes`, `model_profile`, `a2a_card`, `manifest`, `skill_file`")},
      {kEntry.with("kind", "80").map(), err("invalid value: map, expected map with a single key")},
      {kEntry.with("kind", m({s("tool"), "01"})).map(), err("invalid type: integer `1`, expected unit")},
      {kEntry.with("kind", m({"0c", "c0"})).map(), err("invalid value: integer `12`, expected variant index 0 <= i < 12")},
      {kEntry.with("body", a({"00", "00"})).map(), err("invalid length 2, expected struct PackSection with 3 elements")},
      {kEntry.with("body", m({s("offset"), "00", s("length"), "00", s("sha256"), b(std::string(32, '\0'))})).map(),
       err("invalid type: byte array, expected exactly 64 lowercase hexadecimal characters")},
      {kEntry.with("annotations", m({s("provides"), "dc0041" + repeat(s("x"), 65)})).map(),
       err("collection exceeds 64 items")},
      {kEntry.with("annotations", m({s("read_only_hint"), "01"})).map(),
       err("invalid type: integer `1`, expected a boolean")},
      {kEntry.with("annotations", m({s("tool_mode"), "01"})).map(), err("invalid type: integer `1`, expected string or map")},
      {kEntry.with("annotations", m({s("tool_mode"), "c0", s("tool_mode"), "c0"})).map(),
       err("duplicate field `tool_mode`")},
      {kEntry.with("annotations", m({s("cost"), m({s("currency"), s("USD"), s("x"), "01"})})).map(),
       err("unknown field `x`, expected one of `currency`, `per_call_micros`, `input_per_mtok_micros`, "
           "`output_per_mtok_micros`")},
      {kEntry.with("annotations", m({s("latency_declared"), a({"00", "cf0000000100000000"})})).map(),
       err("invalid value: integer `4294967296`, expected u32")},
      // model facts are read by their own record, whose refusals pass unchanged
      {kEntry.with("annotations", m({s("model"), m({s("provider"), s("p")})})).map(),
       err("missing field `model_identity`")},
  });
}

// ---- model facts, measured facts and observation references

const std::string kRunRef = m({s("evaluation_id"), s("ev1"), s("digest"), s("d1")});
// A measured fact in its canonical two-entry map, value first and then the evaluation run
// reference; kStopping is built the same way for the other measured field.
const std::string kShell = m({s("value"), s("medium"), s("evaluation_run_ref"), kRunRef});
const std::string kStopping = m({s("value"), s("over_verifies"), s("evaluation_run_ref"), kRunRef});
// Nine entries: two identities, two token counts, three declared capabilities (true, false and
// nil) and the two measured facts.
const Entries kModel{{{"provider", s("acme")}, {"model_identity", s("m-1")}, {"context_window_tokens", "cd2000"},
                      {"max_output_tokens", "cd1000"}, {"supports_tools", "c3"},
                      {"supports_structured_output", "c2"}, {"supports_vision", "c0"},
                      {"shell_proficiency", kShell}, {"stopping_behaviour", kStopping}}};
// Without measured facts: seven entries, the capabilities as nil when not declared.
const Entries kModelBare = kModel.with("supports_tools", "c0").with("supports_structured_output", "c0")
                               .without("shell_proficiency").without("stopping_behaviour");
// Twelve accepted keys for nine fields: each camelCase alias is listed just before its snake-case
// field, and the unknown-field refusal quotes this list.
const std::string kTwelveModelKeys =
    "one of `provider`, `model_identity`, `contextWindowTokens`, `context_window_tokens`, `max_output_tokens`, "
    "`supports_tools`, `supports_structured_output`, `supports_vision`, `shellProficiency`, `shell_proficiency`, "
    "`stoppingBehaviour`, `stopping_behaviour`";

// The number of written entries follows the measured facts present: seven with neither of them,
// eight with stopping_behaviour only, and nine with both, as the header checks at the end of this
// test confirm.
TEST(ConnectorPackModelFacts, MeasuredFactsWrittenOnlyWhenPresent) {
  // Four entries, one of them under the alias contextWindowTokens. They are written as kModelBare,
  // with the key renamed to context_window_tokens and the three capabilities added as nil.
  const std::string four = m({s("provider"), s("acme"), s("model_identity"), s("m-1"), s("contextWindowTokens"),
                              "cd2000", s("max_output_tokens"), "cd1000"});
  // Keys may come as strings, as byte arrays or as small integer indexes ("cc03" is index 3 in
  // uint8 form), and a positional array of four to nine items is accepted; nil measured facts are
  // dropped, not written.
  check(cp::t_pack_model_facts, {
      {kModel.map(), kModel.map()},
      {kModel.reversed().map(), kModel.map()},
      {kModel.seq(), kModel.map()},
      // the aliases read as their fields and are written under the first key
      {four, kModelBare.map()},
      {m({s("provider"), s("acme"), s("model_identity"), s("m-1"), s("context_window_tokens"), "cd2000",
          s("max_output_tokens"), "cd1000", s("shellProficiency"), kShell, s("stoppingBehaviour"), kStopping}),
       kModelBare.with("shell_proficiency", kShell).with("stopping_behaviour", kStopping).map()},
      {m({s("provider"), s("acme"), s("model_identity"), s("m-1"), b("contextWindowTokens"), "cd2000",
          s("max_output_tokens"), "cd1000"}),
       kModelBare.map()},
      {m({"00", s("acme"), "01", s("m-1"), "02", "cd2000", "cc03", "cd1000"}), kModelBare.map()},
      // a sequence of four to nine; nil measured facts are absent and left out
      {a({s("acme"), s("m-1"), "cd2000", "cd1000"}), kModelBare.map()},
      {"99" + kModel.with("shell_proficiency", "c0").values(9), kModel.without("shell_proficiency").map()},
      {kModel.with("shell_proficiency", "c0").with("stopping_behaviour", "c0").map(),
       kModel.without("shell_proficiency").without("stopping_behaviour").map()},
      // eight entries whose last is the stopping behaviour
      {kModelBare.with("stopping_behaviour", kStopping).map(), kModelBare.with("stopping_behaviour", kStopping).map()},
      {kModel.with("context_window_tokens", "cfffffffffffffffff").with("max_output_tokens", "d000").map(),
       kModel.with("context_window_tokens", "cfffffffffffffffff").with("max_output_tokens", "00").map()},
      {kModel.with("provider", s("")).with("model_identity", b("m")).map(),
       kModel.with("provider", s("")).with("model_identity", s("m")).map()},
  });
  // The header bytes 87, 88 and 89 are MessagePack fixmaps of 7, 8 and 9 entries, which pins the
  // entry counts described above.
  EXPECT_EQ(kModelBare.map().substr(0, 2), "87");
  EXPECT_EQ(kModelBare.with("stopping_behaviour", kStopping).map().substr(0, 2), "88");
  EXPECT_EQ(kModel.map().substr(0, 2), "89");
}

// When an alias and its field are both present, the duplicate refusal names the field, whichever
// of the two came second.
TEST(ConnectorPackModelFacts, Refusals) {
  check(cp::t_pack_model_facts, {
      {"c0", err("invalid type: unit value, expected struct PackModelFacts")},
      {kModel.with("contextWindowTokens", "01").map(), err("duplicate field `context_window_tokens`")},
      {kModel.without("shell_proficiency").with("shellProficiency", kShell).with("shell_proficiency", "c0").map(),
       err("duplicate field `shell_proficiency`")},
      {kModel.with("stoppingBehaviour", "c0").map(), err("duplicate field `stopping_behaviour`")},
      {kModel.without("max_output_tokens").map(), err("missing field `max_output_tokens`")},
      {kModel.without("max_output_tokens").without("provider").map(), err("missing field `provider`")},
      {kModel.with("supports_vision", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kModel.with("Provider", s("x")).map(), err("unknown field `Provider`, expected " + kTwelveModelKeys)},
      {kModel.with("context_windowTokens", "01").map(),
       err("unknown field `context_windowTokens`, expected " + kTwelveModelKeys)},
      {m({"09", "c0"}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {m({"cd0000", s("acme")}), err("invalid type: integer `0`, expected field identifier")},
      {a({s("acme"), s("m-1"), "01"}), err("invalid length 3, expected struct PackModelFacts with 9 elements")},
      {"9a" + kModel.values(9) + "c0", err("invalid length 10, expected 9 elements in sequence")},
      {kModel.with("context_window_tokens", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kModel.with("max_output_tokens", s("1")).map(), err("invalid type: string \"1\", expected u64")},
      {kModel.with("provider", "c0").map(), err("invalid type: unit value, expected a string")},
      {kModel.with("shell_proficiency", s("medium")).map(),
       err("invalid type: string \"medium\", expected struct MeasuredFact")},
  });
}

// The seven-entry bare model plus a shell_proficiency value, giving an eight-entry map; the
// measured-fact tests place the fact under test here.
std::string shell(const std::string& fact) { return kModelBare.with("shell_proficiency", fact).map(); }
// An observation reference in canonical key order. The text rule on its two values applies only
// inside a measured fact, as PlainObservationReference shows.
std::string run_ref(const std::string& id, const std::string& digest) {
  return m({s("evaluation_id"), s(id), s("digest"), s(digest)});
}
// A measured fact at level low with the given run reference, so the cases that use it test only
// the reference's texts.
std::string shell_ref(const std::string& ref) {
  return shell(m({s("value"), s("low"), s("evaluation_run_ref"), ref}));
}

// The level may be a name, a byte-array name or an index, and it may stand alone or be a one-entry
// map whose value is nil or an empty map; every form writes the level's name.
TEST(ConnectorPackModelFacts, MeasuredFacts) {
  // The expected written forms for levels given by index 0, or as the byte array "high".
  const std::string low = m({s("value"), s("low"), s("evaluation_run_ref"), kRunRef});
  const std::string high = m({s("value"), s("high"), s("evaluation_run_ref"), kRunRef});
  // The last three cases mark the text rule's upper limits: 4096 one-byte characters, and 2000
  // two-byte characters (4000 bytes) with spaces and non-ASCII white space inside the text.
  check(cp::t_pack_model_facts, {
      {shell(m({s("evaluation_run_ref"), kRunRef, s("value"), s("medium")})), shell(kShell)},
      {shell(a({s("medium"), a({s("ev1"), s("d1")})})), shell(kShell)},
      {shell(m({"00", s("medium"), "01", m({s("digest"), s("d1"), s("evaluation_id"), s("ev1")})})), shell(kShell)},
      // the level as a one-entry map from its name or index to nil or an empty map
      {shell(m({s("value"), m({s("medium"), "c0"}), s("evaluation_run_ref"), kRunRef})), shell(kShell)},
      {shell(m({s("value"), m({s("medium"), "80"}), s("evaluation_run_ref"), kRunRef})), shell(kShell)},
      {shell(m({s("value"), m({"01", "c0"}), s("evaluation_run_ref"), kRunRef})), shell(kShell)},
      {shell(m({s("value"), m({b("high"), "c0"}), s("evaluation_run_ref"), kRunRef})), shell(high)},
      {shell(a({m({"00", "80"}), a({s("ev1"), s("d1")})})), shell(low)},
      {kModelBare.with("stopping_behaviour", a({s("stops_early"), kRunRef})).map(),
       kModelBare.with("stopping_behaviour", m({s("value"), s("stops_early"), s("evaluation_run_ref"), kRunRef})).map()},
      {kModelBare.with("stopping_behaviour", a({m({"01", "c0"}), kRunRef})).map(),
       kModelBare.with("stopping_behaviour", m({s("value"), s("balanced"), s("evaluation_run_ref"), kRunRef})).map()},
      // the component text rule: 1 to 4096 bytes, white space inside but not around, no control character
      {shell_ref(run_ref(std::string(4096, 'e'), "d")), shell_ref(run_ref(std::string(4096, 'e'), "d"))},
      {shell_ref(run_ref(repeat("\xc3\xa9", 2000), "d")), shell_ref(run_ref(repeat("\xc3\xa9", 2000), "d"))},
      {shell_ref(run_ref("a b\xc2\xa0" "c\xe3\x80\x80" "d", "d")), shell_ref(run_ref("a b\xc2\xa0" "c\xe3\x80\x80" "d", "d"))},
  });
}

// Refusals of the measured fact itself, then of its level, then of its run reference, then of the
// text rule. For the text rule the identifier is checked before the digest, so run_ref("", "")
// names the identifier.
TEST(ConnectorPackModelFacts, MeasuredFactRefusals) {
  // The refusal texts name latency_observed_ref even when the fact sits under shell_proficiency or
  // stopping_behaviour, and the offending text is never quoted.
  const std::string id_invalid = err("agent component latency_observed_ref.evaluation_id is invalid");
  const std::string digest_invalid = err("agent component latency_observed_ref.digest is invalid");
  // 2049 two-byte characters make 4098 bytes, over the 4096 limit even though there are fewer than
  // 4096 characters. White space at either end, including no-break and ideographic spaces, is
  // refused, as are tabs, newlines, DEL and C1 control characters inside.
  check(cp::t_pack_model_facts, {
      {shell("80"), err("missing field `value`")},
      {shell(m({s("value"), s("low")})), err("missing field `evaluation_run_ref`")},
      {shell(m({s("value"), s("low"), s("evaluation_run_ref"), kRunRef, s("run"), "c0"})),
       err("unknown field `run`, expected `value` or `evaluation_run_ref`")},
      {shell(m({"02", s("low")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {shell(m({"cd0001", kRunRef})), err("invalid type: integer `1`, expected field identifier")},
      {shell(m({s("value"), s("low"), "00", s("low")})), err("duplicate field `value`")},
      {shell(a({s("medium")})), err("invalid length 1, expected struct MeasuredFact with 2 elements")},
      {shell("90"), err("invalid length 0, expected struct MeasuredFact with 2 elements")},
      {shell(a({s("medium"), kRunRef, "c0"})), err("invalid length 3, expected 2 elements in sequence")},
      {shell(a({m({s("medium"), "00"}), kRunRef})), err("invalid type: integer `0`, expected unit")},
      {shell(a({"80", kRunRef})), err("invalid value: map, expected map with a single key")},
      {shell(a({m({s("low"), "c0", s("high"), "c0"}), kRunRef})), err("invalid value: map, expected map with a single key")},
      {shell(a({s("Medium"), kRunRef})), err("unknown variant `Medium`, expected one of `low`, `medium`, `high`")},
      {shell(a({m({"03", "c0"}), kRunRef})), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {shell(a({"01", kRunRef})), err("invalid type: integer `1`, expected string or map")},
      {shell(a({b("low"), kRunRef})), err("invalid type: byte array, expected string or map")},
      {kModelBare.with("stopping_behaviour", a({s("medium"), kRunRef})).map(),
       err("unknown variant `medium`, expected one of `stops_early`, `balanced`, `over_verifies`")},
      {shell(a({s("low"), a({s("ev1")})})), err("invalid length 1, expected struct ObservationRef with 2 elements")},
      {shell(a({s("low"), m({s("evaluation_id"), s("e"), s("digest"), s("d"), s("run"), s("r")})})),
       err("unknown field `run`, expected `evaluation_id` or `digest`")},
      // the component text rule, the identifier before the digest; the text is never quoted
      {shell_ref(run_ref("", "")), id_invalid},
      {shell_ref(run_ref(std::string(4097, 'e'), "d")), id_invalid},
      {shell_ref(run_ref(repeat("\xc3\xa9", 2049), "d")), id_invalid},
      {shell_ref(run_ref(" ev", "d")), id_invalid},
      {shell_ref(run_ref("ev\n", "d")), id_invalid},
      {shell_ref(run_ref("ev\xc2\xa0", "d")), id_invalid},
      {shell_ref(run_ref("\xe3\x80\x80" "ev", "d")), id_invalid},
      {shell_ref(run_ref("   ", "d")), id_invalid},
      {shell_ref(run_ref("e\tv", "d")), id_invalid},
      {shell_ref(run_ref("e\x7fv", "d")), id_invalid},
      {shell_ref(run_ref("e\xc2\x85v", "d")), id_invalid},
      {shell_ref(run_ref("ev", "d ")), digest_invalid},
      {shell_ref(run_ref("ev", "")), digest_invalid},
  });
  // the same rule whichever field holds the measured fact
  check(cp::t_pack_model_facts, {
      {kModelBare.with("stopping_behaviour", a({s("balanced"), run_ref("ev", "d\x01")})).map(), digest_invalid},
  });
}

// Read as its own record, an observation reference applies no text rule, so an empty identifier
// and a digest padded with spaces are both written back unchanged.
TEST(ConnectorPackModelFacts, PlainObservationReference) {
  const std::string ref = run_ref("ev1", "d1");
  // Positional and index-keyed inputs are written as the canonical map.
  check(cp::t_observation_ref, {
      {m({s("digest"), s("d1"), s("evaluation_id"), s("ev1")}), ref},
      {a({s("ev1"), s("d1")}), ref},
      {m({"00", s("ev1"), "01", s("d1")}), ref},
      // no text rule outside a measured fact
      {run_ref("", " d "), run_ref("", " d ")},
      {m({"02", s("x")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {a({s("ev1")}), err("invalid length 1, expected struct ObservationRef with 2 elements")},
      {a({s("ev1"), s("d1"), s("x")}), err("invalid length 3, expected 2 elements in sequence")},
  });
  // 82 opens a two-entry map and ad is a fixstr of 13 bytes, the length of "evaluation_id", so the
  // identifier's key is written first.
  EXPECT_EQ(ref.substr(0, 4), "82ad");
}

// Model facts nested in annotations are read by the model record, so its positional and partial
// forms are filled in the same way here; a nil model is written as the empty annotations.
TEST(ConnectorPackModelFacts, CarriedByAnnotations) {
  // The annotations of kEntry with the full nine-entry model facts, the expected output of two
  // cases below.
  const std::string annotated = kEntry.with("annotations", kAnnotations.with("model", kModel.map()).map()).map();
  // Integers keep their smallest form: a per-call price of "ccfa" (uint8), a p95 of "cd01e0"
  // (uint16) and a p50 of "78" (fixint) come back as given, while latency is reordered to p50
  // first.
  check(cp::t_pack_entry, {
      {kEntry.with("annotations", m({s("model"), a({s("acme"), s("m-1"), "cd2000", "cd1000", "c3", "c2"})})).map(),
       kEntry.with("annotations", kAnnotations.with("model", kModelBare.with("supports_tools", "c3")
                                                                 .with("supports_structured_output", "c2").map())
                                      .map()).map()},
      {kEntry.with("annotations", m({s("model"), kModel.map()})).map(), annotated},
      {kEntry.with("annotations", m({s("model"), "c0"})).map(), kEntryMap},
      {kEntry.with("annotations", a({"90", "90", "90", "90", "90", "c0", "c0", "c0", "c0", "c0", "c0", "c0",
                                     kModel.seq()})).map(),
       annotated},
      // a per-call price alone: four entries, the per-token amounts as nil; latency in its smallest form
      {kEntry.with("annotations", m({s("cost"), m({s("currency"), s("USD"), s("per_call_micros"), "ccfa"}),
                                     s("latency_declared"), m({s("p95_ms"), "cd01e0", s("p50_ms"), "78"}),
                                     s("tool_mode"), s("condensed")})).map(),
       kEntry.with("annotations",
                   kAnnotations.with("cost", m({s("currency"), s("USD"), s("per_call_micros"), "ccfa",
                                                s("input_per_mtok_micros"), "c0", s("output_per_mtok_micros"), "c0"}))
                       .with("latency_declared", m({s("p50_ms"), "78", s("p95_ms"), "cd01e0"}))
                       .with("tool_mode", s("condensed")).map()).map()},
      {kEntry.with("annotations", m({s("model"), "80"})).map(), err("missing field `provider`")},
      {kEntry.with("annotations", m({s("model"), "c0", s("model"), "c0"})).map(), err("duplicate field `model`")},
  });
}

// ---- pack index and the import

const std::string kCatalog = m({s("configuration_revision"), "01", s("catalog_generation"), "02",
                                s("snapshot_digest"), digest('b'), s("child_connection_generation"), "03",
                                s("authorization_scope_digest"), digest('c')});
// A nine-entry pack index. Its server is the canonical kEntryMap, and entries is empty so that
// cases can supply their own lists.
const Entries kIndex{{{"schema_version", "01"}, {"connector", s("github")}, {"server", kEntryMap},
                      {"server_package_version", s("1.2.0")},
                      {"archive", m({s("blob_digest"), s("SHA256:ABC"), s("length"), "cd0400", s("sha256"), digest('d')})},
                      {"entries", "90"}, {"producer", m({s("name"), s("packer"), s("version"), s("0.1")})},
                      {"catalog", kCatalog}, {"pack_digest", kZeroDigest}}};
// The import request in its canonical four-entry form: expected_head nil and allow_mass_withdrawal
// false (c2), which is what an input that leaves out both keys writes.
const Entries kImport{{{"context", kCtx}, {"index", kIndex.map()}, {"expected_head", "c0"},
                       {"allow_mass_withdrawal", "c2"}}};

// The import is written with every key. schema_version comes back in its smallest integer form,
// "cd0000" as "00" and a uint64 holding 65535 as "cdffff", and entries keep their order, each
// entry filled in.
TEST(ConnectorPackOp, ImportWritesEveryKey) {
  // The expected_head in canonical form; the input gives it as a positional array of revision and
  // digest.
  const std::string head = m({s("binding_revision"), "09", s("pack_digest"), digest('e')});
  check(cn::t_connector_pack_op, {
      {op("import", kImport.map()), op("import", kImport.map())},
      // no head and no flag: both keys written, nil and false
      {op("import", m({s("context"), kCtx, s("index"), kIndex.map()})), op("import", kImport.map())},
      {a({s("import"), a({kCtx, kIndex.seq()})}), op("import", kImport.map())},
      {op("import", kImport.with("expected_head", a({"09", digest('e')})).with("allow_mass_withdrawal", "c3").map()),
       op("import", kImport.with("expected_head", head).with("allow_mass_withdrawal", "c3").map())},
      // schema versions in their smallest form; an index with entries keeps their order
      {op("import", kImport.with("index", kIndex.with("schema_version", "cd012c").map()).map()),
       op("import", kImport.with("index", kIndex.with("schema_version", "cd012c").map()).map())},
      {op("import", kImport.with("index", kIndex.with("schema_version", "cd0000").map()).map()),
       op("import", kImport.with("index", kIndex.with("schema_version", "00").map()).map())},
      {op("import", kImport.with("index", kIndex.with("schema_version", "cf000000000000ffff").map()).map()),
       op("import", kImport.with("index", kIndex.with("schema_version", "cdffff").map()).map())},
      {op("import", kImport.with("index", kIndex.with("entries", a({kEntryMap, "95" + kEntry.values(5)})).map()).map()),
       op("import", kImport.with("index", kIndex.with("entries", a({kEntryMap, kEntryMap})).map()).map())},
  });
  // the blob digest is plain text, written unchanged
  EXPECT_NE(kIndex.map().find(s("SHA256:ABC")), std::string::npos);
}

// Leaving allow_mass_withdrawal out means false, but an explicit nil is refused. schema_version
// must fit a u16, so "ce00010000" (65536) is refused, and the connector id must be 1 to 1024 bytes
// from the ASCII identifier alphabet.
TEST(ConnectorPackOp, ImportRefusals) {
  check(cn::t_connector_pack_op, {
      {op("import", kImport.with("allow_mass_withdrawal", "c0").map()),
       err("invalid type: unit value, expected a boolean")},
      {op("import", kImport.with("allow_mass_withdrawal", "01").map()),
       err("invalid type: integer `1`, expected a boolean")},
      {op("import", a({kCtx})), err("invalid length 1, expected struct ConnectorPackImportRequest with 4 elements")},
      {op("import", "95" + kImport.values(4) + "c0"), err("invalid length 5, expected 4 elements in sequence")},
      {op("import", kImport.with("index", kIndex.with("schema_version", "ce00010000").map()).map()),
       err("invalid value: integer `65536`, expected u16")},
      {op("import", kImport.with("index", kIndex.with("schema_version", s("1")).map()).map()),
       err("invalid type: string \"1\", expected u16")},
      {op("import", kImport.with("index", kIndex.with("connector", s("")).map()).map()),
       err("resource id must contain 1..=1024 bytes")},
      {op("import", kImport.with("index", kIndex.with("connector", s("a b")).map()).map()),
       err("resource id must use the canonical ASCII identifier alphabet")},
      {op("import", kImport.with("index", kIndex.with("connector", b("gh")).map()).map()),
       err("invalid type: byte array, expected a canonical resource id containing at most 1024 bytes")},
      {op("import", kImport.with("index", kIndex.with("entries", "dc0401" + repeat("c0", 1025)).map()).map()),
       err("collection exceeds 1024 items")},
      {op("import", kImport.with("index", kIndex.with("entries", "80").map()).map()),
       err("invalid type: map, expected an array containing at most 1024 items")},
      {op("import", kImport.with("index", kIndex.with("pack_digest", s("sha256:" + std::string(64, '0'))).map()).map()),
       err("value must be exactly 32 bytes encoded as lowercase hex")},
      {op("import", kImport.with("index", kIndex.with("x", "c0").map()).map()),
       err("unknown field `x`, expected one of `schema_version`, `connector`, `server`, `server_package_version`, "
           "`archive`, `entries`, `producer`, `catalog`, `pack_digest`")},
      {op("import", kImport.with("index", kIndex.without("catalog").map()).map()), err("missing field `catalog`")},
      {op("import", kImport.with("expected_head", m({s("binding_revision"), "09"})).map()),
       err("missing field `pack_digest`")},
  });
}

// Exactly 1024 entries, the list limit, is read and written unchanged; "dc0400" is an array16
// header for 1024 items, and 1025 is refused in ImportRefusals.
TEST(ConnectorPackOp, IndexOfMaxEntries) {
  const std::string many = kIndex.with("entries", "dc0400" + repeat(kEntryMap, 1024)).map();
  check(cn::t_connector_pack_index, {{many, many}});
}

TEST(ConnectorPackOp, ConnectorPayloads) {
  // The status request in canonical order; its exact bytes are asserted at the end of this test.
  const std::string status = m({s("tenant_id"), s("t1"), s("connector"), s("c1")});
  // A connector id of 1024 bytes, the longest accepted; 1025 is refused in the next test.
  const std::string connector = std::string(1024, 'c');
  // Letters, digits and the punctuation here are accepted in a resource id, while a space is
  // refused in ImportRefusals.
  const std::string punct = "Az09#-./:@_";
  // The tenant id may be empty, unlike the connector. Retire keeps its URIs in order with
  // duplicates and empty texts, and reads the byte array "u1" as the text "u1".
  check(cn::t_connector_pack_op, {
      {op("status", status), op("status", status)},
      {op("status", m({s("connector"), s("c1"), s("tenant_id"), s("t1")})), op("status", status)},
      {op("status", a({s("t1"), s("c1")})), op("status", status)},
      {op("status", m({s("tenant_id"), s(""), s("connector"), s(connector)})),
       op("status", m({s("tenant_id"), s(""), s("connector"), s(connector)}))},
      {op("bind", m({s("importer"), s("me"), s("connector"), s(punct), s("context"), kCtx})),
       op("bind", m({s("context"), kCtx, s("connector"), s(punct), s("importer"), s("me")}))},
      {op("unbind", m({"01", s("c1"), "00", kCtx})), op("unbind", m({s("context"), kCtx, s("connector"), s("c1")}))},
      {op("reproject", a({kCtx, s("c1")})), op("reproject", m({s("context"), kCtx, s("connector"), s("c1")}))},
      {op("retire", m({s("context"), kCtx, s("connector"), s("c1"), s("uris"), "90"})),
       op("retire", m({s("context"), kCtx, s("connector"), s("c1"), s("uris"), "90"}))},
      {op("retire", a({kCtx, s("c1"), a({b("u1"), s(""), s("u1")})})),
       op("retire", m({s("context"), kCtx, s("connector"), s("c1"), s("uris"), a({s("u1"), s(""), s("u1")})}))},
      {op("reconcile_bodies", a({kCtx})), op("reconcile_bodies", m({s("context"), kCtx}))},
  });
  // The prefix length counts hex digits: 2 for the map header, 6 for "op" (3 bytes), 34 for
  // "reconcile_bodies" (17 bytes), 16 for "request" (8 bytes) and 2 for the 81 one-entry payload
  // header.
  EXPECT_EQ(op("reconcile_bodies", m({s("context"), kCtx})).substr(0, 2 + 6 + 34 + 16 + 2), "82" + s("op") +
            s("reconcile_bodies") + s("request") + "81");
  // the status worked example, 27 bytes
  EXPECT_EQ(status, "82a974656e616e745f6964a27431a9636f6e6e6563746f72a26331");
}

// The payload records refuse unknown, missing and duplicate fields, wrong lengths and oversized
// lists. A one-byte array holding 0xff, which is not valid UTF-8, is refused as a URI, while "u1"
// sent as bytes is accepted above.
TEST(ConnectorPackOp, ConnectorPayloadRefusals) {
  check(cn::t_connector_pack_op, {
      {op("status", m({s("tenant_id"), s("t"), s("connector"), s(std::string(1025, 'c'))})),
       err("resource id must contain 1..=1024 bytes")},
      {op("status", a({s("t1")})), err("invalid length 1, expected struct ConnectorPackStatusRequest with 2 elements")},
      {op("status", a({s("t1"), s("c1"), s("x")})), err("invalid length 3, expected 2 elements in sequence")},
      {op("status", m({"02", s("x")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {op("status", m({s("importer"), s("x")})), err("unknown field `importer`, expected `tenant_id` or `connector`")},
      {op("bind", m({s("context"), kCtx, s("connector"), s("c1")})), err("missing field `importer`")},
      {op("bind", m({s("context"), "c0"})), err("invalid type: unit value, expected struct AgentLibraryMutationContext")},
      {op("unbind", "80"), err("missing field `context`")},
      {op("unbind", m({s("context"), kCtx, "00", kCtx})), err("duplicate field `context`")},
      {op("unbind", a({kCtx})), err("invalid length 1, expected struct ConnectorPackUnbindRequest with 2 elements")},
      {op("reproject", a({kCtx})), err("invalid length 1, expected struct ConnectorPackReprojectRequest with 2 elements")},
      {op("retire", m({s("uri"), "90"})), err("unknown field `uri`, expected one of `context`, `connector`, `uris`")},
      {op("retire", m({s("context"), kCtx, s("connector"), s("c1"), s("uris"), "c0"})),
       err("invalid type: unit value, expected an array containing at most 1024 items")},
      {op("retire", m({s("context"), kCtx, s("connector"), s("c1"), s("uris"), "dc0401" + repeat("c0", 1025)})),
       err("collection exceeds 1024 items")},
      {op("retire", m({s("context"), kCtx, s("connector"), s("c1"), s("uris"), a({"c401ff"})})),
       err("invalid value: byte array, expected a string")},
      {op("reconcile_bodies", m({s("context"), kCtx, s("connector"), s("c1")})),
       err("unknown field `connector`, expected `context`")},
      {op("reconcile_bodies", a({kCtx, "c0"})), err("invalid length 2, expected 1 element in sequence")},
  });
}

// ---- catalog payloads

const Entries kCatalogReconcile{{{"context", kCtx}, {"server_name", s("srv")}, {"component_id", s("comp")},
                                 {"component_revision", "00"}, {"component_digest", digest('1')},
                                 {"registry_revision", "05"}, {"registry_digest", digest('2')},
                                 {"registration_config_digest", digest('3')}, {"four_family_digest", digest('4')},
                                 {"child_id", s("child")}, {"discovery_tenant", s("t1")},
                                 {"local_catalog_epoch", "06"}, {"child_connection_generation", "07"},
                                 {"expected_catalog_generation", "c0"}}};
// The nine-entry attest request, with expected_catalog_generation nil; the fourteen-entry
// reconcile request above follows the same pattern.
const Entries kAttest{{{"context", kCtx}, {"connector", s("github")}, {"server_name", s("srv")},
                       {"server_entry_digest", kZeroDigest}, {"registry_revision", "05"},
                       {"registry_digest", digest('2')}, {"registration_config_digest", digest('3')},
                       {"four_family_digest", digest('4')}, {"expected_catalog_generation", "c0"}}};

// Leaving out expected_catalog_generation writes it as nil, while 0 is kept as 0. A positional
// array one item short is filled in the same way.
TEST(ConnectorPackOp, CatalogPayloads) {
  // With the generation set to 0, which must stay 0 and not become nil.
  const Entries rec0 = kCatalogReconcile.with("expected_catalog_generation", "00");
  const Entries att0 = kAttest.with("expected_catalog_generation", "00");
  check(cn::t_connector_pack_op, {
      {op("reconcile_catalog", kCatalogReconcile.map()), op("reconcile_catalog", kCatalogReconcile.map())},
      {op("reconcile_catalog", kCatalogReconcile.without("expected_catalog_generation").map()),
       op("reconcile_catalog", kCatalogReconcile.map())},
      {op("reconcile_catalog", "9d" + kCatalogReconcile.values(13)), op("reconcile_catalog", kCatalogReconcile.map())},
      {op("reconcile_catalog", rec0.map()), op("reconcile_catalog", rec0.map())},
      {op("reconcile_catalog", kCatalogReconcile.with("component_revision", "cfffffffffffffffff").map()),
       op("reconcile_catalog", kCatalogReconcile.with("component_revision", "cfffffffffffffffff").map())},
      {op("attest_self_served_catalog", kAttest.map()), op("attest_self_served_catalog", kAttest.map())},
      {op("attest_self_served_catalog", "98" + kAttest.values(8)), op("attest_self_served_catalog", kAttest.map())},
      {op("attest_self_served_catalog", att0.seq()), op("attest_self_served_catalog", att0.map())},
  });
  // 8e and 89 are fixmaps of 14 and 9 entries, so every key is written, including the nil
  // generation.
  EXPECT_EQ(kCatalogReconcile.map().substr(0, 2), "8e");
  EXPECT_EQ(kAttest.map().substr(0, 2), "89");
  // The server_entry_digest text is written in its str8 form, unchanged.
  EXPECT_NE(kAttest.map().find(s("server_entry_digest") + "d940" + repeat("30", 64)), std::string::npos);
}

// A positional array of twelve items, two short of fourteen, is refused, while thirteen is filled
// in; field order decides which missing field is named first.
TEST(ConnectorPackOp, CatalogPayloadRefusals) {
  check(cn::t_connector_pack_op, {
      {op("reconcile_catalog", "9c" + kCatalogReconcile.values(12)),
       err("invalid length 12, expected struct McpCatalogReconcileRequest with 14 elements")},
      {op("reconcile_catalog", "dc000f" + kCatalogReconcile.values(14) + "c0"),
       err("invalid length 15, expected 14 elements in sequence")},
      {op("reconcile_catalog", kCatalogReconcile.without("component_digest").map()),
       err("missing field `component_digest`")},
      {op("reconcile_catalog", kCatalogReconcile.without("child_id").without("server_name").map()),
       err("missing field `server_name`")},
      {op("reconcile_catalog", kCatalogReconcile.with("registry_digest", s(std::string(64, 'F'))).map()),
       err("value must be exactly 32 bytes encoded as lowercase hex")},
      {op("reconcile_catalog", kCatalogReconcile.with("component_revision", "ff").map()),
       err("invalid value: integer `-1`, expected u64")},
      {op("attest_self_served_catalog", "97" + kAttest.values(7)),
       err("invalid length 7, expected struct McpSelfServedCatalogAttestRequest with 9 elements")},
      {op("attest_self_served_catalog", kAttest.with("connector", s(std::string(1025, 'c'))).map()),
       err("resource id must contain 1..=1024 bytes")},
      {op("attest_self_served_catalog", kAttest.without("connector").without("registry_digest").map()),
       err("missing field `connector`")},
      {op("catalog_owner_principal", a({s("t")})),
       err("invalid length 1, expected struct McpCatalogAuthorityStatusRequest with 2 elements")},
      {op("catalog_owner_principal", m({s("tenant_id"), s("t"), s("server_name"), s("s"), s("connector"), s("c")})),
       err("unknown field `connector`, expected `tenant_id` or `server_name`")},
  });
}

// The four catalog queries each carry the same tenant and server payload, so their expected
// outputs differ only in the tag text and its header.
TEST(ConnectorPackOp, FourCatalogQueriesShareTheirPayload) {
  // The payload in canonical order. The index-keyed and positional inputs below are written the
  // same way.
  const std::string status = m({s("tenant_id"), s("t"), s("server_name"), s("s")});
  // The literal bytes that all four expected outputs end with, written out by hand, so the
  // helpers' own encoding is checked against fixed bytes.
  const std::string tail = "a7" + std::string("72657175657374") + "82a9" + "74656e616e745f6964" + "a174" + "ab" +
                           "7365727665725f6e616d65" + "a173";
  // The tag headers encode the tag length in their low five bits: b8 for 24 bytes, b7 for 23, b6
  // for 22 and bf for 31, the largest fixstr length.
  check(cn::t_connector_pack_op, {
      {op("catalog_authority_status", status), "82a26f70b8" + ov::test::compact_hex("catalog_authority_status") + tail},
      {op("catalog_owner_principal", a({s("t"), s("s")})),
       "82a26f70b7" + ov::test::compact_hex("catalog_owner_principal") + tail},
      {op("catalog_binding_status", m({"01", s("s"), "00", s("t")})),
       "82a26f70b6" + ov::test::compact_hex("catalog_binding_status") + tail},
      {op("catalog_request_owner_principal", status),
       "82a26f70bf" + ov::test::compact_hex("catalog_request_owner_principal") + tail},
      {op("catalog_authority_status", m({s("tenant_id"), s(""), s("server_name"), s("")})),
       op("catalog_authority_status", m({s("tenant_id"), s(""), s("server_name"), s("")}))},
  });
}

// ---- the operation's tag and the params

TEST(ConnectorPackOp, TagAndBody) {
  // The payload of the canonical operation that every accepted input below must write.
  const std::string status = m({s("tenant_id"), s("t1"), s("connector"), s("c1")});
  // The single expected output that every accepted input in this test must produce.
  const std::string canonical = op("status", status);
  // The thirteen tags in variant order, whose indexes 0..12 are also accepted as tags.
  const std::string thirteen =
      "one of `status`, `import`, `bind`, `unbind`, `retire`, `reproject`, `reconcile_bodies`, "
      "`reconcile_catalog`, `attest_self_served_catalog`, `catalog_authority_status`, `catalog_owner_principal`, "
      "`catalog_binding_status`, `catalog_request_owner_principal`";
  // A tag given as index 0, as the uint64 0 or positionally all write the status operation. Inside
  // the operation an integer key 00 selects the request field, and tag 13 ("0d") or -1 is refused.
  check(cn::t_connector_pack_op, {
      {m({s("request"), status, s("op"), s("status")}), canonical},
      {m({s("op"), "00", s("request"), status}), canonical},
      {m({s("op"), "cf0000000000000000", s("request"), status}), canonical},
      {a({s("status"), status}), canonical},
      // an integer key inside the operation is the payload's index, never the tag
      {m({s("op"), s("status"), "00", status}), canonical},
      {m({"00", s("status")}), err("missing field `op`")},
      {m({s("request"), status}), err("missing field `op`")},
      {m({s("op"), s("unbind")}), err("missing field `request`")},
      {a({s("import")}), err("invalid length 0, expected struct variant ConnectorPackOp::Import with 1 element")},
      {a({s("import"), kImport.map(), "01"}), err("invalid length 2, expected 1 element in sequence")},
      {"90", err("missing field `op`")},
      {m({s("op"), "0d"}), err("invalid value: integer `13`, expected variant index 0 <= i < 13")},
      {m({s("op"), "ff"}), err("invalid type: integer `-1`, expected variant identifier")},
      {m({s("op"), s("Status")}), err("unknown variant `Status`, expected " + thirteen)},
      {m({s("op"), s("status"), s("request"), status, s("x"), "c0"}), err("unknown field `x`, expected `request`")},
      {m({s("op"), s("status"), s("op"), s("status")}), err("duplicate field `op`")},
      {m({s("op"), s("status"), s("request"), status, s("request"), status}), err("duplicate field `request`")},
      {s("status"), err("invalid type: string \"status\", expected internally tagged enum ConnectorPackOp")},
  });
}

// The params record has the one field "op", whose value is a whole operation. Flattening the tag
// and request into params is refused, because the text "status" is not an operation.
TEST(ConnectorPackParams, OneKeyOp) {
  // The same status payload as TagAndBody, wrapped one level deeper here under the params' single
  // "op" key.
  const std::string status = m({s("tenant_id"), s("t1"), s("connector"), s("c1")});
  // The canonical params: a one-entry map whose "op" value is the two-entry operation.
  const std::string canonical = m({s("op"), op("status", status)});
  // Accepted inputs may key the field by index 0 and give the operation in positional form; index
  // 1, extra keys, nil and arrays are refused.
  check(t_params, {
      {canonical, canonical},
      {m({"00", op("status", status)}), canonical},
      {m({s("op"), a({s("status"), a({s("t1"), s("c1")})})}), canonical},
      {m({"01", op("status", status)}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("op"), op("status", status), s("x"), "c0"}), err("unknown field `x`, expected `op`")},
      {"80", err("missing field `op`")},
      {"c0", err("invalid type: unit value, expected struct variant Method::ConnectorPack")},
      {a({op("status", status)}), err("invalid type: sequence, expected struct variant Method::ConnectorPack")},
      // flattened params: the tag's text is no operation value
      {m({s("op"), s("status"), s("request"), status}),
       err("invalid type: string \"status\", expected internally tagged enum ConnectorPackOp")},
      {m({s("request"), status, s("op"), s("status")}), err("unknown field `request`, expected `op`")},
  });
  // the worked example's params entry, 57 bytes before the 27 of the status request
  EXPECT_EQ(s("params") + canonical,
            "a6706172616d7381a26f7082a26f70a6737461747573a7726571756573" "74" + status);
}

}  // namespace
