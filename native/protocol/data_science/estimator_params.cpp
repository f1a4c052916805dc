// Parameters of `DsFitEstimator`: the estimator's name, the rows and targets to
// fit, and its hyperparameters. The name is any text, checked against no list;
// no hyperparameter is tied to the estimator or range-checked, so any
// combination of present ones is carried as given.
#include "protocol/data_science/data_science.hpp"
#include "protocol/finance/finance.hpp"

namespace ov::protocol::data_science {

using namespace ov::codec;
using finance::t_f64_list;
using finance::t_f64_rows;
using finance::t_opt_f64;

namespace {

constexpr Type t_opt_usize{K::Opt, &t_usize};

// A hyperparameter: a missing key or nil is absent, and an absent one is left
// out of the written map (key and value). The sequence form must still give all
// sixteen, nil standing for absent.
constexpr Field hyper(std::string_view name, const Type* type) {
  return {name, type, Presence::KeyedDefault, Skip::IfAbsent};
}

constexpr Field kEstimatorParamsFields[] = {
    hyper("alpha", &t_opt_f64),
    hyper("l1_ratio", &t_opt_f64),
    hyper("max_depth", &t_opt_usize),
    hyper("min_samples_split", &t_opt_usize),
    hyper("min_samples_leaf", &t_opt_usize),
    hyper("n_estimators", &t_opt_usize),
    hyper("learning_rate", &t_opt_f64),
    hyper("max_features", &t_opt_usize),
    hyper("subsample", &t_opt_f64),
    hyper("random_state", &t_opt_u64),
    hyper("C", &t_opt_f64),  // upper case on the wire; `c` names nothing and is skipped
    hyper("epsilon", &t_opt_f64),
    hyper("gamma", &t_opt_f64),
    hyper("kernel", &t_opt_str),  // any text
    hyper("max_iter", &t_opt_usize),
    hyper("tol", &t_opt_f64),
};

}  // namespace

// Unknown names and indexes of 16 or more are skipped with their values; a
// repeated field is refused, also when its first value was nil.
constinit const Record kEstimatorParams{"EstimatorParams", {}, kEstimatorParamsFields, kSeqForm};
constinit const Type t_estimator_params{K::Record, nullptr, 0, {}, &kEstimatorParams};

namespace {

constexpr Field kFitEstimatorFields[] = {
    {"estimator", &t_str},
    {"x", &t_f64_rows},
    {"y", &t_f64_list},
    // A missing key reads as the record with every hyperparameter absent, written
    // as the empty map; nil is refused like any value that is not a record.
    {"params", &t_estimator_params, Presence::Default},
};

}  // namespace

constinit const Record kDsFitEstimator{"DsFitEstimator", "Method", kFitEstimatorFields, kDenyUnknown};

}  // namespace ov::protocol::data_science
