// One item of a labelled dataset of decision learning: when it was recorded, for
// which question class, its candidates and feature values, and its label: a
// gold label (the acceptable options and who judged them) or the logged outcome
// of a live decision (what was executed, with which propensities, committed by
// whom, evaluated how). The audit-inclusion probability is nil when none.
//
// The label's tag key is the same word as the field that holds it. Every entry
// of every level is written, absent values as nil. The propensities, the
// principal and the evaluation are the logger's assertions, carried as given.
#include "protocol/decision/decision.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Variant kGoldSources[] = {{"human"}, {"synthetic_construction"}, {"llm_resolved"}};
constexpr Variant kPropensitySources[] = {{"executed_policy"}, {"head_mass"}};

constexpr Type t_candidate_ids{.k = K::List, .sub = &t_str, .n = 64};
constexpr Type t_propensities{.k = K::List, .sub = &solver::t_unit_rational, .n = 64};
constexpr Type t_opt_unit_rational{.k = K::Opt, .sub = &solver::t_unit_rational};

constexpr Field kGoldFields[] = {
    {"acceptable", &t_candidate_ids},
    {"source", &t_gold_label_source},
};
constexpr Record kGold{"Gold", "ItemLabel", kGoldFields};

// The logged outcome is a record of its own whose fields sit beside the label's
// tag: its refusals name "struct LoggedOutcome", not a variant of ItemLabel.
constexpr Field kLoggedFields[] = {
    {"executed", &t_str},
    {"logging_propensities", &t_propensities},
    {"propensity_source", &t_propensity_source},
    {"pinned", &t_bool},
    {"commit_principal", &t_str},
    {"evaluation", &t_outcome_evaluation},
};

constexpr Variant kLabels[] = {
    {"gold", "Gold", Form::Struct, nullptr, &kGold},
    {"logged", "Logged", Form::Newtype, &t_logged_outcome},
};

constexpr Field kItemFields[] = {
    {"item_id", &t_str},
    {"recorded_at_ms", &t_u64},
    {"class_key", &t_str},
    {"candidate_ids", &t_candidate_ids},
    {"features", &t_feature_values},
    {"label", &t_item_label},
    {"audit_inclusion", &t_opt_unit_rational, Presence::Default},
};

}  // namespace

constinit const Enum kGoldLabelSource{"GoldLabelSource", Repr::External, {}, {}, kGoldSources};
constinit const Enum kPropensitySource{"PropensitySource", Repr::External, {}, {}, kPropensitySources};
constinit const Record kLoggedOutcome{"LoggedOutcome", {}, kLoggedFields};
constinit const Type t_logged_outcome{.k = K::Record, .rec = &kLoggedOutcome};
constinit const Enum kItemLabel{"ItemLabel", Repr::Internal, "label", {}, kLabels};
constinit const Record kLabelledItem{"LabelledItem", {}, kItemFields};
constinit const Type t_gold_label_source{.k = K::Enum, .enm = &kGoldLabelSource};
constinit const Type t_propensity_source{.k = K::Enum, .enm = &kPropensitySource};
constinit const Type t_item_label{.k = K::Enum, .enm = &kItemLabel};
constinit const Type t_labelled_item{.k = K::Record, .rec = &kLabelledItem};

}  // namespace ov::protocol::decision
