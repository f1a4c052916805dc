// Agent templates: template parameters and drafts, instantiate requests and
// template instance references with their bindings maps, the AgentTemplate
// operation and its params; beside them the component kinds every parameter and
// reference carries and the capacity classes and lease demands of a slot. Each
// case is read from hand-written MessagePack and written back in the one
// canonical form; an accepted output must read back to itself.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/agent_library/agent_library.hpp"
#include "protocol/capacity/capacity.hpp"
#include "protocol/component/component.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/identity/identity.hpp"
#include "protocol/method.hpp"
#include "protocol/retrieval/retrieval.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::roundtrip;
using ov::test::s;
using ov::test::repeat;
namespace al = ov::protocol::agent_library;
namespace cp = ov::protocol::component;
namespace cap = ov::protocol::capacity;
using ov::codec::K;
using ov::codec::Type;

// Decoder for the AgentTemplate params record and its single field op. The three request types
// beneath it are checked on their own in RequestRefusals.
const Type t_params{.k = K::Record, .rec = &al::kAgentTemplate};
const Type t_publish{.k = K::Record, .rec = &al::kAgentTemplatePublishRequest};
const Type t_retire{.k = K::Record, .rec = &al::kAgentTemplateRetireRequest};
const Type t_status{.k = K::Record, .rec = &al::kAgentTemplateStatusRequest};

// All 21 kind names in variant-index order, as the unknown-variant message lists them. Index 2 is
// tool and index 20 (fixint 14) is guardrail_rule; the kind tests rely on both.
const std::string kKinds21 =
    "one of `model_profile`, `system_prompt`, `tool`, `toolset`, `mcp_server`, `mcp_prompt`, `mcp_resource`, "
    "`skill`, `ontology`, `schema`, `output_validator`, `predicate`, `shapes`, `a2a_agent_card`, "
    "`decision_record`, `decision_policy`, `decision_head`, `feature_schema`, `rubric`, `nl_template`, "
    "`guardrail_rule`";
// The six operation names in index order. Instantiate is at index 5, which is why index 6 is out
// of range.
const std::string kSixOps = "one of `publish`, `retire`, `current`, `history`, `status`, `instantiate`";

// Component reference whose digest is "d-" plus the id. The kind defaults to tool, which the
// bindings cases rely on.
std::string dep(const std::string& id, const std::string& kind = "tool") {
  return m({s("component_id"), s(id), s("kind"), s(kind), s("definition_digest"), s("d-" + id)});
}

// ---- component kinds

TEST(AgentTemplateKinds, ReadFromEveryFormWrittenAsTheName) {
  const std::string tool = s("tool");
  // A kind is read from its name, or from a one-entry map whose value is nil or an empty map. The
  // map's key may be a name, a bin or an index, and the index may arrive in fixint, uint 8 or uint
  // 64 form. Each form is written back as the plain name.
  check(cp::t_template_param_kind, {
      {tool, tool},
      {m({s("tool"), "c0"}), tool},
      {m({s("tool"), "80"}), tool},
      {m({"02", "c0"}), tool},
      {m({"cc02", "c0"}), tool},
      {m({"cf0000000000000002", "c0"}), tool},
      {m({b("tool"), "c0"}), tool},
      {m({"14", "c0"}), s("guardrail_rule")},
      {s("a2a_agent_card"), s("a2a_agent_card")},
  });
}

TEST(AgentTemplateKinds, Refusals) {
  // Index 21 (fixint 15) is one past guardrail_rule. Index 2 in uint 16 or uint 32 form is not
  // taken as a variant identifier, though its uint 8 and uint 64 forms are. At top level, an empty
  // map has no single key, and a bare integer or bin is neither string nor map. Names match
  // exactly, so Tool and tools are unknown.
  check(cp::t_template_param_kind, {
      {m({s("tool"), "01"}), err("invalid type: integer `1`, expected unit")},
      {m({"15", "c0"}), err("invalid value: integer `21`, expected variant index 0 <= i < 21")},
      {m({s("tool"), "c0", s("skill"), "c0"}), err("invalid value: map, expected map with a single key")},
      {"80", err("invalid value: map, expected map with a single key")},
      {"02", err("invalid type: integer `2`, expected string or map")},
      {b("tool"), err("invalid type: byte array, expected string or map")},
      {s("Tool"), err("unknown variant `Tool`, expected " + kKinds21)},
      {s("tools"), err("unknown variant `tools`, expected " + kKinds21)},
      {m({"cd0002", "c0"}), err("invalid type: integer `2`, expected variant identifier")},
      {m({"ce00000002", "c0"}), err("invalid type: integer `2`, expected variant identifier")},
  });
}

// ---- capacity classes and lease demands

