// The agent library operation and the records it carries: each case is read
// from hand-written MessagePack and written back in the one canonical form (the
// operation's tag "operation" first, every record in declaration order with all
// its fields, absent optional values as nil, a draft without a runtime contract
// holding the default contract in full).
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/agent_library/agent_library.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
using ov::test::repeat;
namespace al = ov::protocol::agent_library;

// Decoder type for the params record that holds the field `op`. The operation tests check whole
// params against it, so every case there starts from the outer record rather than from the
// operation itself.
const ov::codec::Type t_params{.k = ov::codec::K::Record, .rec = &al::kAgentLibrary};

// Fourteen context fields, some given as raw MessagePack: request_id is the integer 0, the nonce
// is a 64-byte text in str 8 form, expected_revision and trace_id are nil, and created_at_ms is in
// uint 64 form. The header check in WrittenInFullUnderItsKey relies on the count of fourteen.
const Entries kContext{{{"request_id", "00"}, {"principal", s("alice")}, {"caller_principal", s("svc")},
                        {"attempt_nonce", "d940" + repeat("30", 64)}, {"tenant_id", s("t1")},
                        {"actor_scope", s("scope")}, {"purpose_id", s("p")}, {"policy_revision", s("r1")},
                        {"policy_digest", s("pd")}, {"policy_decision_id", s("dec")}, {"idempotency_key", s("k")},
                        {"expected_revision", "c0"}, {"trace_id", "c0"}, {"created_at_ms", "cf0000018bcfe56800"}}};
// Embedded in every request below. The context cases expect it back unchanged, so it is already in
// canonical form.
const std::string kCtx = kContext.map();

// Component reference from an id and a kind, with a digest of "d-" followed by the id, so distinct
// ids also give distinct digests in the written output.
std::string dep(const std::string& id, const std::string& kind) {
  return m({s("component_id"), s(id), s("kind"), s(kind), s("definition_digest"), s("d-" + id)});
}

// The default runtime contract, written in full.
const std::string kDefaultRuntime =
    m({s("deps_contract"), "c0", s("output_contract"), "c0", s("output_mode"), "c0", s("output_validator_refs"), "90",
       s("toolset_refs"), "90",
       s("model_settings"),
       m({s("temperature_milli"), "c0", s("top_p_milli"), "c0", s("max_output_tokens"), "c0", s("seed"), "c0",
          s("parallel_tool_calls"), "c0", s("stop_sequences"), "90", s("request_timeout_ms"), "c0"}),
       s("retry_policy"), m({s("model_retries"), "00", s("output_retries"), "00"}),
       s("usage_limits"),
       m({s("request_limit"), "c0", s("input_tokens_limit"), "c0", s("output_tokens_limit"), "c0",
          s("tool_calls_limit"), "c0"}),
       s("prompt_mode"), "c0"});

// Nineteen fields in declaration order, with runtime holding the default contract,
// instantiated_from nil and skills the empty array. Its map form is therefore canonical and is the
// expected output of each accepted draft case.
const Entries kDraft{{{"agent_id", s("planner")}, {"package_id", s("pkg")}, {"version", s("1.0.0")},
                      {"role", s("plans")}, {"role_digest", s("abc")}, {"system_prompt", dep("sp", "system_prompt")},
                      {"tools", a({dep("t1", "tool"), dep("t2", "tool")})}, {"skills", "90"},
                      {"model_profile", dep("mp", "model_profile")}, {"model_identity", s("m-1")},
                      {"ontologies", a({dep("o1", "ontology")})}, {"tenant_id", s("t1")}, {"actor_scope", s("scope")},
                      {"purpose_id", s("p")}, {"policy_digest", s("pd")}, {"source_revision", s("r7")},
                      {"source_revision_digest", s("rd")}, {"runtime", kDefaultRuntime}, {"instantiated_from", "c0"}}};
const std::string kDraftMap = kDraft.map();

// Field names in declaration order, as the unknown-field message lists them. Any change to the
// draft's fields or to their order must be mirrored here.
const std::string kDraftNames =
    "one of `agent_id`, `package_id`, `version`, `role`, `role_digest`, `system_prompt`, `tools`, `skills`, "
    "`model_profile`, `model_identity`, `ontologies`, `tenant_id`, `actor_scope`, `purpose_id`, `policy_digest`, "
    "`source_revision`, `source_revision_digest`, `runtime`, `instantiated_from`";

