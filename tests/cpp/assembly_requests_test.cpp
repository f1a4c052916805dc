// Agent assembly requests: the candidate sources with their library scopes and
// declared options, topology requirements and caps, assembly requirements and
// constraints, the decision policy reference and solver budget, and the
// AgentAssemble, CapabilityCoverage and GuardrailEntailment params. Each case is
// read from hand-written MessagePack and written back in the one canonical form;
// an accepted output must read back to itself.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/assembly/assembly.hpp"

namespace {

using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::header;
using ov::test::list;
using ov::test::m;
using ov::test::s;
namespace as = ov::protocol::assembly;
using ov::codec::K;
using ov::codec::Type;

// The three method params have no exported type, so each is wrapped here as a record type for
// check; their cases show each params record takes exactly one field, `request`.
const Type t_assemble{.k = K::Record, .rec = &as::kAgentAssemble};
const Type t_coverage{.k = K::Record, .rec = &as::kCapabilityCoverage};
const Type t_guardrail{.k = K::Record, .rec = &as::kGuardrailEntailment};

// The scope with no kinds and no bound, and the requirements with every field at
// its default, as they are written back.
const std::string kScopeEmpty = m({s("kinds"), "90", s("classification_under"), "c0"});
// The constraints as the writer emits them with nothing set: the four limits are nil (c0), the two
// require flags are false (c2), and both modality lists are empty arrays (90), in the same key
// order the unknown-field message lists.
const std::string kConstraintsDefault =
    m({s("max_components"), "c0", s("context_budget_tokens"), "c0", s("cost_budget"), "c0",
       s("max_p95_latency_ms"), "c0", s("require_tools"), "c2", s("require_structured_output"), "c2",
       s("modalities_in"), "90", s("modalities_out"), "90"});
// Builds the written AssemblyRequirements with every field at its default except tasks, which the
// caller passes already encoded, as in requirements_written(list(32, s("x"))) for the 32-item
// limit. No topology key is written, because a nil topology read in is dropped on output.
std::string requirements_written(const std::string& tasks = "90") {
  return m({s("tasks"), tasks, s("capabilities"), "90", s("task_mappings"), "90", s("unmapped_task_digests"), "90",
            s("constraints"), kConstraintsDefault, s("pins"), "90", s("denies"), "90"});
}
// The default policy as written back: a map that holds only its `policy` tag, with no other
// entries.
const std::string kDefaultPolicy = m({s("policy"), s("default")});
// One pinned component, used as a pin in requirements and as the component of a pinned policy;
// PolicyAndSolver shows that its positional form with c1, tool and d1 reads to the same value.
const std::string kDep =
    m({s("component_id"), s("c1"), s("kind"), s("tool"), s("definition_digest"), s("d1")});

// ---- guardrail entailment

TEST(AssemblyGuardrail, ParamsAndRequestForms) {
  // Both the expected output and an accepted input: the canonical form names `request`, and inside
  // it tenant_id comes before task_iri.
  const std::string written = m({s("request"), m({s("tenant_id"), s("t"), s("task_iri"), s("urn:x")})});
  // Used only in rejected cases, so any error there must come from the outer params shape and not
  // from the request.
  const std::string req = m({s("tenant_id"), s("t"), s("task_iri"), s("urn:x")});
  // Inputs that are accepted include field index 0 for `request`, a positional request,
  // byte-string keys, keys out of order, and integer keys 1 and a 64-bit 0 read as field indexes.
  // A byte-string value holding valid UTF-8 is read as a string, but \xff is rejected. The params
  // themselves must be a map: the sequence form is rejected. Too short a sequence gets an error
  // that names the struct, while too long a sequence gets only the element count.
  check(t_guardrail, {
      {written, written},
      {m({"00", a({s("t"), s("urn:x")})}), written},
      {m({b("request"), m({s("task_iri"), s("urn:x"), b("tenant_id"), s("t")})}), written},
      {m({s("request"), m({"01", s("urn:x"), "cf0000000000000000", b("t")})}), written},
      {m({s("request"), m({s("tenant_id"), s(""), s("task_iri"), s("")})}),
       m({s("request"), m({s("tenant_id"), "a0", s("task_iri"), "a0"})})},
      {a({req}), err("invalid type: sequence, expected struct variant Method::GuardrailEntailment")},
      {m({s("request"), req, s("trace"), "c0"}), err("unknown field `trace`, expected `request`")},
      {m({"01", req}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {"80", err("missing field `request`")},
      {m({s("request"), req, s("request"), "c0"}), err("duplicate field `request`")},
      {m({s("request"), m({s("tenant_id"), s("t")})}), err("missing field `task_iri`")},
      {m({s("request"), m({s("task_iri"), s("i")})}), err("missing field `tenant_id`")},
      {m({s("request"), a({s("t")})}),
       err("invalid length 1, expected struct GuardrailEntailmentRequest with 2 elements")},
      {m({s("request"), a({s("t"), s("i"), s("x")})}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("request"), m({s("tenant_id"), "01", s("task_iri"), s("i")})}),
       err("invalid type: integer `1`, expected a string")},
      {m({s("request"), m({s("tenant_id"), b("\xff"), s("task_iri"), s("i")})}),
       err("invalid value: byte array, expected a string")},
      {m({s("request"), m({s("tenant_id"), s("t"), s("task_iri"), s("i"), s("graph"), s("g")})}),
       err("unknown field `graph`, expected `tenant_id` or `task_iri`")},
      {m({s("request"), m({"02", s("t")})}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("request"), "01"}), err("invalid type: integer `1`, expected struct GuardrailEntailmentRequest")},
  });
}

// ---- capability coverage

TEST(AssemblyCoverage, RequestForms) {
  // The canonical coverage request: requirements are written with every default and the scope is
  // written as kScopeEmpty.
  const std::string written =
      m({s("request"), m({s("tenant_id"), s("t"), s("requirements"), requirements_written(), s("candidates"),
                         kScopeEmpty})});
  // The shared tail of the unknown-field message, with names in field-index order 0 to 2, so index
  // 3 is the first one out of range.
  const std::string three =
      "one of `tenant_id`, `requirements`, `candidates`";
  // An empty map or an empty array as requirements fills in every default, and a scope without
  // classification_under gets nil. The third input mixes a byte-string key, index 2 for candidates
  // with a two-element positional scope, and requirements given last, and it still writes the same
  // canonical map.
  check(t_coverage, {
      {m({s("request"), m({s("tenant_id"), s("t"), s("requirements"), "80", s("candidates"), m({s("kinds"), "90"})})}),
       written},
      {m({s("request"), a({s("t"), "90", a({"90"})})}), written},
      {m({s("request"), m({b("tenant_id"), s("t"), "02", a({"90", "c0"}), s("requirements"), "90"})}), written},
      {m({s("request"), m({b("tenant"), s("t")})}), err("unknown field `tenant`, expected " + three)},
      {m({s("request"), m({s("tenant_id"), s("t")})}), err("missing field `requirements`")},
      {m({s("request"), m({"03", s("t")})}), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("request"), a({s("t"), "80"})}),
       err("invalid length 2, expected struct CapabilityCoverageRequest with 3 elements")},
      {m({s("request"), a({s("t"), "80", a({"90"}), "c0"})}), err("invalid length 4, expected 3 elements in sequence")},
      {a({"80"}), err("invalid type: sequence, expected struct variant Method::CapabilityCoverage")},
  });
}