TEST(AgentTemplateCapacity, LeaseDemandsWriteTheirClassByName) {
  // Expected bytes of the gpu lease with amount 0: a two-entry map with the class first and the
  // amount second.
  const std::string lease_gpu0 = "82a5636c617373a3677075a6616d6f756e7400";
  // Expected bytes of the broker lease of 300. The amount is written in uint 16 form whatever form
  // it arrived in.
  const std::string lease_broker300 = "82a5636c617373a662726f6b6572a6616d6f756e74cd012c";
  // Lease demand from a class name and a pre-encoded amount, so the amount's integer form can vary
  // from case to case.
  const auto lease = [](const std::string& cls, const std::string& amount) {
    return m({s("class"), s(cls), s("amount"), amount});
  };
  // Amounts are written in their shortest integer form. Zero in uint 64 form becomes 00, and 300
  // in uint 64 form becomes uint 16. 127 stays a fixint, 128 stays uint 8, and 2^32, too large for
  // uint 32, stays uint 64. The class may arrive as a one-entry map, and the demand as a
  // two-element sequence, but the class is always written as a name. Class names match exactly, so
  // GPU is unknown.
  check(cap::t_lease_demand, {
      {lease("gpu", "00"), lease_gpu0},
      {a({s("gpu"), "cf0000000000000000"}), lease_gpu0},
      {lease("broker", "cf000000000000012c"), lease_broker300},
      {m({s("amount"), "cd012c", s("class"), m({s("broker"), "c0"})}), lease_broker300},
      {lease("llm_generator", "7f"), "82a5636c617373ad6c6c6d5f67656e657261746f72a6616d6f756e747f"},
      {lease("llm_embedding", "cc80"), "82a5636c617373ad6c6c6d5f656d62656464696e67a6616d6f756e74cc80"},
      {lease("worker", "cf0000000100000000"), "82a5636c617373a6776f726b6572a6616d6f756e74cf0000000100000000"},
      {lease("cpu", "00"), "82a5636c617373a3637075a6616d6f756e7400"},
      {lease("GPU", "00"), err("unknown variant `GPU`, expected one of `llm_generator`, `llm_embedding`, `gpu`, "
                               "`worker`, `cpu`, `broker`")},
      {m({s("class"), s("gpu")}), err("missing field `amount`")},
      {a({s("gpu")}), err("invalid length 1, expected struct LeaseDemand with 2 elements")},
      {m({s("class"), s("gpu"), s("amount"), "00", s("cell"), "00"}),
       err("unknown field `cell`, expected `class` or `amount`")},
  });
  // One valid demand, repeated to fill the list up to its limit.
  const std::string one = lease("cpu", "01");
  // A list holds at most six demands. Six read back unchanged, while a seventh element, here nil,
  // draws the count error. Nil in place of the whole list is refused.
  check(cap::t_lease_demand_list, {
      {"90", "90"},
      {a({one, one, one, one, one, one}), a({one, one, one, one, one, one})},
      {a({one, one, one, one, one, one, "c0"}), err("collection exceeds 6 items")},
      {"c0", err("invalid type: unit value, expected an array containing at most 6 items")},
  });
  // A capacity demand is written as three entries in the order cell_id, resource_class, amount,
  // with the class as a plain name.
  check(cap::t_capacity_demand, {
      {m({s("cell_id"), s("c"), s("resource_class"), s("gpu"), s("amount"), "00"}),
       "83" + s("cell_id") + s("c") + "ae7265736f757263655f636c617373a3677075" + s("amount") + "00"},
  });
}

// ---- the params keys of an identity registration: exact names only

TEST(AgentTemplateNeighbours, RegisterIdentityKeysMatchExactly) {
  // Registration params record, whose key names are matched byte for byte.
  const Type t_register{.k = K::Record, .rec = &ov::protocol::identity::kRegisterIdentity};
  const std::string five = "expected one of `agent_id`, `role`, `teams`, `signature`, `roles`";
  // Three of the five fields, so that each case can vary only the keys of role and roles.
  const std::string rest = s("agent_id") + s("a") + s("teams") + "90" + s("signature") + s("s");
  // Canonical write with the fields in declaration order: agent_id, role, teams, signature, roles.
  const std::string written = "85" + s("agent_id") + s("a") + s("role") + s("Agent") + s("teams") + "90" +
                              s("signature") + s("s") + s("roles") + "90";
  // Role and roles may come in either order. A differently cased key, a key with a trailing space
  // or an empty key is unknown, and the message lists all five names.
  check(t_register, {
      {"85" + rest + s("role") + s("Agent") + s("roles") + "90", written},
      {"85" + rest + s("roles") + "90" + s("role") + s("Agent"), written},
      {"85" + rest + s("Role") + s("Agent") + s("roles") + "90", err("unknown field `Role`, " + five)},
      {"85" + rest + s("role ") + s("Agent") + s("roles") + "90", err("unknown field `role `, " + five)},
      {"85" + rest + s("") + s("Agent") + s("roles") + "90", err("unknown field ``, " + five)},
  });
}

// ---- the question a statistical decision answers

const std::string kThirtyTwoI = repeat("69", 32);