// ---- the mutation context, as the field "context" of a request

TEST(AgentLibraryContext, WrittenInFullUnderItsKey) {
  // Retire request with context first and agent_id second. It is canonical, so it serves as both
  // input and expected output.
  const std::string retire = m({s("context"), kCtx, s("agent_id"), s("a")});
  // the context begins with its key, the 14-entry header and the first key
  EXPECT_EQ(retire.substr(2, 24), "a7636f6e746578748eaa7265");
  // Optional context fields that are left out come back as nil, so dropping expected_revision and
  // trace_id still yields the full retire. Worked case: a key of 0 in uint 64 form selects field
  // 0, request_id, and the decoder then reports the first required field still absent, principal.
  // The same 0 in uint 16 form is not taken as a field index at all.
  check(al::t_agent_library_retire_request, {
      {retire, retire},
      {a({kContext.seq(), s("a")}), retire},
      {m({s("context"), kContext.without("expected_revision").without("trace_id").map(), s("agent_id"), s("a")}),
       retire},
      // a key of the uint 16 form is no field identifier; an index of uint 64 form is one
      {m({s("context"), m({"cd0000", "00"}), s("agent_id"), s("a")}),
       err("invalid type: integer `0`, expected field identifier")},
      {m({s("context"), kContext.by_index(), s("agent_id"), s("a")}), retire},
      {m({s("context"), m({"cf0000000000000000", "00"}), s("agent_id"), s("a")}), err("missing field `principal`")},
  });
}

// ---- entries

TEST(AgentLibraryEntryDraft, CanonicalForm) {
  // Draft lacking both trailing optional fields. It must read back to kDraftMap because runtime
  // defaults to the full contract and instantiated_from defaults to nil.
  const std::string no_runtime = kDraft.without("runtime").without("instantiated_from").map();
  // Short sequences are completed. A 17-element array (array 16 header, count 0x11) stops before
  // runtime, and an 18-element one stops before instantiated_from. In the last case, the map
  // without version has 18 entries under a map 16 header. That header is rewritten to claim 19,
  // and key 2 is appended; 2 is the index of version, after agent_id and package_id. The count
  // then matches and the full draft comes back.
  check(al::t_agent_library_entry_draft, {
      {kDraftMap, kDraftMap},
      {kDraft.reversed().map(), kDraftMap},
      {kDraft.seq(), kDraftMap},
      {kDraft.by_index(), kDraftMap},
      // without runtime and instantiated_from: the default contract and nil, still 19 entries
      {no_runtime, kDraftMap},
      {kDraft.without("runtime").map(), kDraftMap},
      {"dc0011" + kDraft.values(17), kDraftMap},
      {"dc0012" + kDraft.values(18), kDraftMap},
      // texts are free: empty, or a digest that is no digest
      {kDraft.with("agent_id", s("")).with("role_digest", s("abc")).map(),
       kDraft.with("agent_id", s("")).with("role_digest", s("abc")).map()},
      // a component named twice keeps both places
      {kDraft.with("skills", a({dep("s", "skill"), dep("s", "skill")})).map(),
       kDraft.with("skills", a({dep("s", "skill"), dep("s", "skill")})).map()},
      // a bin of valid UTF-8 is a text, written back as str
      {kDraft.with("version", b("1.0.0")).map(), kDraftMap},
      // a template instance: its bindings written in ascending order of their names
      {kDraft.with("instantiated_from", m({s("template_id"), s("tpl"), s("entry_revision"), "03",
                                          s("definition_digest"), s("dd"), s("bindings"),
                                          m({s("b"), dep("x", "tool"), s("a"), dep("y", "skill")})})).map(),
       kDraft.with("instantiated_from", m({s("template_id"), s("tpl"), s("entry_revision"), "03",
                                          s("definition_digest"), s("dd"), s("bindings"),
                                          m({s("a"), dep("y", "skill"), s("b"), dep("x", "tool")})})).map()},
      // the key 2 as a positive fixint sets `version`
      {kDraft.without("version").map().replace(0, 6, "de0013") + "02" + s("1.0.0"), kDraftMap},
  });
}