// ---- assembly requirements and constraints

TEST(AssemblyRequirements, DefaultsAndBounds) {
  // All eight accepted names, topology among them, even though requirements_written never emits
  // topology.
  const std::string eight =
      "one of `tasks`, `capabilities`, `task_mappings`, `unmapped_task_digests`, `constraints`, `pins`, `denies`, "
      "`topology`";
  // An empty map gives every default, and a one-element array sets only tasks. Tasks and
  // task_mappings are capped at 32 and pins and denies at 64. A list of 33 or 65 nils fails on its
  // count and not on the type of its elements, so the length is checked first. Nil tasks is
  // rejected, whereas nil topology is accepted and dropped. Index 8 and a nine-element sequence
  // are both past the eight fields.
  check(as::t_assembly_requirements, {
      {"80", requirements_written()},
      {a({a({s("a")})}), requirements_written(a({s("a")}))},
      {m({s("topology"), "c0"}), requirements_written()},
      {m({s("tasks"), list(32, s("x"))}), requirements_written(list(32, s("x")))},
      {m({s("tasks"), list(33, "c0")}), err("collection exceeds 32 items")},
      {m({s("denies"), list(65, s("x"))}), err("collection exceeds 64 items")},
      {m({s("pins"), list(65, "c0")}), err("collection exceeds 64 items")},
      {m({s("task_mappings"), list(33, "c0")}), err("collection exceeds 32 items")},
      {m({s("tasks"), "c0"}), err("invalid type: unit value, expected an array containing at most 32 items")},
      {m({s("pins"), "90", s("pins"), "90"}), err("duplicate field `pins`")},
      {m({s("skills"), "90"}), err("unknown field `skills`, expected " + eight)},
      {m({"08", "90"}), err("invalid value: integer `8`, expected field index 0 <= i < 8")},
      {a({"90", "90", "90", "90", "90", "90", "90", "c0", "c0"}), err("invalid length 9, expected 8 elements in sequence")},
      {"01", err("invalid type: integer `1`, expected struct AssemblyRequirements")},
  });
  // 64 denies and one pin are kept in order.
  const std::string denies = list(64, s("d"));
  // Exactly 64 denies sit on the limit and are accepted. Both lists come back in the order they
  // were given.
  check(as::t_assembly_requirements, {
      {m({s("pins"), a({kDep}), s("denies"), denies}),
       m({s("tasks"), "90", s("capabilities"), "90", s("task_mappings"), "90", s("unmapped_task_digests"), "90",
          s("constraints"), kConstraintsDefault, s("pins"), a({kDep}), s("denies"), denies})},
  });
}