TEST(AgentTemplateNeighbours, StatisticalQuestion) {
  namespace dc = ov::protocol::decision;
  // Fifteen question kinds in index order, with rank at index 1.
  const std::string fifteen =
      "one of `route`, `rank`, `classify`, `resolve_entity`, `schema_mapping`, `template_choice`, `retrieval_plan`, "
      "`ingestion_lane`, `enrichment_schedule`, `pre_tool_risk`, `connector_event_triage`, "
      "`connector_tool_choice`, `connector_write_back`, `tool_subset`, `harness_config`";
  // Question built from pre-encoded values, so that kind and safety can be given in any accepted
  // form.
  const auto q = [](const std::string& id, const std::string& kind, const std::string& safety) {
    return m({s("question_id"), id, s("kind"), kind, s("safety"), safety});
  };
  // Canonical x, rank, policy question: the expected output of each alternative form below.
  const std::string rank_policy = q(s("x"), s("rank"), s("policy"));
  // Kind and safety each take a name, a one-entry map with a nil or empty-map value, or an index.
  // Kind 1 is rank and safety 2 is policy, and both come back as names in the order question_id,
  // kind, safety. Safety has five variants, so index 5 is refused. A 32-byte id exceeds the fixstr
  // limit of 31 bytes, so it is written as str 8 with length 32.
  check(dc::t_statistical_question, {
      // the worked bytes of question q1, classify, write_back
      {q(s("q1"), s("classify"), s("write_back")),
       "83ab7175657374696f6e5f6964a27131a46b696e64a8636c617373696679a6736166657479aa77726974655f6261636b"},
      {q(s("q"), s("route"), s("ordinary")),
       "83ab7175657374696f6e5f6964a171a46b696e64a5726f757465a6736166657479a86f7264696e617279"},
      {q(s("q"), s("harness_config"), s("irreversible")),
       "83ab7175657374696f6e5f6964a171a46b696e64ae6861726e6573735f636f6e666967a6736166657479ac6972726576657273"
       "69626c65"},
      {m({s("safety"), s("policy"), s("question_id"), s("x"), s("kind"), s("rank")}), rank_policy},
      {q(s("x"), m({s("rank"), "c0"}), s("policy")), rank_policy},
      {q(s("x"), m({s("rank"), "80"}), s("policy")), rank_policy},
      {q(s("x"), m({"01", "c0"}), m({"02", "c0"})), rank_policy},
      {a({s("x"), s("rank"), s("policy")}), rank_policy},
      // an id of 32 bytes takes the str 8 form
      {q(s(std::string(32, 'i')), s("rank"), s("policy")), q("d920" + kThirtyTwoI, s("rank"), s("policy"))},
      {q(s(""), s("rank"), s("policy")), q(s(""), s("rank"), s("policy"))},
      {q(s("x"), m({s("rank"), "01"}), s("policy")), err("invalid type: integer `1`, expected unit")},
      {q(s("x"), m({"0f", "c0"}), s("policy")), err("invalid value: integer `15`, expected variant index 0 <= i < 15")},
      {q(s("x"), "01", s("policy")), err("invalid type: integer `1`, expected string or map")},
      {q(s("x"), "80", s("policy")), err("invalid value: map, expected map with a single key")},
      {q(s("x"), s("Route"), s("policy")), err("unknown variant `Route`, expected " + fifteen)},
      {q(s("x"), s("rank"), m({"05", "c0"})), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("question_id"), s("x"), s("kind"), s("rank"), s("safety"), s("policy"), s("note"), "c0"}),
       err("unknown field `note`, expected one of `question_id`, `kind`, `safety`")},
      {m({s("question_id"), s("x")}), err("missing field `kind`")},
      {a({s("x"), s("route")}), err("invalid length 2, expected struct StatisticalQuestion with 3 elements")},
      {a({s("x"), s("route"), s("ordinary"), "c0"}), err("invalid length 4, expected 3 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct StatisticalQuestion")},
  });
  // the decide target of a natural-language binding carries one
  check(ov::protocol::retrieval::t_nl_target, {
      {m({s("question"), a({s("x"), s("rank"), s("policy")}), s("target"), s("decide")}),
       m({s("target"), s("decide"), s("question"), rank_policy})},
      {m({s("target"), s("decide"), s("question"), "80"}), err("missing field `question_id`")},
  });
}

// ---- bindings, instantiate requests and template instance references

const Entries kInstantiate{{{"tenant_id", s("t1")}, {"template_id", s("tpl")}, {"entry_revision", "05"},
                            {"agent_id", s("ag")}, {"bindings", m({s("model"), dep("m1", "model_profile")})}}};

TEST(AgentTemplateInstantiate, Accepted) {
  // The full request is canonical and is the expected output of each reordered or positional form.
  const std::string full = kInstantiate.map();
  // Expected form when both optional fields are absent: entry_revision nil and bindings the empty
  // map, still five entries in all.
  const Entries bare = kInstantiate.with("entry_revision", "c0").with("bindings", "80");
  // A four-element sequence stops before bindings and is completed with the empty map. Any u64
  // revision is kept, including 0 and the maximum. A bin agent_id is written back as text.
  check(al::t_agent_template_instantiate_request, {
      {full, full},
      {kInstantiate.reversed().map(), full},
      {kInstantiate.by_index(), full},
      {kInstantiate.seq(), full},
      // neither revision nor bindings: nil and the empty map, five entries in all
      {kInstantiate.without("entry_revision").without("bindings").map(), bare.map()},
      {bare.map(), bare.map()},
      {"94" + bare.values(4), bare.map()},
      // a revision of 0 is a revision, the largest one too
      {kInstantiate.with("entry_revision", "00").map(), kInstantiate.with("entry_revision", "00").map()},
      {kInstantiate.with("entry_revision", "cfffffffffffffffff").map(),
       kInstantiate.with("entry_revision", "cfffffffffffffffff").map()},
      // any text is an identifier
      {kInstantiate.with("tenant_id", s("")).with("agent_id", b("a g")).map(),
       kInstantiate.with("tenant_id", s("")).with("agent_id", s("a g")).map()},
  });
}

