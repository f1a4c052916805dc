// The AgentComponent operation and the records it nests: each case is read from
// hand-written MessagePack and written back in the one canonical form. The
// component text rule is checked through the evaluation reference of a measured
// fact, the only place that applies it.
#include <gtest/gtest.h>

#include <string>

#include "case_helpers.hpp"
#include "protocol/component/component.hpp"
#include "protocol/query/operators2.hpp"

namespace {

using ov::test::Entries;
using ov::test::a;
using ov::test::b;
using ov::test::check;
using ov::test::err;
using ov::test::m;
using ov::test::s;
using ov::test::repeat;
namespace cp = ov::protocol::component;

const ov::codec::Type t_params{.k = ov::codec::K::Record, .rec = &cp::kAgentComponent};

// ---- the component text rule

std::string run_ref(const std::string& id, const std::string& digest) {
  return m({s("evaluation_id"), s(id), s("digest"), s(digest)});
}

TEST(AgentComponentTextRule, LengthEndsAndControls) {
  // Each failure of the rule gives one of these two fixed messages, whichever fact holds the
  // reference; only the field name at the end tells an identifier fault from a digest fault.
  const std::string bad_id = err("agent component latency_observed_ref.evaluation_id is invalid");
  const std::string bad_digest = err("agent component latency_observed_ref.digest is invalid");
  // The limit counts bytes: 4096 one-byte characters pass and 4097 fail.
  const std::string x4096(4096, 'x'), x4097(4097, 'x');
  // U+00E9 takes two bytes in UTF-8, so 2000 copies are 4000 bytes and pass, while 2049 copies are
  // 4098 bytes and fail, even though 2049 characters is well under the 4096 the ASCII run shows to
  // be allowed.
  const std::string e2000 = repeat("\u00e9", 2000), e2049 = repeat("\u00e9", 2049);
  // One case: the text, and whether the rule must accept it.
  struct Text {
    std::string text;
    bool ok;
  };
  // Whitespace is refused at either end, ASCII or not (tab, newline, U+00A0, U+3000), so a text
  // made only of such characters fails, and so does the empty text. Inside a text, plain, no-break
  // and ideographic spaces pass, while tab, newline, DEL and U+0085 are refused anywhere.
  const Text texts[] = {
      {"e", true}, {"", false}, {x4096, true}, {x4097, false}, {e2000, true}, {e2049, false},
      {" e", false}, {"e ", false}, {"\te", false}, {"e\n", false}, {"\u00a0e", false}, {"e\u3000", false},
      {"a b", true}, {"a\u00a0b", true}, {"a\u3000b", true}, {"a\tb", false}, {"a\nb", false},
      {"a\x7f" "b", false}, {"a\u0085b", false}, {" ", false}, {"\u3000\u00a0", false}, {"\u00e9\u4e2d", true},
  };
  // Each text is placed in each field in turn, with the other field set to a passing value, so a
  // failure can only come from the text under test.
  for (const Text& t : texts) {
    // The identifier is tested first; the digest only once the identifier passed.
    const std::string as_id = run_ref(t.text, "d"), as_digest = run_ref("e", t.text);
    // A passing text must come back unchanged in canonical form; a failing one must give the
    // message for the field it sat in.
    check(cp::t_evaluation_run_ref, {{as_id, t.ok ? as_id : bad_id}, {as_digest, t.ok ? as_digest : bad_digest}});
    // The predicate is also called directly, so it must agree with the decoder; only the first 20
    // bytes are printed on a mismatch, since some cases run to thousands.
    EXPECT_EQ(cp::agent_component_text_ok(t.text), t.ok) << t.text.substr(0, 20);
  }
  // Both fields break the rule here, and only the identifier's message is expected.
  check(cp::t_evaluation_run_ref, {{run_ref("", " bad "), bad_id}});
  // Read elsewhere, the reference carries the same texts unchecked.
  check(cp::t_observation_ref, {{run_ref("", "d "), run_ref("", "d ")}});
}

// ---- observation references and measured facts

TEST(AgentComponentObservationRef, Forms) {
  // Every accepted form below must reduce to this one canonical reference.
  const std::string ref = run_ref("e", "d");
  // The reference is accepted keyed by name in any order, as a two-element sequence, or keyed by
  // field index 0 and 1. A one-element sequence, index 2 and an unknown name are refused, the last
  // with the list of the two known names.
  check(cp::t_observation_ref, {
      {m({s("digest"), s("d"), s("evaluation_id"), s("e")}), ref},
      {a({s("e"), s("d")}), ref},
      {m({"00", s("e"), "01", s("d")}), ref},
      {a({s("e")}), err("invalid length 1, expected struct ObservationRef with 2 elements")},
      {m({"02", s("e")}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({s("evaluation_id"), s("e"), s("digest"), s("d"), s("run"), s("r")}),
       err("unknown field `run`, expected `evaluation_id` or `digest`")},
  });
}

// A measured fact pairs a value of low, medium or high with an evaluation reference; the last case
// shows that the reference inside it is held to the text rule.
TEST(AgentComponentMeasuredFact, Forms) {
  const std::string ref = run_ref("e", "d");
  // Canonical output puts value ahead of evaluation_run_ref, the reverse of the first input's
  // order.
  const std::string medium = m({s("value"), s("medium"), s("evaluation_run_ref"), ref});
  // The value is read as its name, as a one-key map whose content is unit or an empty map, or as a
  // one-key map keyed by variant index (1 is medium). Non-unit content, an empty map and a wrongly
  // cased name are refused. Index 1 written as a two-byte integer is refused as a field
  // identifier. A short sequence and a long one give different messages, and an empty map reports
  // `value` first.
  check(cp::t_measured_proficiency, {
      {m({s("evaluation_run_ref"), ref, s("value"), s("medium")}), medium},
      {a({s("medium"), ref}), medium},
      {m({s("value"), m({s("medium"), "c0"}), s("evaluation_run_ref"), ref}), medium},
      {m({s("value"), m({s("medium"), "80"}), s("evaluation_run_ref"), ref}), medium},
      {m({s("value"), m({"01", "c0"}), s("evaluation_run_ref"), ref}), medium},
      {m({s("value"), m({s("medium"), "00"}), s("evaluation_run_ref"), ref}),
       err("invalid type: integer `0`, expected unit")},
      {m({s("value"), "80", s("evaluation_run_ref"), ref}), err("invalid value: map, expected map with a single key")},
      {m({s("value"), s("Medium"), s("evaluation_run_ref"), ref}),
       err("unknown variant `Medium`, expected one of `low`, `medium`, `high`")},
      {m({"00", s("low"), "02", ref}), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {m({"cd0001", ref}), err("invalid type: integer `1`, expected field identifier")},
      {m({s("value"), s("low"), s("evaluation_run_ref"), ref, s("note"), s("n")}),
       err("unknown field `note`, expected `value` or `evaluation_run_ref`")},
      {a({s("medium")}), err("invalid length 1, expected struct MeasuredFact with 2 elements")},
      {a({s("medium"), ref, "c0"}), err("invalid length 3, expected 2 elements in sequence")},
      {"80", err("missing field `value`")},
      {m({s("value"), s("low"), s("evaluation_run_ref"), run_ref(" e", "d")}),
       err("agent component latency_observed_ref.evaluation_id is invalid")},
  });
  // Same record shape with another value set: nested sequence forms are expanded to the keyed
  // form, and an empty digest still fails the text rule.
  check(cp::t_measured_stopping_behaviour, {
      {a({s("over_verifies"), a({s("e"), s("d")})}), m({s("value"), s("over_verifies"), s("evaluation_run_ref"), ref})},
      {a({s("stops_early"), a({s("e"), s("")})}), err("agent component latency_observed_ref.digest is invalid")},
  });
}

// ---- cost statement

const std::string kPublisher = m({s("source"), s("publisher")});
// Canonical cost: six keys in fixed order (currency, the three micro amounts, price_source,
// quality); the two per-token amounts come out unit when not given.
const std::string kCost = m({s("currency"), s("USD"), s("per_call_micros"), "05", s("input_per_mtok_micros"), "c0",
                             s("output_per_mtok_micros"), "c0", s("price_source"), kPublisher, s("quality"),
                             s("measured")});

// Price sources come in three kinds, publisher, operator and connector_pack, each readable by name
// or by variant index, keyed or as a sequence; every accepted case must end in the canonical cost.
TEST(AgentComponentCost, CostFactsAndPriceSources) {
  // The two per-token amounts as they appear, unit, when the input leaves them out.
  const std::string tail = s("input_per_mtok_micros") + "c0" + s("output_per_mtok_micros") + "c0";
  // Builds the canonical cost by hand, with the 86 header counting six entries, so that only the
  // price source differs from kCost.
  auto cost_with = [&](const std::string& source) {
    return "86" + s("currency") + s("USD") + s("per_call_micros") + "05" + tail + s("price_source") + source +
           s("quality") + s("measured");
  };
  // Operator source in canonical form: the tag first, then reference.
  const std::string op = m({s("source"), s("operator"), s("reference"), s("r")});
  // Connector-pack source in canonical form: tag, connector, entry_digest.
  const std::string pack = m({s("source"), s("connector_pack"), s("connector"), s("c"), s("entry_digest"), s("D")});
  // A publisher source ignores an extra key, and its sequence form must be otherwise empty, while
  // an operator source refuses an unknown key. Variant index 1 names connector_pack and 3 is out
  // of range; quality keyed by index 0 reads as measured. An integer key at this level gives
  // `unexpected map key`, unlike the records above, which read integers as field indexes. When a
  // field is absent, the missing-field error wins over the unknown `note`.
  check(cp::t_cost_facts, {
      {m({s("quality"), s("measured"), s("price_source"), kPublisher, s("per_call_micros"), "05", s("currency"),
          s("USD")}), kCost},
      {m({s("currency"), s("USD"), s("per_call_micros"), "05", s("price_source"),
          m({s("reference"), s("r"), s("source"), s("operator")}), s("quality"), s("measured")}), cost_with(op)},
      {m({s("currency"), s("USD"), s("per_call_micros"), "05", s("price_source"), a({s("operator"), s("r")}),
          s("quality"), s("measured")}), cost_with(op)},
      {m({s("currency"), s("USD"), s("per_call_micros"), "05", s("price_source"), m({s("source"), "01", s("connector"),
          s("c"), s("entry_digest"), s("D")}), s("quality"), m({"00", "c0"})}), cost_with(pack)},
      {m({s("currency"), s("USD"), s("per_call_micros"), "05", s("price_source"),
          m({s("source"), s("publisher"), s("extra"), "01"}), s("quality"), s("measured")}), kCost},
      {m({s("currency"), s("USD"), s("per_call_micros"), "05", s("price_source"), a({s("publisher")}), s("quality"),
          s("measured")}), kCost},
      {m({s("currency"), s("USD"), s("price_source"), a({s("publisher"), s("x")}), s("quality"), s("measured")}),
       err("invalid length 1, expected 0 elements in sequence")},
      {m({s("currency"), s("USD"), s("price_source"), a({s("operator")}), s("quality"), s("measured")}),
       err("invalid length 0, expected struct variant PriceSource::Operator with 1 element")},
      {m({s("currency"), s("USD"), s("price_source"), m({s("source"), s("operator"), s("ref"), s("r")}), s("quality"),
          s("measured")}), err("unknown field `ref`, expected `reference`")},
      {m({s("currency"), s("USD"), s("price_source"), m({s("source"), "03"}), s("quality"), s("measured")}),
       err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {m({s("currency"), s("USD"), s("price_source"), m({s("connector"), s("c")}), s("quality"), s("measured")}),
       err("missing field `source`")},
      {m({s("currency"), s("USD"), s("price_source"), kPublisher, s("quality"), s("guessed")}),
       err("unknown variant `guessed`, expected one of `measured`, `estimated`, `declared`, `unavailable`")},
      // A key beside the six is refused only once the six were read, without a list.
      {m({s("currency"), s("USD"), s("note"), "01", s("price_source"), kPublisher, s("quality"), s("measured")}),
       err("unknown field `note`")},
      {m({s("currency"), s("USD"), "00", "01", s("price_source"), kPublisher, s("quality"), s("measured")}),
       err("unexpected map key")},
      {m({s("note"), "01", s("currency"), s("USD"), s("quality"), s("measured")}), err("missing field `price_source`")},
      {m({s("note"), "01", s("currency"), s("USD"), s("price_source"), kPublisher}), err("missing field `quality`")},
      {m({s("note"), "01", s("price_source"), kPublisher, s("quality"), s("measured")}),
       err("missing field `currency`")},
      {m({s("currency"), s("USD"), s("price_source"), kPublisher, s("price_source"), kPublisher}),
       err("duplicate field `price_source`")},
      {a({s("USD")}), err("invalid type: sequence, expected struct CostFacts")},
  });
}

// Short sequences fill in the trailing fields, and latency values are held to the unsigned 32-bit
// range.
TEST(AgentComponentCost, DeclaredCostAndLatency) {
  // Canonical declared cost: currency followed by three amounts that come out unit when absent.
  const std::string cost = m({s("currency"), s("EUR"), s("per_call_micros"), "c0", s("input_per_mtok_micros"), "c0",
                              s("output_per_mtok_micros"), "c0"});
  // A one-element sequence is enough, since only currency is needed. Five elements or none are
  // refused, and an unknown key lists all four names.
  check(cp::t_declared_cost, {
      {a({s("EUR")}), cost},
      {m({s("currency"), s("EUR"), s("note"), "01"}),
       err("unknown field `note`, expected one of `currency`, `per_call_micros`, `input_per_mtok_micros`, "
           "`output_per_mtok_micros`")},
      {a({s("EUR"), "c0", "c0", "c0", "c0"}), err("invalid length 5, expected 4 elements in sequence")},
      {a({}), err("invalid length 0, expected struct DeclaredCost with 4 elements")},
  });
  // Canonical latency, with p50 ahead of p95.
  const std::string latency = m({s("p50_ms"), "cd03e8", s("p95_ms"), "0a"});
  // 4294967295 is the largest value accepted; 4294967296 and -1 are refused as outside u32, and
  // p95_ms must be present.
  check(cp::t_declared_latency, {
      {a({"cd03e8", "0a"}), latency},
      {a({"00", "ceffffffff"}), m({s("p50_ms"), "00", s("p95_ms"), "ceffffffff"})},
      {a({"00", "cf0000000100000000"}), err("invalid value: integer `4294967296`, expected u32")},
      {a({"00", "ff"}), err("invalid value: integer `-1`, expected u32")},
      {m({s("p50_ms"), "00"}), err("missing field `p95_ms`")},
  });
}

// ---- facts

const std::string kModalities = m({s("input"), "90", s("output"), "90"});
// Canonical tool facts: twelve keys, namely the tag, effect and required_scopes, then eight fields
// that default to unit and modalities, which defaults to two empty lists.
const std::string kTool = m({s("facts"), s("tool"), s("effect"), s("read"), s("required_scopes"), "90",
                             s("input_schema_digest"), "c0", s("output_schema_digest"), "c0", s("read_only_hint"), "c0",
                             s("destructive_hint"), "c0", s("idempotent_hint"), "c0", s("open_world_hint"), "c0",
                             s("modalities"), kModalities, s("cost"), "c0", s("latency_declared"), "c0"});

// Only the profile fields that must be given, in canonical order; the cases add the measured facts
// and the optional cost and latency fields themselves.
const Entries kProfile{{{"provider", s("p")}, {"model_identity", s("m")}, {"context_window_tokens", "cd2000"},
                        {"max_output_tokens", "cd1000"}, {"supports_tools", "c3"},
                        {"supports_structured_output", "c2"}, {"supports_vision", "c2"}}};

// Builds a facts record whose first key is the `facts` tag, followed by the entries of e in their
// given order, so reversed or altered entry lists still keep the tag at the front.
std::string facts(const std::string& tag, const Entries& e) {
  return Entries{{{"facts", s(tag)}}}.items.size() ? [&] {
    Entries all{{{"facts", s(tag)}}};
    // Entries go in after the tag, in e's order.
    for (const auto& kv : e.items) all.items.push_back(kv);
    return all.map();
  }() : std::string();
}

// Covers all five variants of the facts, their keyed and sequence forms, and how each one treats
// keys it does not know.
TEST(AgentComponentFacts, Variants) {
  // Reference shared by the measured facts added below.
  const std::string ref = run_ref("e", "d");
  // A measured stopping fact; when present it is kept in the output.
  const std::string stopping = m({s("value"), s("balanced"), s("evaluation_run_ref"), ref});
  // Expected profile output: the input's fields plus modalities written as two empty lists, and
  // cost, latency_declared and latency_observed_ref written as unit.
  const Entries profile_out = kProfile.with("modalities", kModalities).with("cost", "c0")
                                  .with("latency_declared", "c0").with("latency_observed_ref", "c0");
  // Opaque and tool facts drop unknown keys, integer keys included: tool's index 11 lies past its
  // fields 0 to 10 and is still ignored, while a sequence longer than the variant is refused.
  // Index 2 names tool. A tool sequence needs effect and required_scopes and may hold up to eleven
  // elements. The tag is refused in the wrong case, as index 5, as a two-byte integer, and when
  // the record is unit. Effect is a name or a one-key map; modalities may not be unit and cost may
  // not be a sequence.
  check(cp::t_agent_component_facts, {
      {m({s("facts"), s("opaque")}), m({s("facts"), s("opaque")})},
      {m({s("x"), "01", s("facts"), s("opaque"), "05", a({"c0"})}), m({s("facts"), s("opaque")})},
      {a({s("opaque")}), m({s("facts"), s("opaque")})},
      {a({s("opaque"), "c0"}), err("invalid length 1, expected 0 elements in sequence")},
      {m({s("facts"), "02", s("effect"), s("read"), s("required_scopes"), "90"}), kTool},
      {m({s("required_scopes"), "90", s("facts"), s("tool"), s("effect"), m({s("read"), "c0"}), s("note"), "01",
          "0b", "c0"}), kTool},
      {a({s("tool"), s("read"), "90"}), kTool},
      {a({s("tool"), s("read")}), err("invalid length 1, expected struct variant AgentComponentFacts::Tool with 11 elements")},
      {a({s("tool"), s("read"), "90", "c0", "c0", "c0", "c0", "c0", "c0", kModalities, "c0", "c0", "c0"}),
       err("invalid length 12, expected 11 elements in sequence")},
      {m({s("effect"), s("read"), s("required_scopes"), "90"}), err("missing field `facts`")},
      {m({s("facts"), s("tool"), s("facts"), s("tool")}), err("duplicate field `facts`")},
      {m({s("facts"), s("Tool")}),
       err("unknown variant `Tool`, expected one of `model_profile`, `system_prompt`, `tool`, `toolset`, `opaque`")},
      {m({s("facts"), "05"}), err("invalid value: integer `5`, expected variant index 0 <= i < 5")},
      {m({s("facts"), "cd0002"}), err("invalid type: integer `2`, expected variant identifier")},
      {"c0", err("invalid type: unit value, expected internally tagged enum AgentComponentFacts")},
      // A bad tag is reported before any fault of a field, wherever it stands.
      {m({s("effect"), "01", s("facts"), s("nope")}),
       err("unknown variant `nope`, expected one of `model_profile`, `system_prompt`, `tool`, `toolset`, `opaque`")},
      {m({s("facts"), s("tool"), s("effect"), m({s("write"), "01"}), s("required_scopes"), "90"}),
       err("invalid type: integer `1`, expected unit")},
      {m({s("facts"), s("tool"), s("effect"), "80", s("required_scopes"), "90"}),
       err("invalid value: map, expected map with a single key")},
      {m({s("facts"), s("tool"), s("effect"), "01", s("required_scopes"), "90"}),
       err("invalid type: integer `1`, expected string or map")},
      {m({s("facts"), s("tool"), s("effect"), s("read"), s("required_scopes"), "90", s("read_only_hint"), "c3",
          s("modalities"), "c0"}), err("invalid type: unit value, expected struct ModalityFacts")},
      {m({s("facts"), s("tool"), s("effect"), s("read"), s("required_scopes"), "90", s("modalities"),
          m({s("input"), "90", s("other"), "90"})}), err("unknown field `other`, expected `input` or `output`")},
      {m({s("facts"), s("tool"), s("effect"), s("read"), s("required_scopes"), "90", s("cost"), a({s("USD")})}),
       err("invalid type: sequence, expected struct CostFacts")},
      {m({s("facts"), s("toolset"), s("transport"), s("skill")}), m({s("facts"), s("toolset"), s("transport"), s("skill")})},
      {a({s("toolset")}), err("invalid length 0, expected struct variant AgentComponentFacts::Toolset with 1 element")},
      {m({s("facts"), s("toolset"), s("transport"), "03"}), err("invalid type: integer `3`, expected string or map")},
      {m({s("facts"), s("toolset"), s("transport"), m({"03", "c0"})}),
       err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {a({s("system_prompt"), s("dynamic"), "00", a({s("v")})}),
       m({s("facts"), s("system_prompt"), s("prompt_mode"), s("dynamic"), s("token_estimate"), "00", s("variables"),
          a({s("v")})})},
      // Model profiles: the measured facts are left out when absent.
      {facts("model_profile", kProfile), facts("model_profile", profile_out)},
      {facts("model_profile", kProfile.reversed()), facts("model_profile", profile_out)},
      {facts("model_profile", kProfile.with("stopping_behaviour", stopping)),
       facts("model_profile", profile_out.with("stopping_behaviour", stopping))},
      {facts("model_profile", kProfile.with("shell_proficiency", "c0").with("latency_observed_ref", run_ref("", ""))),
       facts("model_profile", profile_out.with("latency_observed_ref", run_ref("", "")))},
      {facts("model_profile", kProfile.with("cost", kCost).with("latency_declared", a({"01", "02"}))),
       facts("model_profile", profile_out.with("cost", kCost).with("latency_declared",
                                                                   m({s("p50_ms"), "01", s("p95_ms"), "02"})))},
      {facts("model_profile", kProfile.with("shell_proficiency", m({s("value"), s("high"),
                                                                    s("evaluation_run_ref"), run_ref("e", "d\x01")}))),
       err("agent component latency_observed_ref.digest is invalid")},
      {facts("model_profile", kProfile.without("supports_vision").without("max_output_tokens")),
       err("missing field `max_output_tokens`")},
      {facts("model_profile", kProfile.with("context_window_tokens", "ceffffffff")),
       facts("model_profile", profile_out.with("context_window_tokens", "ceffffffff"))},
      {facts("model_profile", kProfile.with("context_window_tokens", "cf0000000100000000")),
       err("invalid value: integer `4294967296`, expected u32")},
      {facts("model_profile", kProfile.with("context_window_tokens", "cb3ff0000000000000")),
       err("invalid type: floating point `1.0`, expected u32")},
      {facts("model_profile", kProfile.with("supports_tools", "c0")), err("invalid type: unit value, expected a boolean")},
  });
}

// ---- provenance

TEST(AgentComponentProvenance, Origins) {
  // A dependency in canonical order: component_id, kind, definition_digest.
  const std::string dep = m({s("component_id"), s("srv"), s("kind"), s("mcp_server"), s("definition_digest"), s("d")});
  // Canonical source-package origin: tag, package_id, package_version; other keys such as channel
  // are dropped.
  const std::string pkg = m({s("origin"), s("source_package"), s("package_id"), s("p"), s("package_version"), s("1")});
  // Canonical mcp_server origin, with its server given as a full dependency record.
  const std::string mcp = m({s("origin"), s("mcp_server"), s("server"), dep, s("upstream_name"), s("u")});
  // Unknown keys, named or indexed, are ignored by native and source_package, but a dependency
  // refuses them. Index 2 names mcp_server, whose server may be a three-element sequence. Integer
  // key 0 inside source_package stands for package_id, hence the duplicate. An empty sequence and
  // a map without `origin` both report the missing tag, and a bare string is refused.
  check(cp::t_component_provenance, {
      {m({s("package_version"), s("1"), s("origin"), s("source_package"), s("package_id"), s("p")}), pkg},
      {m({s("origin"), s("source_package"), s("package_id"), s("p"), s("channel"), s("c"), s("package_version"),
          s("1"), "07", "c0"}), pkg},
      {m({s("origin"), s("native"), s("package_id"), s("p"), s("x"), "01"}), m({s("origin"), s("native")})},
      {a({s("native")}), m({s("origin"), s("native")})},
      {a({s("native"), s("x")}), err("invalid length 1, expected 0 elements in sequence")},
      {a({s("source_package"), s("p")}),
       err("invalid length 1, expected struct variant ComponentProvenance::SourcePackage with 2 elements")},
      {a({s("source_package"), s("p"), s("1"), s("x")}), err("invalid length 3, expected 2 elements in sequence")},
      {m({s("origin"), "02", s("server"), a({s("srv"), s("mcp_server"), s("d")}), s("upstream_name"), s("u")}), mcp},
      {m({s("origin"), "03"}), err("invalid value: integer `3`, expected variant index 0 <= i < 3")},
      {m({s("origin"), s("Native")}),
       err("unknown variant `Native`, expected one of `native`, `source_package`, `mcp_server`")},
      {m({s("origin"), s("native"), s("origin"), s("native")}), err("duplicate field `origin`")},
      {m({s("package_id"), s("p")}), err("missing field `origin`")},
      {a({}), err("missing field `origin`")},
      {m({s("origin"), s("source_package"), s("package_id"), s("p")}), err("missing field `package_version`")},
      {m({s("origin"), s("source_package"), s("package_id"), s("p"), "00", s("q")}), err("duplicate field `package_id`")},
      {m({s("origin"), s("mcp_server"), s("server"), m({s("component_id"), s("srv"), s("kind"), s("tool"),
          s("definition_digest"), s("d"), s("note"), s("n")}), s("upstream_name"), s("u")}),
       err("unknown field `note`, expected one of `component_id`, `kind`, `definition_digest`")},
      {s("native"), err("invalid type: string \"native\", expected internally tagged enum ComponentProvenance")},
  });
}

// ---- the draft

const Entries kDraft{{{"component_id", s("c")}, {"kind", s("tool")}, {"version", s("1")},
                      {"content_digest", s("cd")}, {"facts", m({s("facts"), s("opaque")})},
                      {"provenance", m({s("origin"), s("native")})}, {"summary", s("s")}, {"tenant_id", s("t")},
                      {"actor_scope", s("a")}, {"purpose_id", s("p")}, {"policy_digest", s("pd")},
                      {"source_revision", s("r")}, {"source_revision_digest", s("rd")}}};

// Builds the expected canonical draft: all twenty fields in fixed order, each value taken from e
// or else from a default. Required fields default to nothing, so e must hold all of them;
// content_ref defaults to unit, the five list fields to an empty sequence, and attributes to an
// empty map.
std::string draft_out(const Entries& e) {
  // Returns the first value stored under name, or dflt when name is absent.
  auto v = [&](const char* name, const std::string& dflt) {
    for (const auto& kv : e.items)
      if (kv.first == name) return kv.second;
    return dflt;
  };
  // Header for a map of 0x14 = 20 entries, the count the loops below write (4 + 1 + 3 + 5 + 1 + 6)
  // and the count the sequence errors name.
  std::string out = "de0014";
  for (const char* name : {"component_id", "kind", "version", "content_digest"}) out += s(name) + v(name, "");
  // content_ref comes out unit unless given, so giving it as unit yields the same output as
  // leaving it out.
  out += s("content_ref") + v("content_ref", "c0");
  for (const char* name : {"facts", "provenance", "summary"}) out += s(name) + v(name, "");
  // The five list fields default to an empty sequence.
  for (const char* name : {"classification", "requires", "declared_capabilities", "required_capabilities",
                           "declared_required_capabilities"})
    out += s(name) + v(name, "90");
  // attributes defaults to an empty map, and its place between the lists and the tenant fields is
  // fixed here.
  out += s("attributes") + v("attributes", "80");
  for (const char* name : {"tenant_id", "actor_scope", "purpose_id", "policy_digest", "source_revision",
                           "source_revision_digest"})
    out += s(name) + v(name, "");
  return out;
}

// The draft accepts keyed and sequence forms, and the sequence form must hold all twenty fields.
TEST(AgentComponentDraft, Fields) {
  const std::string dep = m({s("component_id"), s("x"), s("kind"), s("tool"), s("definition_digest"), s("SHA256:AB")});
  // Canonical form of kDraft with every optional field at its default.
  const std::string out = draft_out(kDraft);
  // The whole draft as a twenty-element sequence, with the optional fields spelled out at their
  // defaults.
  const std::string twenty = a({s("c"), s("tool"), s("1"), s("cd"), "c0", m({s("facts"), s("opaque")}),
                                m({s("origin"), s("native")}), s("s"), "90", "90", "90", "90", "90", "80", s("t"),
                                s("a"), s("p"), s("pd"), s("r"), s("rd")});
  // Drops the six hex digits of the twenty-element header and the last value, then prefixes a
  // header for 19, which the decoder must refuse by length.
  const std::string nineteen = "dc0013" + twenty.substr(6, twenty.size() - 6 - s("rd").size());
  // Attributes given as b=2, a=1, b=3 come out as a=1, b=3, while classification keeps its
  // duplicates. A dependency inside requires may be a sequence with an indexed kind and empty
  // texts. Raw encodings extend the 13-entry map: header 8f plus a second `requires` is a
  // duplicate, and header 8e plus integer key 0x13 (19) repeats source_revision_digest, while 0x14
  // (20) is out of range. The byte string c is read as a string, but \xff is refused.
  check(cp::t_agent_component_draft, {
      {kDraft.map(), out},
      {kDraft.reversed().map(), out},
      {kDraft.with("content_ref", "c0").map(), out},
      {twenty, out},
      {nineteen, err("invalid length 19, expected struct AgentComponentDraft with 20 elements")},
      {a({s("c"), s("tool"), s("1"), s("cd"), "c0", m({s("facts"), s("opaque")}), m({s("origin"), s("native")}), s("s")}),
       err("invalid length 14, expected struct AgentComponentDraft with 20 elements")},
      {kDraft.with("requires", a({dep, a({s(""), m({s("mcp_prompt"), "c0"}), s("")})})).with("content_ref", s("u")).map(),
       draft_out(kDraft.with("requires", a({dep, m({s("component_id"), s(""), s("kind"), s("mcp_prompt"),
                                                   s("definition_digest"), s("")})}))
                     .with("content_ref", s("u")))},
      {kDraft.with("attributes", "83" + s("b") + s("2") + s("a") + s("1") + s("b") + s("3")).map(),
       draft_out(kDraft.with("attributes", m({s("a"), s("1"), s("b"), s("3")})))},
      {kDraft.with("classification", a({s("x"), s("x")})).map(),
       draft_out(kDraft.with("classification", a({s("x"), s("x")})))},
      {kDraft.with("classification", "c0").map(), err("invalid type: unit value, expected a sequence")},
      {kDraft.with("attributes", "90").map(), err("invalid type: sequence, expected a map")},
      {kDraft.with("owner", s("o")).map(),
       err("unknown field `owner`, expected one of `component_id`, `kind`, `version`, `content_digest`, "
           "`content_ref`, `facts`, `provenance`, `summary`, `classification`, `requires`, "
           "`declared_capabilities`, `required_capabilities`, `declared_required_capabilities`, `attributes`, "
           "`tenant_id`, `actor_scope`, `purpose_id`, `policy_digest`, `source_revision`, "
           "`source_revision_digest`")},
      {kDraft.with("requires", "90").map().replace(0, 2, "8f") + s("requires") + "90",
       err("duplicate field `requires`")},
      {kDraft.without("version").without("tenant_id").map(), err("missing field `version`")},
      {kDraft.without("facts").without("summary").map(), err("missing field `facts`")},
      {kDraft.map().replace(0, 2, "8e") + "13" + s("x"), err("duplicate field `source_revision_digest`")},
      {kDraft.map().replace(0, 2, "8e") + "14" + s("x"), err("invalid value: integer `20`, expected field index 0 <= i < 20")},
      {kDraft.with("kind", s("widget")).map(),
       err("unknown variant `widget`, expected one of `model_profile`, `system_prompt`, `tool`, `toolset`, "
           "`mcp_server`, `mcp_prompt`, `mcp_resource`, `skill`, `ontology`, `schema`, `output_validator`, "
           "`predicate`, `shapes`, `a2a_agent_card`, `decision_record`, `decision_policy`, `decision_head`, "
           "`feature_schema`, `rubric`, `nl_template`, `guardrail_rule`")},
      {kDraft.with("component_id", b("c")).map(), out},
      {kDraft.with("component_id", b("\xff")).map(), err("invalid value: byte array, expected a string")},
      {kDraft.with("summary", "01").map(), err("invalid type: integer `1`, expected a string")},
  });
}

// ---- the operation

const Entries kContext{{{"request_id", "2a"}, {"principal", s("alice")}, {"caller_principal", s("svc")},
                        {"attempt_nonce", s(std::string(64, 'a'))}, {"tenant_id", s("t1")},
                        {"actor_scope", s("scope")}, {"purpose_id", s("p")}, {"policy_revision", s("r1")},
                        {"policy_digest", s("pd")}, {"policy_decision_id", s("dec")}, {"idempotency_key", s("k")},
                        {"expected_revision", "07"}, {"trace_id", s("tr")}, {"created_at_ms", "01"}}};
// The context is encoded once and reused in every request that carries one.
const std::string kCtx = kContext.map();

// Wraps an operation under the single outer `op` key that t_params reads.
std::string params(const std::string& op) { return m({s("op"), op}); }
// Builds an operation whose fields sit under `request`, as the operations other than current and
// history do.
std::string op(const std::string& name, const std::string& request) {
  return m({s("op"), s(name), s("request"), request});
}

// Checks how the seven operations are chosen and laid out, and the outer wrapper around them.
TEST(AgentComponentOperation, Variants) {
  // current and history keep tenant_id and component_id beside `op` rather than under `request`;
  // an empty tenant_id is accepted here.
  const std::string current = m({s("op"), s("current"), s("tenant_id"), s(""), s("component_id"), s("c")});
  const std::string history = m({s("op"), s("history"), s("tenant_id"), s("t"), s("component_id"), s("c")});
  const std::string retire = op("retire", m({s("context"), kCtx, s("component_id"), s("c")}));
  const std::string content = op("content", m({s("tenant_id"), s("t"), s("component_id"), s("c"), s("entry_revision"), "c0"}));
  // The seven names in variant-index order: publish is 0, so 3 is history and 6 is content.
  const std::string seven = "one of `publish`, `retire`, `current`, `history`, `status`, `search`, `content`";
  // A numeric tag maps by that order, and integer keys 0 and 1 in the flat form are tenant_id and
  // component_id. The key `why` beside `op` is ignored. Names are case-sensitive, a boolean tag is
  // refused, and sequence forms are checked for length, both short and long. At the outer level
  // only `op` is known: index 0 and a byte-string `op` key are accepted, while index 1, the
  // two-byte integer and a sequence are refused.
  check(t_params, {
      {params(m({s("component_id"), s("c"), s("tenant_id"), s(""), s("op"), s("current")})), params(current)},
      {params(a({s("history"), s("t"), s("c")})), params(history)},
      {params(m({s("op"), "03", "00", s("t"), "01", s("c")})), params(history)},
      {params(m({s("request"), m({s("context"), kCtx, s("component_id"), s("c")}), s("op"), s("retire"), s("why"),
                 s("w")})), params(retire)},
      {params(a({s("retire"), a({kCtx, s("c")})})), params(retire)},
      {params(m({s("op"), "06", s("request"), a({s("t"), s("c")})})), params(content)},
      {params(m({s("op"), "07"})), err("invalid value: integer `7`, expected variant index 0 <= i < 7")},
      {params(m({s("op"), s("Publish")})), err("unknown variant `Publish`, expected " + seven)},
      {params(m({s("op"), s("RETIRE")})), err("unknown variant `RETIRE`, expected " + seven)},
      {params(m({s("op"), "c3"})), err("invalid type: boolean `true`, expected variant identifier")},
      {params(m({s("tenant_id"), s("t")})), err("missing field `op`")},
      {params(a({})), err("missing field `op`")},
      {params(m({s("op"), s("current"), s("op"), s("current")})), err("duplicate field `op`")},
      {params(a({s("publish")})), err("invalid length 0, expected struct variant AgentComponentOp::Publish with 1 element")},
      {params(a({s("publish"), a({kCtx, kDraft.map()}), "c0"})), err("invalid length 2, expected 1 element in sequence")},
      {params(a({s("current"), s("t"), s("c"), s("x")})), err("invalid length 3, expected 2 elements in sequence")},
      {params(a({s("current"), s("t")})),
       err("invalid length 1, expected struct variant AgentComponentOp::Current with 2 elements")},
      {params(m({s("op"), s("current"), s("tenant_id"), s("t")})), err("missing field `component_id`")},
      {params(m({s("op"), s("current"), s("tenant_id"), s("t"), "00", s("u"), s("component_id"), s("c")})),
       err("duplicate field `tenant_id`")},
      {params("c0"), err("invalid type: unit value, expected internally tagged enum AgentComponentOp")},
      {m({s("op"), current, s("other"), "01"}), err("unknown field `other`, expected `op`")},
      {m({"00", current}), params(current)},
      {m({"01", current}), err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {m({"cd0000", current}), err("invalid type: integer `0`, expected field identifier")},
      {m({b("op"), current}), params(current)},
      {m({}), err("missing field `op`")},
      {a({current}), err("invalid type: sequence, expected struct variant Method::AgentComponent")},
  });
}

// Checks the request bodies: optional trailing fields, their defaults and their typed limits.
TEST(AgentComponentOperation, Requests) {
  // Canonical draft as it appears inside a publish request.
  const std::string d = draft_out(kDraft);
  // Canonical publish: evaluation_receipt_digest is unit when not given.
  const std::string publish = op("publish", m({s("context"), kCtx, s("component"), d, s("evaluation_receipt_digest"), "c0"}));
  // Canonical search with only tenant_id given: task, limit and cursor come out unit, capabilities
  // and kinds as empty sequences, read_only as false.
  const std::string search = op("search", m({s("tenant_id"), s("t"), s("task"), "c0", s("capabilities"), "90",
                                             s("kinds"), "90", s("read_only"), "c2", s("limit"), "c0", s("cursor"), "c0"}));
  // Canonical status, its kind written as the name withdraw.
  const std::string status = op("status", m({s("context"), kCtx, s("component_id"), s("c"), s("kind"), s("withdraw")}));
  auto search_with = [&](const std::string& request) { return params(op("search", request)); };
  // A publish sequence needs context and component. Search needs only tenant_id; a unit read_only
  // is refused while a unit limit is taken, and a limit above u32 is refused. kinds given by index
  // 0 reads as model_profile, and repeats are kept. Inside a request, retire refuses unknown keys.
  // The status kind accepts a byte-string key or index 2 (withdraw) in a one-key map, but not a
  // bare byte string. content keeps 4294967296 for entry_revision.
  check(t_params, {
      {params(op("publish", m({s("context"), kCtx, s("component"), kDraft.map()}))), params(publish)},
      {params(op("publish", a({kCtx, kDraft.map(), "c0"}))), params(publish)},
      {params(op("publish", a({kCtx, kDraft.map(), s("rd")}))),
       params(op("publish", m({s("context"), kCtx, s("component"), d, s("evaluation_receipt_digest"), s("rd")})))},
      {params(op("publish", a({kCtx}))),
       err("invalid length 1, expected struct AgentComponentPublishRequest with 3 elements")},
      {search_with(m({s("tenant_id"), s("t")})), params(search)},
      {search_with(a({s("t")})), params(search)},
      {search_with(a({})), err("invalid length 0, expected struct AgentComponentSearchRequest with 7 elements")},
      {search_with(m({s("tenant_id"), s("t"), s("read_only"), "c0"})), err("invalid type: unit value, expected a boolean")},
      {search_with(m({s("tenant_id"), s("t"), s("limit"), "c0"})), params(search)},
      {search_with(m({s("tenant_id"), s("t"), s("limit"), "cf0000000100000000"})),
       err("invalid value: integer `4294967296`, expected u32")},
      {search_with(a({s("t"), s("task"), a({s("x"), s("x")}), a({s("tool"), m({"00", "80"}), s("tool")}), "c3",
                      "00", s("cur")})),
       params(op("search", m({s("tenant_id"), s("t"), s("task"), s("task"), s("capabilities"), a({s("x"), s("x")}),
                              s("kinds"), a({s("tool"), s("model_profile"), s("tool")}), s("read_only"), "c3",
                              s("limit"), "00", s("cursor"), s("cur")})))},
      {search_with(m({s("tenant_id"), s("t"), s("kinds"), s("tool")})), err("invalid type: string \"tool\", expected a sequence")},
      {search_with(m({s("tenant_id"), s("t"), "07", "c0"})), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
      {params(op("retire", m({s("context"), kCtx, s("component_id"), s("c"), s("reason"), s("r")}))),
       err("unknown field `reason`, expected `context` or `component_id`")},
      {params(op("retire", m({s("context"), kCtx, "02", s("c")}))),
       err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {params(op("retire", m({s("context"), kCtx, "01", s("c")}))),
       params(op("retire", m({s("context"), kCtx, s("component_id"), s("c")})))},
      {params(op("status", m({s("context"), kCtx, s("component_id"), s("c"), s("kind"), m({b("withdraw"), "c0"})}))),
       params(status)},
      {params(op("status", m({s("context"), kCtx, s("component_id"), s("c"), s("kind"), m({"02", "80"})}))), params(status)},
      {params(op("status", m({s("context"), kCtx, s("component_id"), s("c")}))), err("missing field `kind`")},
      {params(op("status", a({kCtx, s("c"), s("revoke")}))),
       err("unknown variant `revoke`, expected one of `publish`, `retire`, `withdraw`, `republish`")},
      {params(op("status", a({kCtx, s("c"), b("retire")}))), err("invalid type: byte array, expected string or map")},
      {params(op("status", a({kCtx, s("c"), m({"04", "c0"})}))),
       err("invalid value: integer `4`, expected variant index 0 <= i < 4")},
      {params(op("content", a({s("t"), s("c"), "cf0000000100000000"}))),
       params(op("content", m({s("tenant_id"), s("t"), s("component_id"), s("c"), s("entry_revision"),
                               "cf0000000100000000"})))},
      {params(op("content", a({s("t"), s("c"), "c0", "c0"}))), err("invalid length 4, expected 3 elements in sequence")},
      {params(op("content", a({s("t")}))),
       err("invalid length 1, expected struct AgentComponentContentRequest with 3 elements")},
  });
}

// ---- the skill step of a query plan

TEST(AgentComponentSkill, SkillStepOfAQueryPlan) {
  // Canonical skill step: horizons keep their order and repeats, and resamples and seed come out
  // as 0 when not given.
  const std::string full = m({s("feature"), s("f"), s("outcome"), s("o"), s("horizons"), a({"05", "01", "05"}),
                              s("window"), "00", s("resamples"), "00", s("seed"), "00"});
  // The four required entries without a header, so each case can prefix its own count and append
  // more entries.
  const std::string base = s("feature") + s("f") + s("outcome") + s("o") + s("horizons") + a({"05", "01", "05"}) +
                           s("window") + "00";
  // The 84 and 86 headers count four and six entries. Unknown keys, integer ones included, are
  // dropped, but a repeated seed is refused. horizons must be a sequence of non-negative integers.
  // Empty feature and outcome texts pass here.
  check(ov::protocol::query::t_skill_op, {
      {"84" + base, full},
      {"86" + base + s("note") + a({"c0"}) + "09" + "c3", full},
      {"86" + base + s("seed") + "01" + s("seed") + "01", err("duplicate field `seed`")},
      {m({s("outcome"), s("o"), s("horizons"), "90"}), err("missing field `feature`")},
      {m({s("feature"), s("f"), s("outcome"), s("o"), s("horizons"), "90"}), err("missing field `window`")},
      {m({s("feature"), s("f"), s("outcome"), s("o"), s("horizons"), "80", s("window"), "00"}),
       err("invalid type: map, expected a sequence")},
      {m({s("feature"), s("f"), s("outcome"), s("o"), s("horizons"), a({"cb3ff0000000000000"}), s("window"), "00"}),
       err("invalid type: floating point `1.0`, expected u64")},
      {m({s("feature"), s("f"), s("outcome"), s("o"), s("horizons"), a({"ff"}), s("window"), "00"}),
       err("invalid value: integer `-1`, expected u64")},
      // a sequence may stop after the window; it needs the first four and holds at most six
      {a({s("f"), s("o"), a({"05", "01", "05"})}), err("invalid length 3, expected struct SkillOp with 6 elements")},
      {a({s("f"), s("o"), a({"05", "01", "05"}), "00", "00", "00", "00"}),
       err("invalid length 7, expected 6 elements in sequence")},
      {a({s(""), s(""), "90", "00"}), m({s("feature"), s(""), s("outcome"), s(""), s("horizons"), "90", s("window"),
                                         "00", s("resamples"), "00", s("seed"), "00"})},
      {"c0", err("invalid type: unit value, expected struct SkillOp")},
  });
}

}  // namespace