// A claimed task mapping has three fields: text_digest, task_iris and provenance. Both text_digest
// and provenance are required.
TEST(AssemblyRequirements, ClaimedTaskMappings) {
  // Provenance with only producer set; the other two fields are optional on input.
  const std::string prov = m({s("producer"), s("p")});
  // The writer fills in model_profile and prompt_digest as nil, after producer.
  const std::string prov_written = m({s("producer"), s("p"), s("model_profile"), "c0", s("prompt_digest"), "c0"});
  // The mapping as written: a byte-string digest "ab" comes back as the string "ab", and empty
  // task_iris stays an empty array.
  const std::string mapping_written = m({s("text_digest"), s("ab"), s("task_iris"), "90", s("provenance"), prov_written});
  // The whole requirements output with the one mapping in place and all other fields defaulted.
  const std::string out = m({s("tasks"), "90", s("capabilities"), "90", s("task_mappings"), a({mapping_written}),
                             s("unmapped_task_digests"), "90", s("constraints"), kConstraintsDefault, s("pins"), "90",
                             s("denies"), "90"});
  // The accepted input gives provenance by index 2. task_iris holds at most 8 entries, so nine
  // fail, even in the positional mapping. A two-element positional mapping fails, so all three
  // fields must be present in that form.
  check(as::t_assembly_requirements, {
      {m({s("task_mappings"), a({m({s("text_digest"), b("ab"), s("task_iris"), "90", "02", prov})})}), out},
      {m({s("task_mappings"), a({a({s("ab"), list(9, s("i")), prov})})}), err("collection exceeds 8 items")},
      {m({s("task_mappings"), a({m({s("task_iris"), "90"})})}), err("missing field `text_digest`")},
      {m({s("task_mappings"), a({m({s("text_digest"), s("ab"), s("task_iris"), "90"})})}),
       err("missing field `provenance`")},
      {m({s("task_mappings"), a({m({s("task_iri"), "90"})})}),
       err("unknown field `task_iri`, expected one of `text_digest`, `task_iris`, `provenance`")},
      {m({s("task_mappings"), a({m({"03", "90"})})}),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {m({s("task_mappings"), a({a({s("ab"), "90"})})}),
       err("invalid length 2, expected struct ClaimedTaskMapping with 3 elements")},
  });
}

// Every constraint is optional: empty map, empty array and explicit nil all give
// kConstraintsDefault.
TEST(AssemblyRequirements, Constraints) {
  // The eight names in field-index order, as reported for the unknown `latency` key.
  const std::string eight =
      "one of `max_components`, `context_budget_tokens`, `cost_budget`, `max_p95_latency_ms`, `require_tools`, "
      "`require_structured_output`, `modalities_in`, `modalities_out`";
  // A cost budget that is already canonical: max_micros is 1000 as a MessagePack uint16 (cd03e8)
  // and strict is true (c3), so it is written back unchanged.
  const std::string budget = m({s("currency"), s("EUR"), s("max_micros"), "cd03e8", s("strict"), "c3"});
  // In the full positional case, max_components 5 read as uint8 (cc05) is written as fixint 05, so
  // the writer picks the smallest width. context_budget_tokens keeps 2^32, which max_components
  // rejects as beyond u32. Latency 0 stays present rather than becoming nil. A negative fixint ff
  // is -1 and fails u32. Each modality list holds at most 16 items, and a nine-element sequence is
  // one too many.
  check(as::t_assembly_constraints, {
      {"80", kConstraintsDefault},
      {m({s("max_components"), "c0"}), kConstraintsDefault},
      {a({}), kConstraintsDefault},
      {a({"cc05", "cf0000000100000000", budget, "00", "c3", "c3", a({s("text")}), a({s("image")})}),
       m({s("max_components"), "05", s("context_budget_tokens"), "cf0000000100000000", s("cost_budget"), budget,
          s("max_p95_latency_ms"), "00", s("require_tools"), "c3", s("require_structured_output"), "c3",
          s("modalities_in"), a({s("text")}), s("modalities_out"), a({s("image")})})},
      {m({s("require_tools"), "c0"}), err("invalid type: unit value, expected a boolean")},
      {m({s("max_components"), "cf0000000100000000"}),
       err("invalid value: integer `4294967296`, expected u32")},
      {m({s("max_p95_latency_ms"), "ff"}), err("invalid value: integer `-1`, expected u32")},
      {m({s("modalities_in"), list(17, s("x"))}), err("collection exceeds 16 items")},
      {m({s("cost_budget"), m({s("currency"), s("EUR"), s("max_micros"), "00"})}), err("missing field `strict`")},
      {m({s("latency"), "00"}), err("unknown field `latency`, expected " + eight)},
      {a({"c0", "c0", "c0", "c0", "c2", "c2", "90", "90", "c0"}), err("invalid length 9, expected 8 elements in sequence")},
  });
}

// ---- topology requirements, caps and capacity scope

TEST(AssemblyTopology, RequirementsCapsAndScope) {
  // Caps with width 2, depth 1 and rounds 3. max_tokens is left out and is then not written.
  const std::string caps = m({s("max_width"), "02", s("max_depth"), "01", s("max_rounds"), "03"});
  // A capacity scope with one cell and its priority lane given by name.
  const std::string scope = m({s("cells"), a({s("c")}), s("priority"), s("hydration")});
  // The canonical form without a deadline: a nil or absent deadline_ms is not written, which
  // leaves five keys.
  const std::string written = m({s("task_classes"), a({s("k")}), s("subtasks"), "04", s("per_agent_subtasks"), "02",
                                 s("caps"), caps, s("capacity"), scope});
  // The canonical form with a deadline, spelled out as a six-entry map header (86) followed by
  // each key and value. deadline_ms sits between per_agent_subtasks and caps, and 1000 is written
  // as uint16 cd03e8.
  const std::string with_deadline =
      "86" + s("task_classes") + a({s("k")}) + s("subtasks") + "04" + s("per_agent_subtasks") + "02" +
      s("deadline_ms") + "cd03e8" + s("caps") + caps + s("capacity") + scope;
  // The reordered input with a nil deadline writes to `written`. The positional input carries the
  // deadline as uint32 ce000003e8, three-element caps, and a priority given as the map {2: nil},
  // which is variant index 2 (hydration); all of this comes back in named form. task_classes holds
  // at most 8. capacity is required, and subtasks must fit u32.
  check(as::t_topology_requirements, {
      {written, written},
      {m({s("capacity"), scope, s("caps"), caps, s("per_agent_subtasks"), "02", s("subtasks"), "04",
          s("task_classes"), a({s("k")}), s("deadline_ms"), "c0"}),
       written},
      {a({a({s("k")}), "04", "02", "ce000003e8", a({"02", "01", "03"}), a({a({s("c")}), m({"02", "c0"})})}),
       with_deadline},
      {a({a({s("k")}), "04", "02"}), err("invalid length 4, expected struct TopologyRequirements with 6 elements")},
      {m({s("task_classes"), list(9, s("k"))}), err("collection exceeds 8 items")},
      {m({s("task_classes"), a({s("k")}), s("subtasks"), "04", s("per_agent_subtasks"), "02", s("caps"), caps}),
       err("missing field `capacity`")},
      {m({s("caps"), caps, s("caps"), caps}), err("duplicate field `caps`")},
      {m({"06", "00"}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {m({s("subtasks"), "cf0000000100000000"}), err("invalid value: integer `4294967296`, expected u32")},
  });
  // Caps read from three or four positional elements, and max_tokens keeps a 2^32 value. Each of
  // the first three caps is a u8, so 256 (cd0100) fails. Two or five elements are rejected.
  check(as::t_topology_caps, {
      {a({"00", "00", "00"}), m({s("max_width"), "00", s("max_depth"), "00", s("max_rounds"), "00"})},
      {a({"00", "00", "00", "cf0000000100000000"}),
       m({s("max_width"), "00", s("max_depth"), "00", s("max_rounds"), "00", s("max_tokens"), "cf0000000100000000"})},
      {m({s("max_width"), "cd0100"}), err("invalid value: integer `256`, expected u8")},
      {a({"00", "00"}), err("invalid length 2, expected struct TopologyCaps with 4 elements")},
      {a({"00", "00", "00", "00", "00"}), err("invalid length 5, expected 4 elements in sequence")},
      {m({s("width"), "00"}),
       err("unknown field `width`, expected one of `max_width`, `max_depth`, `max_rounds`, `max_tokens`")},
  });
}

// The capacity lane can be given as a name, as a map from variant name to nil, or as a map keyed
// by variant index. A bare integer is not accepted.
TEST(AssemblyTopology, CapacityLaneInTheScope) {
  // Builds a scope with empty cells and the priority already encoded, so each case varies only the
  // lane.
  const auto scope = [](const std::string& priority) { return m({s("cells"), "90", s("priority"), priority}); };
  // The canonical scope, where the lane is always written as a plain name.
  const std::string hydration = scope(s("hydration"));
  // The first case reads the lane as {hydration: nil} and writes it as the string. There are four
  // lanes, indexes 0 to 3, so key 4 fails. The bare integer 2 and the unknown name bulk are both
  // rejected.
  check(as::t_topology_requirements, {
      {a({"90", "00", "00", "c0", a({"00", "00", "00"}), scope(m({s("hydration"), "c0"}))}),
       m({s("task_classes"), "90", s("subtasks"), "00", s("per_agent_subtasks"), "00", s("caps"),
          m({s("max_width"), "00", s("max_depth"), "00", s("max_rounds"), "00"}), s("capacity"), hydration})},
      {m({s("capacity"), scope(m({"cc04", "c0"}))}), err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {m({s("capacity"), scope("02")}), err("invalid type: integer `2`, expected string or map")},
      {m({s("capacity"), scope(s("bulk"))}),
       err("unknown variant `bulk`, expected one of `interactive`, `orchestration`, `hydration`, "
           "`background_ingestion`")},
  });
}

// ---- candidate sources, scopes and declared options

TEST(AssemblyCandidates, Sources) {
  // A plan with an empty ops list, used as the graph variant's second field.
  const std::string plan = m({s("ops"), "90"});
  // Canonical graph source: the `source` tag comes first, followed by graph and plan.
  const std::string graph = m({s("source"), s("graph"), s("graph"), s("g"), s("plan"), plan});
  // The three variant names, in index order 0 to 2, as listed for an unknown variant.
  const std::string three = "one of `agent_library`, `graph`, `declared`";
  // The tag may come after the other fields. In positional form the first element is the tag, by
  // index 01 or by name, and the variant's fields follow. Inside a variant, integer keys index
  // that variant's own fields, so 01 is plan. A map tag given as an integer is rejected. Both an
  // empty map and an empty array lack the tag. Length errors count only the elements after the
  // tag, and declared allows at most 64 options.
  check(as::t_candidate_source, {
      {graph, graph},
      {m({s("graph"), s("g"), s("plan"), plan, s("source"), s("graph")}), graph},
      {a({"01", s("g"), a({"90"})}), graph},
      {a({s("declared"), "90"}), m({s("source"), s("declared"), s("options"), "90"})},
      {m({s("source"), s("agent_library"), s("scope"), a({a({s("tool")}), s("public")})}),
       m({s("source"), s("agent_library"), s("scope"),
          m({s("kinds"), a({s("tool")}), s("classification_under"), s("public")})})},
      {a({"03"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {m({b("source"), b("graph"), b("graph"), b("g"), "01", plan}), graph},
      {m({s("source"), "01", s("source"), "01"}), err("duplicate field `source`")},
      {m({s("source"), "cd0001"}), err("invalid type: integer `1`, expected variant identifier")},
      {a({s("Graph")}), err("unknown variant `Graph`, expected " + three)},
      {m({s("source"), s("graph"), s("source"), s("graph")}), err("duplicate field `source`")},
      {"80", err("missing field `source`")},
      {"90", err("missing field `source`")},
      {m({s("source"), s("agent_library"), s("scope"), a({"90"}), s("plan"), plan}),
       err("unknown field `plan`, expected `scope`")},
      {m({s("source"), s("graph"), s("plan"), plan}), err("missing field `graph`")},
      {m({s("source"), s("graph"), s("graph"), s("g")}), err("missing field `plan`")},
      {a({s("graph"), s("g")}), err("invalid length 1, expected struct variant CandidateSource::Graph with 2 elements")},
      {a({s("graph"), s("g"), plan, "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {a({s("declared"), list(65, "c0")}), err("collection exceeds 64 items")},
      {"01", err("invalid type: integer `1`, expected internally tagged enum CandidateSource")},
  });
}

// A scope requires kinds, so an empty positional array fails, while a one-element array leaves
// classification_under nil. At most 16 kinds are allowed, and kind names must match the listed
// lowercase names exactly, so Tool fails.
TEST(AssemblyCandidates, ScopesAndOptions) {
  check(as::t_library_candidate_scope, {
      {m({s("kinds"), "90"}), kScopeEmpty},
      {m({s("kinds"), "90", s("classification_under"), "c0"}), kScopeEmpty},
      {a({list(16, s("tool"))}), m({s("kinds"), list(16, s("tool")), s("classification_under"), "c0"})},
      {a({list(17, "c0")}), err("collection exceeds 16 items")},
      {m({s("kinds"), "c0"}), err("invalid type: unit value, expected an array containing at most 16 items")},
      {"90", err("invalid length 0, expected struct LibraryCandidateScope with 2 elements")},
      {a({"90", "c0", "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("kinds"), a({s("Tool")})}), err("unknown variant `Tool`, expected one of `model_profile`, "
                                            "`system_prompt`, `tool`, `toolset`, `mcp_server`, `mcp_prompt`, "
                                            "`mcp_resource`, `skill`, `ontology`, `schema`, `output_validator`, "
                                            "`predicate`, `shapes`, `a2a_agent_card`, `decision_record`, "
                                            "`decision_policy`, `decision_head`, `feature_schema`, `rubric`, "
                                            "`nl_template`, `guardrail_rule`")},
  });
  // An option given only its id: the writer adds classification, numbers and texts as empty
  // arrays.
  const std::string only_id =
      m({s("option_id"), s("o"), s("classification"), "90", s("numbers"), "90", s("texts"), "90"});
  // A positional number entry holds key then q32, so int8 -1 (d0ff) is written back as fixint ff.
  // A text entry given with its keys reversed is written key first. The limits are 16
  // classification labels, 32 numbers and 8 texts. An empty sequence fails because option_id is
  // required.
  check(as::t_declared_option, {
      {m({s("option_id"), s("o")}), only_id},
      {a({s("o")}), only_id},
      {a({s("o"), a({s("l")}), a({a({s("k"), "d0ff"})}), a({m({s("text"), s("v"), s("key"), s("k")})})}),
       m({s("option_id"), s("o"), s("classification"), a({s("l")}), s("numbers"),
          a({m({s("key"), s("k"), s("q32"), "ff"})}), s("texts"), a({m({s("key"), s("k"), s("text"), s("v")})})})},
      {m({s("classification"), "90"}), err("missing field `option_id`")},
      {m({s("option_id"), s("o"), s("classification"), list(17, "c0")}), err("collection exceeds 16 items")},
      {m({s("option_id"), s("o"), s("numbers"), list(33, "c0")}), err("collection exceeds 32 items")},
      {m({s("option_id"), s("o"), s("texts"), list(9, "c0")}), err("collection exceeds 8 items")},
      {m({s("option_id"), s("o"), s("texts"), "c0"}),
       err("invalid type: unit value, expected an array containing at most 8 items")},
      {m({s("option_id"), s("o"), s("score"), "00"}),
       err("unknown field `score`, expected one of `option_id`, `classification`, `numbers`, `texts`")},
      {m({s("option_id"), s("o"), s("numbers"), a({m({s("key"), s("k"), s("value"), "00"})})}),
       err("unknown field `value`, expected `key` or `q32`")},
      {"90", err("invalid length 0, expected struct DeclaredOption with 4 elements")},
      {a({s("o"), "90", "90", "90", "90"}), err("invalid length 5, expected 4 elements in sequence")},
  });
}

// ---- the assembly request

TEST(AssemblyRequest, MinimalAndFull) {
  // Canonical minimal request: no templates and a nil solver, with the default policy map.
  const std::string written = m({s("tenant_id"), s("t"), s("requirements"), requirements_written(), s("candidates"),
                                 kScopeEmpty, s("templates"), "90", s("policy"), kDefaultPolicy, s("solver"), "c0"});
  // A template entry with all eight fields; composed_work_ceiling is 10 (0a).
  const std::string entry = m({s("tenant_id"), s("t"), s("graph_id"), s("g"), s("entry_revision"), "01",
                               s("definition_digest"), s("d"), s("actor_scope"), s("a"), s("purpose_id"), s("p"),
                               s("policy_digest"), s("pd"), s("composed_work_ceiling"), "0a"});
  // Pinned policy in canonical form: the tag comes first, followed by its one field, component.
  const std::string pinned = m({s("policy"), s("pinned"), s("component"), kDep});
  // Solver budget with node_budget 10000 as uint16 (cd2710) and max_why_not_per_slot 3.
  const std::string solver = m({s("node_budget"), "cd2710", s("max_why_not_per_slot"), "03"});
  // The full request, which both reads to itself and is the target of the positional full input.
  const std::string full = m({s("tenant_id"), s("t"), s("requirements"), requirements_written(), s("candidates"),
                              kScopeEmpty, s("templates"), a({entry}), s("policy"), pinned, s("solver"), solver});
  // The six field names in index order 0 to 5.
  const std::string six = "one of `tenant_id`, `requirements`, `candidates`, `templates`, `policy`, `solver`";
  // A bare "default" string is not a policy; the policy must be a tagged map or a positional
  // array. Policy is required, while templates and solver may be left out: five positional
  // elements leave solver nil. Solver cc03 is written as 03. templates allows at most 8 entries,
  // so exactly 8 are accepted, and nil templates is rejected. A non-UTF-8 key is reported with
  // U+FFFD (ef bf bd) in its place. An int8-encoded 0 (d000) key is not taken as a field
  // identifier.
  check(as::t_assembly_request, {
      {m({s("tenant_id"), s("t"), s("requirements"), "80", s("candidates"), m({s("kinds"), "90"}), s("policy"),
          s("default")}),
       err("invalid type: string \"default\", expected internally tagged enum DecisionPolicyRef")},
      {m({s("tenant_id"), s("t"), s("requirements"), "80", s("candidates"), m({s("kinds"), "90"}), s("policy"),
          kDefaultPolicy}),
       written},
      {m({s("policy"), kDefaultPolicy, s("solver"), "c0", s("candidates"), a({"90"}), s("requirements"), "90",
          s("tenant_id"), s("t")}),
       written},
      {a({s("t"), "80", a({"90"}), "90", a({s("default")})}), written},
      {written, written},
      {full, full},
      {a({s("t"), "80", a({"90"}), a({entry}), a({s("pinned"), kDep}), a({"cd2710", "cc03"})}), full},
      {a({s("t"), "80", a({"90"})}), err("invalid length 4, expected struct AssemblyRequest with 6 elements")},
      {a({s("t"), "80", a({"90"}), "90", kDefaultPolicy, "c0", "c0"}),
       err("invalid length 7, expected 6 elements in sequence")},
      {a({s("t"), "80", a({"90"}), list(9, "c0"), kDefaultPolicy}), err("collection exceeds 8 items")},
      {a({s("t"), "80", a({"90"}), list(8, entry), kDefaultPolicy}),
       m({s("tenant_id"), s("t"), s("requirements"), requirements_written(), s("candidates"), kScopeEmpty,
          s("templates"), list(8, entry), s("policy"), kDefaultPolicy, s("solver"), "c0"})},
      {a({s("t"), "80", a({"90"}), "c0", kDefaultPolicy}),
       err("invalid type: unit value, expected an array containing at most 8 items")},
      {m({s("tenant_id"), s("t"), s("requirements"), "80", s("candidates"), a({"90"})}), err("missing field `policy`")},
      {m({s("requirements"), "80", s("candidates"), a({"90"})}), err("missing field `tenant_id`")},
      {m({s("tenant_id"), s("t"), s("tenant_id"), s("t")}), err("duplicate field `tenant_id`")},
      {m({s("tenant"), s("t")}), err("unknown field `tenant`, expected " + six)},
      {m({"06", s("t")}), err("invalid value: integer `6`, expected field index 0 <= i < 6")},
      {m({b("ten\xff" "ant"), s("t")}), err("unknown field `ten\xef\xbf\xbd" "ant`, expected " + six)},
      {m({"d000", s("t")}), err("invalid type: integer `0`, expected field identifier")},
      {"c0", err("invalid type: unit value, expected struct AssemblyRequest")},
  });
}

// Policy tag handling and solver budget bounds, with every case built on the same positional
// request.
TEST(AssemblyRequest, PolicyAndSolver) {
  // Builds a five-or-six-element positional request in which only policy and solver vary, so each
  // case exercises just those two fields.
  const auto with = [](const std::string& policy, const std::string& solver) {
    return a({s("t"), "80", a({"90"}), "90", policy, solver});
  };
  // The canonical output for the given policy and solver, with the other fields at their defaults.
  const auto written = [](const std::string& policy, const std::string& solver) {
    return m({s("tenant_id"), s("t"), s("requirements"), requirements_written(), s("candidates"), kScopeEmpty,
              s("templates"), "90", s("policy"), policy, s("solver"), solver});
  };
  // The canonical pinned policy, which is reached from three different input shapes below.
  const std::string pinned = m({s("policy"), s("pinned"), s("component"), kDep});
  // Variant index 01 selects pinned, and its component can be positional. In positional form,
  // default takes no elements after the tag and pinned takes exactly one. There are two variants,
  // so index 2 fails. A positional solver [0,0] gives both fields as 0. Both solver fields are
  // required, and max_why_not_per_slot is a u8, so 256 fails.
  check(as::t_assembly_request, {
      // A default policy passes its other entries over; a pinned one may name its tag last.
      {with(m({s("policy"), s("default"), s("component"), kDep}), "c0"), written(kDefaultPolicy, "c0")},
      {with(m({s("component"), kDep, s("policy"), s("pinned")}), "c0"), written(pinned, "c0")},
      {with(m({s("policy"), "01", s("component"), a({s("c1"), s("tool"), s("d1")})}), "c0"), written(pinned, "c0")},
      {with(m({s("component"), kDep}), "c0"), err("missing field `policy`")},
      {with(m({s("policy"), s("pinned")}), "c0"), err("missing field `component`")},
      {with(m({s("policy"), s("pinned"), s("head"), "c0"}), "c0"), err("unknown field `head`, expected `component`")},
      {with(a({s("pinned")}), "c0"),
       err("invalid length 0, expected struct variant DecisionPolicyRef::Pinned with 1 element")},
      {with(m({s("policy"), s("custom")}), "c0"),
       err("unknown variant `custom`, expected `default` or `pinned`")},
      {with(m({s("policy"), "02"}), "c0"), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {with(m({s("policy"), "01", s("policy"), "00"}), "c0"), err("duplicate field `policy`")},
      {with(a({s("default"), "c0"}), "c0"), err("invalid length 1, expected 0 elements in sequence")},
      {with(a({s("pinned"), kDep, "c0"}), "c0"), err("invalid length 2, expected 1 element in sequence")},
      {with(kDefaultPolicy, a({"00", "00"})),
       written(kDefaultPolicy, m({s("node_budget"), "00", s("max_why_not_per_slot"), "00"}))},
      {with(kDefaultPolicy, m({s("node_budget"), "01"})), err("missing field `max_why_not_per_slot`")},
      {with(kDefaultPolicy, a({"01"})), err("invalid length 1, expected struct SolverBudget with 2 elements")},
      {with(kDefaultPolicy, m({s("node_budget"), "01", s("max_why_not_per_slot"), "cd0100"})),
       err("invalid value: integer `256`, expected u8")},
      {with(kDefaultPolicy, "01"), err("invalid type: integer `1`, expected struct SolverBudget")},
  });
}

// AgentAssemble params wrap one request, which may itself be given positionally.
TEST(AssemblyRequest, Params) {
  // The positional minimal request, with the policy given as a positional default.
  const std::string req = a({s("t"), "80", a({"90"}), "90", a({s("default")})});
  // Expected params output, with the request written in full canonical form.
  const std::string written =
      m({s("request"), m({s("tenant_id"), s("t"), s("requirements"), requirements_written(), s("candidates"),
                          kScopeEmpty, s("templates"), "90", s("policy"), kDefaultPolicy, s("solver"), "c0"})});
  // `request` is accepted by name or by field index 0. The params themselves must be a map with
  // exactly one `request`.
  check(t_assemble, {
      {m({s("request"), req}), written},
      {m({"00", req}), written},
      {a({req}), err("invalid type: sequence, expected struct variant Method::AgentAssemble")},
      {m({s("request"), req, s("request"), req}), err("duplicate field `request`")},
      {m({s("req"), req}), err("unknown field `req`, expected `request`")},
      {"80", err("missing field `request`")},
  });
}

}  // namespace