TEST(AgentTemplateInstantiate, BindingsAreSortedAndUnique) {
  // Full request with only bindings replaced, so that each case varies the bindings map alone.
  const auto with = [](const std::string& bindings) { return kInstantiate.with("bindings", bindings).map(); };
  // Bindings are written sorted by the bytes of their names, so a prefix comes first (ab before
  // abc), and B (0x42) precedes a (0x61). Of two equal names, the later value stays, and a bin key
  // counts as the same name as its text. A value may be a component reference in sequence form
  // with an indexed kind; index 2 writes back as tool.
  check(al::t_agent_template_instantiate_request, {
      {with(m({s("zeta"), dep("z"), s("alpha"), dep("a"), s("beta"), dep("b")})),
       with(m({s("alpha"), dep("a"), s("beta"), dep("b"), s("zeta"), dep("z")}))},
      {with(m({s("abc"), dep("x"), s("ab"), dep("y")})), with(m({s("ab"), dep("y"), s("abc"), dep("x")}))},
      // the later of two equal names wins; a bin name is the same name
      {with(m({s("k"), dep("first"), b("k"), dep("second")})), with(m({s("k"), dep("second")}))},
      {with(m({s(""), dep("e")})), with(m({s(""), dep("e")}))},
      // a byte order, not a collation: "B" (0x42) before "a" (0x61)
      {with(m({s("a"), dep("1"), s("B"), dep("2")})), with(m({s("B"), dep("2"), s("a"), dep("1")}))},
      // the value is a component reference in any of its forms
      {with(m({s("k"), a({s("c"), m({"02", "c0"}), s("")})})),
       with(m({s("k"), m({s("component_id"), s("c"), s("kind"), s("tool"), s("definition_digest"), s("")})}))},
  });
}

