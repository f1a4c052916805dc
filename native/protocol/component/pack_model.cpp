// The model behind a pack item and what evaluations measured of it: the
// reference to an evaluation's observation, the measured facts (a qualitative
// level with the evaluation run that established it) and the model facts that a
// pack entry's annotations carry as `model`.
//
// An observation reference read as a measured fact's `evaluation_run_ref`
// passes the component text rule (text_rule.cpp). Its refusal names the text by
// a fixed label, the same whichever field holds the measured fact.
// Elsewhere an observation reference is read without the rule.
//
// Model facts accept a second key for three fields (`contextWindowTokens`,
// `shellProficiency`, `stoppingBehaviour`); the canonical form uses the first.
// An absent measured fact is left out, key and value; an undeclared capability
// is written as nil.
#include "protocol/component/component.hpp"

#include "codec/node.hpp"

namespace ov::protocol::component {

using namespace ov::codec;

// ---- observation references

namespace {

constexpr Field kObservationRefFields[] = {
    {"evaluation_id", &t_str},
    {"digest", &t_str},
};

// The identifier first; the digest is looked at only when the identifier passed.
bool check_evaluation_run_ref(Node& ref, Ctx& c) {
  return check_agent_component_text("latency_observed_ref.evaluation_id", ref.kids[0].s, c.err) &&
         check_agent_component_text("latency_observed_ref.digest", ref.kids[1].s, c.err);
}

}  // namespace

constinit const Record kObservationRef{"ObservationRef", {}, kObservationRefFields};
constinit const Type t_observation_ref{.k = K::Record, .rec = &kObservationRef};
constinit const Type t_evaluation_run_ref{.k = K::Record, .rec = &kObservationRef, .check = check_evaluation_run_ref};

// ---- measured facts

namespace {
constexpr Variant kProficiencyLevels[] = {{"low"}, {"medium"}, {"high"}};
constexpr Variant kStoppingBehaviours[] = {{"stops_early"}, {"balanced"}, {"over_verifies"}};
}  // namespace

constinit const Enum kProficiencyLevel{"ProficiencyLevel", Repr::External, {}, {}, kProficiencyLevels};
constinit const Type t_proficiency_level{.k = K::Enum, .enm = &kProficiencyLevel};
constinit const Enum kStoppingBehaviour{"StoppingBehaviour", Repr::External, {}, {}, kStoppingBehaviours};
constinit const Type t_stopping_behaviour{.k = K::Enum, .enm = &kStoppingBehaviour};

namespace {

// One record over two value types: the same name, fields and refusals.
constexpr Field kMeasuredProficiencyFields[] = {
    {"value", &t_proficiency_level},
    {"evaluation_run_ref", &t_evaluation_run_ref},
};
constexpr Field kMeasuredStoppingFields[] = {
    {"value", &t_stopping_behaviour},
    {"evaluation_run_ref", &t_evaluation_run_ref},
};

}  // namespace

constinit const Record kMeasuredProficiency{"MeasuredFact", {}, kMeasuredProficiencyFields};
constinit const Type t_measured_proficiency{.k = K::Record, .rec = &kMeasuredProficiency};
constinit const Record kMeasuredStoppingBehaviour{"MeasuredFact", {}, kMeasuredStoppingFields};
constinit const Type t_measured_stopping_behaviour{.k = K::Record, .rec = &kMeasuredStoppingBehaviour};

// ---- model facts

namespace {

constexpr Type t_opt_bool{K::Opt, &t_bool};
constexpr Type t_opt_measured_proficiency{K::Opt, &t_measured_proficiency};
constexpr Type t_opt_measured_stopping{K::Opt, &t_measured_stopping_behaviour};

// The first four are required; the rest may be left out of a map and off the
// end of a sequence. The capabilities are always written (nil: not declared),
// the measured facts only when present.
constexpr Field kPackModelFactsFields[] = {
    {"provider", &t_str},
    {"model_identity", &t_str},
    {.name = "context_window_tokens", .type = &t_u64, .alias = "contextWindowTokens"},
    {"max_output_tokens", &t_u64},
    {"supports_tools", &t_opt_bool, Presence::Default},
    {"supports_structured_output", &t_opt_bool, Presence::Default},
    {"supports_vision", &t_opt_bool, Presence::Default},
    {.name = "shell_proficiency", .type = &t_opt_measured_proficiency, .presence = Presence::Default,
     .skip = Skip::IfAbsent, .alias = "shellProficiency"},
    {.name = "stopping_behaviour", .type = &t_opt_measured_stopping, .presence = Presence::Default,
     .skip = Skip::IfAbsent, .alias = "stoppingBehaviour"},
};

}  // namespace

constinit const Record kPackModelFacts{"PackModelFacts", {}, kPackModelFactsFields};
constinit const Type t_pack_model_facts{.k = K::Record, .rec = &kPackModelFacts};

}  // namespace ov::protocol::component
