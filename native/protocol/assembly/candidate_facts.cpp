// Candidate facts: what an assembly decision knew of one library candidate,
// and the weighted levels of the objective it was ranked by.
//
// Every field is required and may arrive as the sequence of the values. Each
// list is capped and refused over its cap before any element is read; texts
// (the digest included, which is never checked as hexadecimal) and list
// elements are carried as given, repeats and order kept.
#include "protocol/assembly/assembly.hpp"

#include "protocol/component/component.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::assembly {

using namespace ov::codec;

namespace {

constexpr Variant kLifecycles[] = {
    {"published", "Published"},
    {"retired", "Retired"},
    {"withdrawn", "Withdrawn"},
};

constexpr Type t_label_list{.k = K::List, .sub = &t_str, .n = 64};
constexpr Type t_requires_list{.k = K::List, .sub = &component::t_component_dependency, .n = 256};

constexpr Field kCandidateFactsFields[] = {
    {"component_id", &t_str},
    {"kind", &component::t_template_param_kind},
    {"entry_revision", &t_u64},
    {"definition_digest", &t_str},
    {"lifecycle", &t_candidate_lifecycle},
    {"classification", &t_label_list},
    {"required_capabilities", &t_label_list},
    {"declared_capabilities", &t_label_list},
    {"requires", &t_requires_list},
    {"facts", &component::t_agent_component_facts},
    {"fact_premises", &t_premise_ref_list},
};

// The level kinds are those a budget violation names.
constexpr Field kWeightedLevelFields[] = {
    {"level", &solver::t_objective_level_kind},
    {"weight", &t_u64},
};

}  // namespace

constinit const Enum kCandidateLifecycle{"CandidateLifecycle", Repr::External, {}, {}, kLifecycles};
constinit const Record kCandidateFacts{"CandidateFacts", {}, kCandidateFactsFields};
constinit const Record kWeightedLevel{"WeightedLevel", {}, kWeightedLevelFields};

constinit const Type t_candidate_lifecycle{.k = K::Enum, .enm = &kCandidateLifecycle};
constinit const Type t_candidate_facts{.k = K::Record, .rec = &kCandidateFacts};
constinit const Type t_candidate_facts_list{.k = K::List, .sub = &t_candidate_facts, .n = kCandidatesLimit};
constinit const Type t_weighted_level{.k = K::Record, .rec = &kWeightedLevel};
constinit const Type t_weighted_level_list{.k = K::List, .sub = &t_weighted_level, .n = kWeightedLevelsLimit};

}  // namespace ov::protocol::assembly