TEST(AgentTemplateInstantiate, Refusals) {
  // Field names in declaration order, as the unknown-field message lists them.
  const std::string five = "one of `tenant_id`, `template_id`, `entry_revision`, `agent_id`, `bindings`";
  // A short sequence reports the index of the first required field it lacks, not its own length.
  // With two elements, entry_revision can default to nil, so the count stops at agent_id, index 3.
  // A third element is read as the revision before the length is judged, so text there is a type
  // error. Bindings must be a map with text keys and full component references, and the revision
  // must be a non-negative integer, not its text.
  check(al::t_agent_template_instantiate_request, {
      {kInstantiate.without("agent_id").map(), err("missing field `agent_id`")},
      {kInstantiate.without("agent_id").without("tenant_id").map(), err("missing field `tenant_id`")},
      {kInstantiate.with("bindings", "c0").map(), err("invalid type: unit value, expected a map")},
      {kInstantiate.with("bindings", "90").map(), err("invalid type: sequence, expected a map")},
      {kInstantiate.with("bindings", m({"01", dep("x")})).map(), err("invalid type: integer `1`, expected a string")},
      {kInstantiate.with("bindings", m({s("k"), "c0"})).map(),
       err("invalid type: unit value, expected struct ComponentDependency")},
      {kInstantiate.with("bindings", m({s("k"), m({s("component_id"), s("c"), s("kind"), s("tool")})})).map(),
       err("missing field `definition_digest`")},
      {kInstantiate.with("entry_revision", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kInstantiate.with("entry_revision", s("5")).map(), err("invalid type: string \"5\", expected u64")},
      {kInstantiate.with("agent", s("x")).map(), err("unknown field `agent`, expected " + five)},
      {m({"05", "c0"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {m({"cd0001", s("x")}), err("invalid type: integer `1`, expected field identifier")},
      {m({s("tenant_id"), s("t"), "00", s("t")}), err("duplicate field `tenant_id`")},
      // short sequences: the position of the first field missing
      {"90", err("invalid length 0, expected struct AgentTemplateInstantiateRequest with 5 elements")},
      {a({s("t")}), err("invalid length 1, expected struct AgentTemplateInstantiateRequest with 5 elements")},
      {a({s("t"), s("x")}), err("invalid length 3, expected struct AgentTemplateInstantiateRequest with 5 elements")},
      {a({s("t"), s("x"), "c0"}),
       err("invalid length 3, expected struct AgentTemplateInstantiateRequest with 5 elements")},
      // the third element is read as the revision before the length matters
      {a({s("t"), s("x"), s("ag")}), err("invalid type: string \"ag\", expected u64")},
      {"96" + kInstantiate.values(5) + "c0", err("invalid length 6, expected 5 elements in sequence")},
      {s("x"), err("invalid type: string \"x\", expected struct AgentTemplateInstantiateRequest")},
  });
}

// Bindings are given out of order, b before a, so the written form shows the sorting. The digest
// "not hex" is accepted as free text, and the revision 128 arrives in uint 8 form.
const Entries kInstanceRef{{{"template_id", s("tpl")}, {"entry_revision", "cc80"}, {"definition_digest", s("not hex")},
                            {"bindings", m({s("b"), dep("b"), s("a"), dep("a")})}}};

TEST(AgentTemplateInstanceRef, ReadAndWritten) {
  // Expected write: the same fields, with the bindings sorted a, b.
  const std::string written = kInstanceRef.with("bindings", m({s("a"), dep("a"), s("b"), dep("b")})).map();
  const std::string four = "one of `template_id`, `entry_revision`, `definition_digest`, `bindings`";
  // Unlike an instantiate request, a reference requires both entry_revision and bindings: leaving
  // either out, or giving nil, is refused. When both are absent, entry_revision is reported as the
  // earlier field. An optional reference reads nil as nil.
  check(al::t_template_instance_ref, {
      {kInstanceRef.map(), written},
      {kInstanceRef.seq(), written},
      {kInstanceRef.by_index(), written},
      {kInstanceRef.with("bindings", "80").with("definition_digest", s("")).map(),
       kInstanceRef.with("bindings", "80").with("definition_digest", s("")).map()},
      {kInstanceRef.with("entry_revision", "00").map(),
       kInstanceRef.with("entry_revision", "00").with("bindings", m({s("a"), dep("a"), s("b"), dep("b")})).map()},
      {kInstanceRef.without("bindings").map(), err("missing field `bindings`")},
      {kInstanceRef.without("bindings").without("entry_revision").map(), err("missing field `entry_revision`")},
      {kInstanceRef.with("bindings", "c0").map(), err("invalid type: unit value, expected a map")},
      {kInstanceRef.with("bindings", "90").map(), err("invalid type: sequence, expected a map")},
      {kInstanceRef.with("entry_revision", "c0").map(), err("invalid type: unit value, expected u64")},
      {kInstanceRef.with("entry_revision", "ff").map(), err("invalid value: integer `-1`, expected u64")},
      {kInstanceRef.with("revision", "00").map(), err("unknown field `revision`, expected " + four)},
      {m({"04", "00"}), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      {"93" + kInstanceRef.values(3), err("invalid length 3, expected struct TemplateInstanceRef with 4 elements")},
      {"95" + kInstanceRef.values(4) + "c0", err("invalid length 5, expected 4 elements in sequence")},
      {"c0", err("invalid type: unit value, expected struct TemplateInstanceRef")},
  });
  // as a library entry's `instantiated_from`: nil when none
  check(al::t_opt_template_instance_ref, {{"c0", "c0"}, {kInstanceRef.seq(), written}});
}

// ---- template parameters and drafts

const Entries kParam{{{"name", s("model")}, {"replaces", s("model_profile")}, {"kind", s("model_profile")},
                      {"required", "c3"}, {"summary", s("the model")}}};

TEST(AgentTemplateParam, ReadAndWritten) {
  // The parameter as written: name, replaces, kind, required, summary.
  const std::string written = kParam.map();
  const std::string five = "one of `name`, `replaces`, `kind`, `required`, `summary`";
  // Required is a MessagePack boolean (c3 true, c2 false); the integer 1, nil and the text true
  // are each refused. Kind accepts the one-entry map form and writes back the name, and a bin
  // summary becomes text. A four-element sequence lacks summary and is refused.
  check(al::t_template_param, {
      {written, written},
      {kParam.reversed().map(), written},
      {kParam.seq(), written},
      {kParam.by_index(), written},
      {kParam.with("required", "c2").with("name", s("")).map(), kParam.with("required", "c2").with("name", s("")).map()},
      {kParam.with("kind", m({s("tool"), "c0"})).map(), kParam.with("kind", s("tool")).map()},
      {kParam.with("summary", b("s")).map(), kParam.with("summary", s("s")).map()},
      {kParam.without("summary").map(), err("missing field `summary`")},
      {kParam.without("kind").without("name").map(), err("missing field `name`")},
      {kParam.with("required", "01").map(), err("invalid type: integer `1`, expected a boolean")},
      {kParam.with("required", "c0").map(), err("invalid type: unit value, expected a boolean")},
      {kParam.with("required", s("true")).map(), err("invalid type: string \"true\", expected a boolean")},
      {kParam.with("kind", s("Tool")).map(), err("unknown variant `Tool`, expected " + kKinds21)},
      {"94" + kParam.values(4), err("invalid length 4, expected struct TemplateParam with 5 elements")},
      {"96" + kParam.values(5) + "c0", err("invalid length 6, expected 5 elements in sequence")},
      {kParam.with("optional", "c2").map(), err("unknown field `optional`, expected " + five)},
      {m({"05", "c0"}), err("invalid value: integer `5`, expected field index 0 <= i < 5")},
      {s("p"), err("invalid type: string \"p\", expected struct TemplateParam")},
  });
}

// A library entry draft as sent (runtime and template reference left out) and
// as its own writer puts it back.
const Entries kBaseIn{{{"agent_id", s("ag")}, {"package_id", s("pkg")}, {"version", s("1")}, {"role", s("r")},
                       {"role_digest", s("rd")}, {"system_prompt", dep("sp", "system_prompt")},
                       {"tools", a({dep("t1")})}, {"skills", "90"}, {"model_profile", dep("mp", "model_profile")},
                       {"model_identity", s("mi")}, {"ontologies", "90"}, {"tenant_id", s("t1")},
                       {"actor_scope", s("scope")}, {"purpose_id", s("p")}, {"policy_digest", s("pd")},
                       {"source_revision", s("sr")}, {"source_revision_digest", s("srd")}}};
// Canonical base draft: kBaseIn read and written through the library draft type, which adds the
// default runtime and a nil instantiated_from. A failed read yields text beginning with error:,
// which the draft test checks first.
std::string base() { return roundtrip(al::t_agent_library_entry_draft, kBaseIn.map()); }

Entries draft() {
  // Template draft with eight fields. Base is the canonical library draft, and params holds two
  // parameters, model and tool.
  return Entries{{{"template_id", s("tpl")}, {"version", s("2")}, {"base", base()},
                  {"params", a({kParam.map(), kParam.with("name", s("tool")).with("kind", s("tool")).map()})},
                  {"tenant_id", s("t1")}, {"actor_scope", s("scope")}, {"purpose_id", s("p")},
                  {"policy_digest", s("pd")}}};
}

TEST(AgentTemplateDraft, ReadAndWritten) {
  // Stops the test if the base failed to read, since every expected output below embeds it.
  ASSERT_EQ(base().rfind("error:", 0), std::string::npos) << base();
  const Entries d = draft();
  const std::string written = d.map();
  const std::string eight = "one of `template_id`, `version`, `base`, `params`, `tenant_id`, `actor_scope`, "
                            "`purpose_id`, `policy_digest`";
  const std::string p = kParam.map();
  const std::string dup = kParam.with("name", s("")).with("replaces", s("nothing in base")).map();
  // A raw base is canonicalised inside the template, so the incomplete kBaseIn reads back to the
  // written form. Params keep their order, including duplicates, empty names and replacements that
  // name nothing in base. Sequences need all eight fields. Key index 3 is params, so a named
  // params key beside it is a duplicate.
  check(al::t_agent_template_draft, {
      {written, written},
      {d.reversed().map(), written},
      {d.seq(), written},
      {d.by_index(), written},
      {d.with("base", kBaseIn.map()).map(), written},
      {d.with("params", "90").map(), d.with("params", "90").map()},
      // repeated names, an empty name, a replacement naming nothing: carried in order
      {d.with("params", a({p, p, dup, p})).map(), d.with("params", a({p, p, dup, p})).map()},
      {d.with("params", a({kParam.seq()})).map(), d.with("params", a({p})).map()},
      {d.without("params").without("base").map(), err("missing field `base`")},
      {d.with("params", m({s("a"), p})).map(), err("invalid type: map, expected a sequence")},
      {d.with("params", a({s("p")})).map(), err("invalid type: string \"p\", expected struct TemplateParam")},
      {d.with("params", a({p, kParam.with("kind", s("tools")).map()})).map(),
       err("unknown variant `tools`, expected " + kKinds21)},
      {d.with("params", a({"94" + kParam.values(4)})).map(),
       err("invalid length 4, expected struct TemplateParam with 5 elements")},
      {d.with("parameters", "90").map(), err("unknown field `parameters`, expected " + eight)},
      {m({"03", "90", "08", "c0"}), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {m({"cd0003", "90"}), err("invalid type: integer `3`, expected field identifier")},
      {m({"03", "90", s("params"), "90"}), err("duplicate field `params`")},
      {"97" + d.values(7), err("invalid length 7, expected struct AgentTemplateDraft with 8 elements")},
      {"99" + d.values(8) + "c0", err("invalid length 9, expected 8 elements in sequence")},
      {d.with("base", "c0").map(), err("invalid type: unit value, expected struct AgentLibraryEntryDraft")},
      {"c0", err("invalid type: unit value, expected struct AgentTemplateDraft")},
  });
}

// ---- the operation and its params

const Entries kContext{{{"request_id", "2a"}, {"principal", s("alice")}, {"caller_principal", s("svc")},
                        {"attempt_nonce", s(std::string(64, 'a'))}, {"tenant_id", s("t1")},
                        {"actor_scope", s("scope")}, {"purpose_id", s("p")}, {"policy_revision", s("r1")},
                        {"policy_digest", s("pd")}, {"policy_decision_id", s("dec")}, {"idempotency_key", s("k")},
                        {"expected_revision", "07"}, {"trace_id", s("tr")}, {"created_at_ms", "cf0000018c00000000"}}};
// Mutation context for the template requests, with an integer request_id, a 64-character text
// nonce, a set expected_revision and a text trace_id.
const std::string kCtx = kContext.map();

// The operation map as given. Its tag key is op, the same name as the outer params field, so
// operations nest op within op.
std::string op(std::initializer_list<std::string> kv) { return m(kv); }
// Wraps an operation under the outer field op.
std::string params(const std::string& operation) { return m({s("op"), operation}); }

TEST(AgentTemplateOperation, EachOperationCanonicalised) {
  const std::string current = op({s("op"), s("current"), s("tenant_id"), s("t"), s("template_id"), s("x")});
  const std::string history = op({s("op"), s("history"), s("tenant_id"), s("t"), s("template_id"), s("x")});
  const std::string retire = op({s("op"), s("retire"), s("request"), m({s("context"), kCtx, s("template_id"), s("x")})});
  const std::string status = op({s("op"), s("status"), s("request"),
                                 m({s("context"), kCtx, s("template_id"), s("x"), s("kind"), s("retire")})});
  const std::string inst = op({s("op"), s("instantiate"), s("request"), kInstantiate.map()});
  // The canonical operation puts the tag first, then its payload fields in declaration order. Keys
  // the payload does not declare are skipped along with their values, including index 7, which is
  // past its two fields; the library operation refuses such keys. In sequence forms, the tag name
  // or index comes first: 2 is current, 3 is history, 5 is instantiate. Nested requests may use
  // index keys, as in the retire request, with key 1 for template_id and key 0 for a positional
  // context.
  check(t_params, {
      // {"op": {"op": "current", ...}}: the worked form of a current operation
      {params(current), "81a26f7083a26f70a763757272656e74a974656e616e745f6964a174ab74656d706c6174655f6964a178"},
      {params(op({s("op"), s("current"), s("tenant_id"), s(""), s("template_id"), s("")})),
       params(op({s("op"), s("current"), s("tenant_id"), s(""), s("template_id"), s("")}))},
      // the tag may stand after the payload
      {params(op({s("template_id"), s("x"), s("tenant_id"), s("t"), s("op"), s("history")})), params(history)},
      // keys the operation does not declare are skipped, with their values
      {params(op({s("op"), s("current"), s("tenant_id"), s("t"), s("template_id"), s("x"), s("note"), a({"01", "02"})})),
       params(current)},
      {params(op({s("op"), s("current"), "07", s("y"), s("tenant_id"), s("t"), s("template_id"), s("x")})),
       params(current)},
      {params(op({s("op"), s("current"), "01", s("x"), "00", s("t")})), params(current)},
      {params(op({b("op"), b("current"), b("tenant_id"), b("t"), s("template_id"), s("x")})), params(current)},
      // sequence forms, tag by name or index
      {params(a({s("current"), s("t"), s("x")})), params(current)},
      {params(a({"02", s("t"), s("x")})), params(current)},
      {params(a({"cf0000000000000003", s("t"), s("x")})), params(history)},
      {m({"00", current}), params(current)},
      {m({b("op"), current}), params(current)},
      {params(op({s("op"), s("retire"), s("request"), a({kCtx, s("x")})})), params(retire)},
      {params(op({s("op"), s("retire"), "00", m({"01", s("x"), "00", kContext.seq()})})), params(retire)},
      {params(op({s("op"), s("status"), s("request"),
                  m({s("context"), kCtx, s("template_id"), s("x"), s("kind"), m({s("retire"), "c0"})})})),
       params(status)},
      {params(op({s("op"), s("status"), s("request"), a({kCtx, s("x"), m({"01", "c0"})})})), params(status)},
      {params(op({s("op"), s("status"), s("request"), a({kCtx, s("x"), m({b("retire"), "80"})})})), params(status)},
      {params(op({s("op"), "05", s("request"), kInstantiate.seq()})), params(inst)},
      {params(a({s("instantiate"), kInstantiate.reversed().map()})), params(inst)},
  });
}

TEST(AgentTemplateOperation, PublishCarriesTheDraft) {
  const Entries d = draft();
  // Publish request carrying the template draft under template, beside the context.
  const std::string publish = op({s("op"), s("publish"), s("request"), m({s("context"), kCtx, s("template"), d.map()})});
  // The request may come as a sequence with the draft positional and the tag after it. A draft
  // missing version is refused from inside the operation.
  check(t_params, {
      {params(publish), params(publish)},
      {params(op({s("request"), a({kCtx, d.seq()}), s("op"), s("publish")})), params(publish)},
      {params(op({s("op"), s("publish"), s("request"), m({s("context"), kCtx, s("template"),
                                                          d.without("version").map()})})),
       err("missing field `version`")},
  });
}

TEST(AgentTemplateOperation, InTheMethodBody) {
  using ov::test::method_body;
  // A valid current operation to embed in the method body.
  const std::string current = op({s("op"), s("current"), s("tenant_id"), s("t"), s("template_id"), s("x")});
  // The same params reached through the method type under AgentTemplate: a current operation reads
  // back unchanged, and an empty params map lacks op.
  check(ov::protocol::t_method, {
      {method_body("AgentTemplate", params(current)), method_body("AgentTemplate", params(current))},
      {method_body("AgentTemplate", "80"), err("missing field `op`")},
  });
}

TEST(AgentTemplateOperation, ParamsRefusals) {
  const std::string current = op({s("op"), s("current"), s("tenant_id"), s("t"), s("template_id"), s("x")});
  // The outer params hold only op. Unlike the operation's payload, they refuse an unknown key and
  // an index past 0, and they refuse a top-level sequence. Key 0 in uint 16 or int 16 form is no
  // field identifier, and a second op, whether by name or by index 0, is a duplicate.
  check(t_params, {
      {"80", err("missing field `op`")},
      {a({current}), err("invalid type: sequence, expected struct variant Method::AgentTemplate")},
      {m({s("op"), current, s("note"), "01"}), err("unknown field `note`, expected `op`")},
      {m({"01", current}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({"cd0000", current}), err("invalid type: integer `0`, expected field identifier")},
      {m({"d000", current}), err("invalid type: integer `0`, expected field identifier")},
      {m({s("op"), current, "00", current}), err("duplicate field `op`")},
  });
}

TEST(AgentTemplateOperation, TagRefusals) {
  // Valid instantiate request, so that tag cases naming instantiate fail on the tag alone.
  const std::string inst = kInstantiate.map();
  // Case with the operation wrapped in params and an expected error.
  const auto refused = [](const std::string& operation, const std::string& message) {
    return ov::test::Case{params(operation), err(message)};
  };
  // The tag must be a text under the key op inside the operation. An empty text or nil is the
  // wrong type, and a map or sequence without the tag, or with it under operation or index 0,
  // lacks op. A bin tag with invalid UTF-8 is reported with the replacement character. The tag is
  // resolved before the payload, so a bad name after a nil request is reported as the bad name.
  // Short sequences are measured per variant: current and history need two payload fields, status
  // needs one.
  check(t_params, {
      refused("a0", "invalid type: string \"\", expected internally tagged enum AgentTemplateOp"),
      refused("c0", "invalid type: unit value, expected internally tagged enum AgentTemplateOp"),
      refused("90", "missing field `op`"),
      refused("80", "missing field `op`"),
      refused(m({s("operation"), s("current"), s("tenant_id"), s("t"), s("template_id"), s("x")}), "missing field `op`"),
      refused(m({"00", s("current")}), "missing field `op`"),
      refused(m({s("op"), "06", s("request"), inst}), "invalid value: integer `6`, expected variant index 0 <= i < 6"),
      refused(m({s("op"), s("Instantiate"), s("request"), inst}), "unknown variant `Instantiate`, expected " + kSixOps),
      refused(m({s("op"), b("cur\xff"), s("request"), inst}), "unknown variant `cur\xef\xbf\xbd`, expected " + kSixOps),
      refused(m({s("op"), "cd0002"}), "invalid type: integer `2`, expected variant identifier"),
      refused(m({s("op"), "ff"}), "invalid type: integer `-1`, expected variant identifier"),
      refused(m({s("op"), s("retire"), s("op"), s("retire")}), "duplicate field `op`"),
      // a bad or repeated tag is reported before a fault of the payload
      refused(m({s("request"), "c0", s("op"), s("bad")}), "unknown variant `bad`, expected " + kSixOps),
      refused(m({s("op"), s("current"), s("tenant_id"), s("t")}), "missing field `template_id`"),
      refused(m({s("op"), s("current"), s("template_id"), s("t")}), "missing field `tenant_id`"),
      refused(m({s("op"), s("current"), s("tenant_id"), s("t"), "00", s("t")}), "duplicate field `tenant_id`"),
      refused(m({s("op"), s("current"), s("tenant_id"), "01"}), "invalid type: integer `1`, expected a string"),
      refused(m({s("op"), s("current"), s("tenant_id"), b("\xff")}), "invalid value: byte array, expected a string"),
      refused(m({s("op"), s("current"), "ff", s("t")}), "invalid type: integer `-1`, expected field identifier"),
      refused(a({s("current"), s("t")}),
              "invalid length 1, expected struct variant AgentTemplateOp::Current with 2 elements"),
      refused(a({s("history")}), "invalid length 0, expected struct variant AgentTemplateOp::History with 2 elements"),
      // the surplus counts the payload elements, the tag not among them
      refused(a({s("current"), s("t"), s("x"), s("y")}), "invalid length 3, expected 2 elements in sequence"),
      refused(a({s("status")}), "invalid length 0, expected struct variant AgentTemplateOp::Status with 1 element"),
      refused(m({s("op"), s("retire"), s("request"), a({kCtx, s("x")}), "00", "c0"}), "duplicate field `request`"),
      refused(m({s("op"), s("publish")}), "missing field `request`"),
      refused(m({s("op"), s("instantiate"), s("request"), kInstantiate.without("agent_id").map()}),
              "missing field `agent_id`"),
  });
}

TEST(AgentTemplateOperation, RequestRefusals) {
  // Request records refuse keys they do not declare, unlike the operation payload. Sequences must
  // match the field count exactly: retire has two fields, context and template_id.
  check(t_retire, {
      {m({s("context"), kCtx, s("template_id"), s("x"), s("reason"), s("r")}),
       err("unknown field `reason`, expected `context` or `template_id`")},
      {a({kCtx, s("x"), s("r")}), err("invalid length 3, expected 2 elements in sequence")},
      {a({kCtx}), err("invalid length 1, expected struct AgentTemplateRetireRequest with 2 elements")},
      {m({"02", s("x")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {s("x"), err("invalid type: string \"x\", expected struct AgentTemplateRetireRequest")},
      {m({s("template_id"), s("x")}), err("missing field `context`")},
  });
  // Publish fields are context and template, and draft is not accepted as a name for template. A
  // nil in either field is refused with the type that field expects.
  check(t_publish, {
      {m({s("context"), kCtx, s("draft"), "c0"}), err("unknown field `draft`, expected `context` or `template`")},
      {a({kCtx}), err("invalid length 1, expected struct AgentTemplatePublishRequest with 2 elements")},
      {"c0", err("invalid type: unit value, expected struct AgentTemplatePublishRequest")},
      {m({s("template"), "c0"}), err("invalid type: unit value, expected struct AgentTemplateDraft")},
      {m({s("context"), "c0"}), err("invalid type: unit value, expected struct AgentLibraryMutationContext")},
  });
  // Status request in which only the kind varies.
  const auto status = [](const std::string& kind) {
    return m({s("context"), kCtx, s("template_id"), s("x"), s("kind"), kind});
  };
  // Kind is read as in the library status: a name, a one-entry map with a nil or empty-map value,
  // or index 1 for retire. The name is resolved first, so withdraw with an integer value is
  // reported as an unknown variant rather than a value error. A status sequence needs all three
  // fields, so two elements are refused.
  check(t_status, {
      {status(s("publish")), status(s("publish"))},
      {status(m({s("retire"), "c0"})), status(s("retire"))},
      {status("80"), err("invalid value: map, expected map with a single key")},
      {status(m({s("retire"), "c0", s("publish"), "c0"})), err("invalid value: map, expected map with a single key")},
      {status(m({s("retire"), "01"})), err("invalid type: integer `1`, expected unit")},
      {status("01"), err("invalid type: integer `1`, expected string or map")},
      {status(b("retire")), err("invalid type: byte array, expected string or map")},
      {status(m({"01", "c0"})), status(s("retire"))},
      {status(m({"02", "c0"})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {status(m({"cd0001", "c0"})), err("invalid type: integer `1`, expected variant identifier")},
      // the name is resolved before the value is looked at
      {status(m({s("withdraw"), "01"})), err("unknown variant `withdraw`, expected `publish` or `retire`")},
      {status(s("Retire")), err("unknown variant `Retire`, expected `publish` or `retire`")},
      {m({s("context"), kCtx, s("template_id"), s("x")}), err("missing field `kind`")},
      {m({s("template_id"), s("x")}), err("missing field `context`")},
      {m({s("context"), kCtx, s("kind"), s("retire"), s("id"), s("x")}),
       err("unknown field `id`, expected one of `context`, `template_id`, `kind`")},
      {m({"03", s("x")}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {a({kCtx, s("x")}), err("invalid length 2, expected struct AgentTemplateStatusRequest with 3 elements")},
  });
}

}  // namespace
