// What a statistical resolution was computed from: the feature schema and the
// scoring head, the policy reference and the digest of the policy it resolved
// to, the typed parameters, the classification rules, the feature matrix, how
// the shortlist was drawn, the exploration record and the belief slices.
//
// Form only: the digests are carried as given, the matrix is not checked against
// its declared rows and columns, nothing relates one field to another.
#include "protocol/component/component.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/query_lang/query_lang.hpp"
#include "protocol/retrieval/retrieval.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

// A matrix inline holds at most 64 candidates by 32 features.
constexpr Type t_candidate_ids{.k = K::List, .sub = &t_str, .n = 64};
constexpr Type t_feature_names{.k = K::List, .sub = &t_str, .n = 32};

constexpr Field kInlineFields[] = {
    {"candidate_ids", &t_candidate_ids},
    {"feature_names", &t_feature_names},
    {"scale", &solver::t_quantised_scale},
    {"values", &t_feature_values},
};
constexpr Record kInline{"Inline", "FeatureMatrixRef", kInlineFields};

constexpr Field kBlobFields[] = {
    {"sha256", &t_str},  // any text: the stored matrix is not looked up here
    {"length", &t_u64},
    {"rows", &t_u32},
    {"columns", &t_u32},
};
constexpr Record kBlob{"Blob", "FeatureMatrixRef", kBlobFields};

constexpr Variant kMatrices[] = {
    {"inline", "Inline", Form::Struct, nullptr, &kInline},
    {"blob", "Blob", Form::Struct, nullptr, &kBlob},
};

// A slice without values (a missing key, or a sequence of the instant alone)
// holds the empty list, written as an empty array; nil is refused.
constexpr Field kSliceFields[] = {
    {"as_of_ms", &t_u64},
    {"values", &t_feature_values, Presence::Default},
};

constexpr Type t_opt_component{.k = K::Opt, .sub = &component::t_component_dependency};
constexpr Type t_params{.k = K::List, .sub = &query_lang::t_typed_param, .n = 64};
constexpr Type t_slices{.k = K::List, .sub = &t_belief_slice_inputs, .n = 8};

constexpr Field kInputsFields[] = {
    {"feature_schema", &component::t_component_dependency},
    {"head", &t_opt_component, Presence::Default},
    {"policy", &t_decision_policy_ref},
    {"policy_digest", &t_str},
    {"params", &t_params, Presence::Default},
    {"classification_rules", &t_opt_str, Presence::Default},
    {"feature_matrix", &t_feature_matrix_ref},
    {"shortlist", &retrieval::t_shortlist_provenance},
    {"exploration", &t_opt_exploration_record, Presence::Default},
    {"belief_slices", &t_slices, Presence::Default, Skip::IfEmpty},
};

}  // namespace

constinit const Type t_feature_values{.k = K::List, .sub = &t_i64, .n = 2048};
constinit const Enum kFeatureMatrixRef{"FeatureMatrixRef", Repr::Internal, "matrix", {}, kMatrices};
constinit const Type t_feature_matrix_ref{.k = K::Enum, .enm = &kFeatureMatrixRef};
constinit const Record kBeliefSliceInputs{"BeliefSliceInputs", {}, kSliceFields};
constinit const Type t_belief_slice_inputs{.k = K::Record, .rec = &kBeliefSliceInputs};
constinit const Record kStatisticalInputs{"StatisticalInputs", {}, kInputsFields};
constinit const Type t_statistical_inputs{.k = K::Record, .rec = &kStatisticalInputs};

}  // namespace ov::protocol::decision