TEST(AgentLibraryEntryDraft, Refusals) {
  // With several fields absent, the error names the one earliest in declaration order: version
  // before tools, agent_id before role. Field indexes run 0 to 18, so fixint 19 is out of range,
  // and key 2 in uint 16 form is no identifier at all. A 17-element sequence is accepted, but 16
  // is refused as too short. Nil in the runtime slot, by key or by position, is refused rather
  // than defaulted. A bin holding the non-UTF-8 byte 0xff is refused where text is expected.
  check(al::t_agent_library_entry_draft, {
      {s("x"), err("invalid type: string \"x\", expected struct AgentLibraryEntryDraft")},
      {kDraft.without("version").without("tools").map(), err("missing field `version`")},
      {kDraft.without("agent_id").without("role").map(), err("missing field `agent_id`")},
      {kDraft.without("tools").map(), err("missing field `tools`")},
      {kDraft.with("notes", s("n")).map(), err("unknown field `notes`, expected " + kDraftNames)},
      {m({"cd0002", s("1.0.0")}), err("invalid type: integer `2`, expected field identifier")},
      {m({"13", s("x")}), err("invalid value: integer `19`, expected field index 0 <= i < 19")},
      {m({s("role"), s("a"), s("role"), s("b")}), err("duplicate field `role`")},
      {kDraft.with("tools", m({})).map(), err("invalid type: map, expected a sequence")},
      {kDraft.with("tools", a({s("t")})).map(), err("invalid type: string \"t\", expected struct ComponentDependency")},
      // runtime given as nil is not a contract; only a missing one takes the default
      {kDraft.with("runtime", "c0").map(), err("invalid type: unit value, expected struct AgentRuntimeContract")},
      {"dc0012" + kDraft.values(17) + "c0", err("invalid type: unit value, expected struct AgentRuntimeContract")},
      {"dc0010" + kDraft.values(16), err("invalid length 16, expected struct AgentLibraryEntryDraft with 19 elements")},
      {"dc0014" + kDraft.values(19) + "c0", err("invalid length 20, expected 19 elements in sequence")},
      {kDraft.with("version", "c4" "01" "ff").map(), err("invalid value: byte array, expected a string")},
      {kDraft.with("instantiated_from", m({s("template_id"), s("tpl")})).map(), err("missing field `entry_revision`")},
  });
}

// Nine entry reference fields, with entry_revision the integer 0. The refusals show that
// policy_digest is required.
const Entries kRef{{{"tenant_id", s("t1")}, {"agent_id", s("a")}, {"entry_revision", "00"},
                    {"definition_digest", s("dd")}, {"source_revision", s("r")}, {"source_revision_digest", s("rd")},
                    {"actor_scope", s("s")}, {"purpose_id", s("p")}, {"policy_digest", s("pd")}}};

