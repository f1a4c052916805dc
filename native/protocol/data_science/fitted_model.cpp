// Parameters of `DsPredictEstimator`: a fitted model and the rows to predict.
// Shapes are checked by kind only: the coefficients are not compared with the
// width of the rows, weights with trees, dual coefficients with support vectors;
// a node's feature, left and right are any signed integers, not checked against
// the columns or the node list; the kernel is any text. A tree is a flat list of
// nodes, so the nesting depth of a model is fixed.
#include "protocol/data_science/data_science.hpp"
#include "protocol/finance/finance.hpp"

namespace ov::protocol::data_science {

using namespace ov::codec;
using finance::t_f64_list;
using finance::t_f64_rows;

namespace {

constexpr Field kTreeNodeFields[] = {
    {"feature", &t_i64},
    {"threshold", &t_f64},
    {"left", &t_i64},
    {"right", &t_i64},
    {"value", &t_f64},
};

}  // namespace

// Trees and nodes: a map (keys that name no field skipped) or the sequence of
// their values.
constinit const Record kTreeNode{"TreeNode", {}, kTreeNodeFields, kSeqForm};

namespace {

constexpr Type t_tree_node{K::Record, nullptr, 0, {}, &kTreeNode};
constexpr Type t_tree_nodes{K::List, &t_tree_node};
constexpr Field kDecisionTreeFields[] = {{"nodes", &t_tree_nodes}};

}  // namespace

constinit const Record kDecisionTree{"DecisionTree", {}, kDecisionTreeFields, kSeqForm};
constinit const Type t_decision_tree{K::Record, nullptr, 0, {}, &kDecisionTree};

namespace {

constexpr Type t_trees{K::List, &t_decision_tree};

constexpr Field kLinearFields[] = {
    {"coefficients", &t_f64_list},
    {"intercept", &t_f64},
};
constexpr Field kForestFields[] = {{"trees", &t_trees}};
constexpr Field kGradientBoostingFields[] = {
    {"init", &t_f64},
    {"learning_rate", &t_f64},
    {"trees", &t_trees},
};
constexpr Field kAdaBoostFields[] = {
    {"trees", &t_trees},
    {"weights", &t_f64_list},
};
constexpr Field kSvrFields[] = {
    {"support_vectors", &t_f64_rows},
    {"dual_coef", &t_f64_list},
    {"intercept", &t_f64},
    {"kernel", &t_str},
    {"gamma", &t_f64},
};

// A payload record is a map only ("struct variant FittedModel::Linear" refuses a
// sequence); keys that name no field are skipped.
constexpr std::uint8_t kPayload = 0;

}  // namespace

constinit const Record kFittedLinear{"Linear", "FittedModel", kLinearFields, kPayload};
constinit const Record kFittedForest{"Forest", "FittedModel", kForestFields, kPayload};
constinit const Record kFittedGradientBoosting{"GradientBoosting", "FittedModel", kGradientBoostingFields, kPayload};
constinit const Record kFittedAdaBoost{"AdaBoost", "FittedModel", kAdaBoostFields, kPayload};
constinit const Record kFittedSvr{"Svr", "FittedModel", kSvrFields, kPayload};

namespace {

constexpr Variant kFittedModels[] = {
    {"Linear", {}, Form::Struct, nullptr, &kFittedLinear},
    {"Tree", {}, Form::Newtype, &t_decision_tree},  // the payload is the tree record itself
    {"Forest", {}, Form::Struct, nullptr, &kFittedForest},
    {"GradientBoosting", {}, Form::Struct, nullptr, &kFittedGradientBoosting},
    {"AdaBoost", {}, Form::Struct, nullptr, &kFittedAdaBoost},
    {"Svr", {}, Form::Struct, nullptr, &kFittedSvr},
};

}  // namespace

// The tag is a variant identifier (name or index, never a one-entry map); keys
// other than "kind" and "model" (or 0 and 1) are skipped with their values; a
// content met before its tag is held and read once the tag is known.
constinit const Enum kFittedModel{"FittedModel", Repr::Adjacent, "kind", "model", kFittedModels, kEnumTagIdentifier};
constinit const Type t_fitted_model{K::Enum, nullptr, 0, {}, nullptr, &kFittedModel};

namespace {

constexpr Field kPredictEstimatorFields[] = {
    {"model", &t_fitted_model},
    {"x", &t_f64_rows},
};

}  // namespace

constinit const Record kDsPredictEstimator{"DsPredictEstimator", "Method", kPredictEstimatorFields, kDenyUnknown};

}  // namespace ov::protocol::data_science