TEST(AgentLibraryEntryRef, Table) {
  const std::string ref = kRef.map();
  // Fixmap header for nine entries: the reference is written as a map keyed by names, not as a
  // sequence.
  EXPECT_EQ(ref.substr(0, 2), "89");
  // entry_revision is an unsigned 64-bit value written in its shortest form. A 0 sent in uint 64
  // form comes back as the single byte 00, while the largest value keeps the uint 64 form. The
  // negative fixint -1 is refused. A sequence must hold all nine fields, and index 9 is one past
  // the last field.
  check(al::t_agent_library_entry_ref, {
      {ref, ref},
      {kRef.seq(), ref},
      {kRef.reversed().map(), ref},
      {kRef.with("entry_revision", "cf0000000000000000").map(), ref},
      {kRef.with("entry_revision", "cfffffffffffffffff").map(), kRef.with("entry_revision", "cfffffffffffffffff").map()},
      {kRef.with("entry_revision", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kRef.without("policy_digest").map(), err("missing field `policy_digest`")},
      {"98" + kRef.values(8), err("invalid length 8, expected struct AgentLibraryEntryRef with 9 elements")},
      {m({"09", s("x")}), err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {"c0", err("invalid type: unit value, expected struct AgentLibraryEntryRef")},
  });
}

// ---- status selectors

TEST(AgentLibraryStatusKind, NameOrOneEntryMap) {
  // The status kind is publish (index 0) or retire (index 1). It is read from a name, or from a
  // one-entry map whose key is a name, a bin or an index and whose value is nil or an empty map,
  // and it is written back as the plain name. A bin is accepted as a map key but refused on its
  // own. Index 1 in uint 16 form is not taken as a variant identifier.
  check(al::t_agent_library_status_kind, {
      {s("publish"), s("publish")},
      {m({s("retire"), "c0"}), s("retire")},
      {m({s("retire"), "80"}), s("retire")},
      {m({b("retire"), "c0"}), s("retire")},
      {m({"01", "c0"}), s("retire")},
      {m({s("retire"), "01"}), err("invalid type: integer `1`, expected unit")},
      {m({}), err("invalid value: map, expected map with a single key")},
      {m({s("retire"), "c0", s("publish"), "c0"}), err("invalid value: map, expected map with a single key")},
      {m({"02", "c0"}), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {m({"cd0001", "c0"}), err("invalid type: integer `1`, expected variant identifier")},
      {s("Retire"), err("unknown variant `Retire`, expected `publish` or `retire`")},
      {b("retire"), err("invalid type: byte array, expected string or map")},
      {"01", err("invalid type: integer `1`, expected string or map")},
  });
}

// ---- requests and the operation

std::string op(std::initializer_list<std::string> kv) { return m({s("op"), m(kv)}); }

TEST(AgentLibraryParams, Operations) {
  // Canonical publish: the tag first, then a request holding the context and the canonical draft.
  const std::string publish = op({s("operation"), s("publish"), s("request"), m({s("context"), kCtx, s("entry"), kDraftMap})});
  const std::string retire = op({s("operation"), s("retire"), s("request"), m({s("context"), kCtx, s("agent_id"), s("a")})});
  // Current and history carry tenant_id and agent_id beside the tag, with no request wrapper.
  const std::string current = op({s("operation"), s("current"), s("tenant_id"), s("t"), s("agent_id"), s("a")});
  const std::string history = op({s("operation"), s("history"), s("tenant_id"), s("t"), s("agent_id"), s("a")});
  // The status request adds kind after agent_id, with retire as a plain name being its canonical
  // form.
  const std::string status = op({s("operation"), s("status"), s("request"),
                                 m({s("context"), kCtx, s("agent_id"), s("a"), s("kind"), s("retire")})});
  // In a sequence, the tag comes first as a name or a variant index, and the payload follows.
  // Indexes run publish 0 to status 4, so 2 is current and 3 in uint 64 form is history. Payload
  // field indexes do not count the tag: key 1 in the history map is agent_id. The outer field op
  // may itself be keyed by index 0 or by a bin.
  check(t_params, {
      {publish, publish},
      {op({s("operation"), s("publish"), s("request"),
           a({kContext.seq(), kDraft.without("runtime").without("instantiated_from").map()})}),
       publish},
      {retire, retire},
      {current, current},
      {history, history},
      {status, status},
      // the current params byte for byte
      {op({s("operation"), s("current"), s("tenant_id"), s(""), s("agent_id"), s("")}),
       "81a26f7083a96f7065726174696f6ea763757272656e74a974656e616e745f6964a0a86167656e745f6964a0"},
      // the tag may stand anywhere; it is written first
      {op({s("agent_id"), s("a"), s("tenant_id"), s("t"), s("operation"), s("history")}), history},
      {op({b("operation"), s("history"), b("tenant_id"), s("t"), "01", s("a")}), history},
      // sequence forms, by name or by index
      {m({s("op"), a({s("current"), s("t"), s("a")})}), current},
      {m({s("op"), a({"02", s("t"), s("a")})}), current},
      {m({"00", a({"cf0000000000000003", s("t"), s("a")})}), history},
      {m({b("op"), a({s("retire"), a({kCtx, s("a")})})}), retire},
      {op({s("operation"), s("status"), s("request"),
           m({s("context"), kCtx, s("agent_id"), s("a"), s("kind"), m({s("retire"), "c0"})})}),
       status},
  });
}

TEST(AgentLibraryParams, Refusals) {
  // Valid context and agent_id body, reused where only the surrounding tag or request type should
  // cause the refusal.
  const std::string ctx_agent = m({s("context"), kCtx, s("agent_id"), s("a")});
  // Refusals at each level: the outer params, the tag, the payload and the nested requests. The
  // current payload refuses a key it does not declare, and an index past agent_id. In sequence
  // forms, a short payload is measured against the variant's own field count, and a surplus counts
  // payload elements only: three after the tag against two expected. Status needs three fields, so
  // the two-element retire shape is refused. An empty map given as kind has no single key.
  check(t_params, {
      {a({m({s("operation"), s("current")})}), err("invalid type: sequence, expected struct variant Method::AgentLibrary")},
      {m({}), err("missing field `op`")},
      {m({s("op"), s("current")}), err("invalid type: string \"current\", expected internally tagged enum AgentLibraryOp")},
      {m({s("op"), a({})}), err("missing field `operation`")},
      {m({"01", "c0"}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({s("ops"), "c0"}), err("unknown field `ops`, expected `op`")},
      {m({"cd0000", "c0"}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("op"), m({s("operation"), s("current"), s("tenant_id"), s("t"), s("agent_id"), s("a")}), s("op"), "c0"}),
       err("duplicate field `op`")},
      {op({s("operation"), s("Current"), s("tenant_id"), s("t"), s("agent_id"), s("a")}),
       err("unknown variant `Current`, expected one of `publish`, `retire`, `current`, `history`, `status`")},
      {op({s("operation"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {op({s("operation"), "cd0002"}), err("invalid type: integer `2`, expected variant identifier")},
      {op({s("operation"), s("current"), s("tenant_id"), s("t"), s("agent_id"), s("a"), s("extra"), "01"}),
       err("unknown field `extra`, expected `tenant_id` or `agent_id`")},
      {op({s("operation"), s("current"), s("tenant_id"), s("t"), s("agent_id"), s("a"), "02", "01"}),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {op({s("operation"), s("retire"), s("operation"), s("retire"), s("request"), ctx_agent}),
       err("duplicate field `operation`")},
      // a bad tag is reported before a fault of the payload that precedes it
      {op({s("extra"), "01", s("operation"), s("nope")}),
       err("unknown variant `nope`, expected one of `publish`, `retire`, `current`, `history`, `status`")},
      {op({s("op"), s("current"), s("tenant_id"), s("t"), s("agent_id"), s("a")}), err("missing field `operation`")},
      {op({s("operation"), s("current"), s("tenant_id"), s("t")}), err("missing field `agent_id`")},
      {m({s("op"), a({s("current"), s("t")})}),
       err("invalid length 1, expected struct variant AgentLibraryOp::Current with 2 elements")},
      {m({s("op"), a({s("current"), s("t"), s("a"), s("x")})}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("op"), a({s("publish")})}),
       err("invalid length 0, expected struct variant AgentLibraryOp::Publish with 1 element")},
      {op({s("operation"), s("retire"), s("request"), "01"}),
       err("invalid type: integer `1`, expected struct AgentLibraryRetireRequest")},
      {op({s("operation"), s("retire"), s("request"), a({kCtx, s("a"), s("b")})}),
       err("invalid length 3, expected 2 elements in sequence")},
      {op({s("operation"), s("retire"), s("request"), m({s("context"), kCtx})}), err("missing field `agent_id`")},
      {op({s("operation"), s("retire"), s("request"), m({"02", s("a")})}),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {op({s("operation"), s("status"), s("request"), m({"03", s("a")})}),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {op({s("operation"), s("status"), s("request"), ctx_agent}), err("missing field `kind`")},
      {op({s("operation"), s("status"), s("request"), m({s("agent_id"), s("a")})}), err("missing field `context`")},
      {op({s("operation"), s("status"), s("request"), a({kCtx, s("a")})}),
       err("invalid length 2, expected struct AgentLibraryStatusRequest with 3 elements")},
      {op({s("operation"), s("status"), s("request"), m({s("context"), kCtx, s("agent_id"), s("a"), s("kind"), "80"})}),
       err("invalid value: map, expected map with a single key")},
      {op({s("operation"), s("publish"), s("request"), m({s("context"), kCtx, s("agent_id"), s("a")})}),
       err("unknown field `agent_id`, expected `context` or `entry`")},
      {op({s("operation"), s("current"), s("tenant_id"), "01", s("agent_id"), s("a")}),
       err("invalid type: integer `1`, expected a string")},
  });
}

}  // namespace
