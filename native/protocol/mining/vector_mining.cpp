// Parameters of the mining operations over rows of numbers: clustering,
// anomaly detection, dimensionality reduction, and classification (fitting a
// classifier, and predicting with a fitted one the request carries inline).
//
// The rows come inline (`features`, `x`, the series `values`) or from the
// graph: `source` names a node label and a row limit, `plan` a query plan; the
// two may be given together with inline rows, and nothing relates them. Every
// setting of every algorithm is a field with a default, read and written
// whatever the chosen algorithm is. No value is range-checked (`eps` may be
// negative, `k` zero), no rows are compared in length, and label lists are not
// tied to the row count.
#include "protocol/finance/finance.hpp"
#include "protocol/mining/mining.hpp"

namespace ov::protocol::mining {

using namespace ov::codec;
using namespace std::string_view_literals;

namespace {

// Class labels: signed integers, written in the smallest form by sign.
constexpr Type t_labels{K::List, &t_i64};

// Canonical presets of the defaults that are neither zero nor false.
constexpr auto kOneTenth = "\xcb\x3f\xb9\x99\x99\x99\x99\x99\x9a"sv;  // 0.1
constexpr auto kHalf = "\xcb\x3f\xe0\x00\x00\x00\x00\x00\x00"sv;      // 0.5
constexpr auto kOne = "\xcb\x3f\xf0\x00\x00\x00\x00\x00\x00"sv;       // 1.0
constexpr auto kThirty = "\xcb\x40\x3e\x00\x00\x00\x00\x00\x00"sv;    // 30.0
constexpr auto kHundred = "\xcb\x40\x59\x00\x00\x00\x00\x00\x00"sv;   // 100.0
constexpr auto k256 = "\xcd\x01\x00"sv;
constexpr auto k300 = "\xcd\x01\x2c"sv;

// The unit enumerations: a name, or a one-entry map from the name (or the
// index) to nil or an empty map; written as the bare name.
constexpr Variant kClusterAlgorithms[] = {{"dbscan"}, {"hierarchical"}, {"gmm"}, {"kmedoids"}};
constexpr Variant kClusterLinkages[] = {{"single"}, {"complete"}, {"average"}};
constexpr Variant kAnomalyAlgorithms[] = {{"zscore"}, {"isoforest"}, {"lof"}, {"ocsvm"}, {"matrix_profile_discord"}};
constexpr Variant kAnomalyKernels[] = {{"rbf"}, {"linear"}};
constexpr Variant kReduceAlgorithms[] = {{"svd"}, {"lda"}, {"umap"}, {"tsne"}};
// Lower case, unlike the kinds of a fitted classifier.
constexpr Variant kClassifierAlgorithms[] = {{"gaussiannb"}, {"multinomialnb"}, {"knn"}, {"logistic"}, {"svc"}};

}  // namespace

constinit const Enum kClusterAlgorithm{"ClusterAlgorithm", Repr::External, {}, {}, kClusterAlgorithms};
constinit const Enum kClusterLinkage{"ClusterLinkage", Repr::External, {}, {}, kClusterLinkages};
constinit const Enum kAnomalyAlgorithm{"AnomalyAlgorithm", Repr::External, {}, {}, kAnomalyAlgorithms};
constinit const Enum kAnomalyKernel{"AnomalyKernel", Repr::External, {}, {}, kAnomalyKernels};
constinit const Enum kReduceAlgorithm{"ReduceAlgorithm", Repr::External, {}, {}, kReduceAlgorithms};
constinit const Enum kClassifierAlgorithm{"ClassifierAlgorithm", Repr::External, {}, {}, kClassifierAlgorithms};

namespace {

constexpr Type t_cluster_algorithm{.k = K::Enum, .enm = &kClusterAlgorithm};
constexpr Type t_cluster_linkage{.k = K::Enum, .enm = &kClusterLinkage};
constexpr Type t_anomaly_algorithm{.k = K::Enum, .enm = &kAnomalyAlgorithm};
constexpr Type t_anomaly_kernel{.k = K::Enum, .enm = &kAnomalyKernel};
constexpr Type t_reduce_algorithm{.k = K::Enum, .enm = &kReduceAlgorithm};
constexpr Type t_classifier_algorithm{.k = K::Enum, .enm = &kClassifierAlgorithm};

constexpr Field kMineClusterFields[] = {
    kFeatures,
    kVectorSource,
    kPlan,
    algorithm_field(t_cluster_algorithm, "\xa6" "dbscan"),
    defaulted("eps", t_f64, kHalf),
    defaulted("min_pts", t_usize, "\x05"),
    k_field("\x03"),
    // The merge rule of hierarchical clustering defaults to the last variant.
    defaulted("linkage", t_cluster_linkage, "\xa7" "average"),
    defaulted("max_iter", t_usize, "\x64"),
    seed_field(),
    kWriteback,
    kAsClaim,
};

constexpr Field kMineAnomalyFields[] = {
    kFeatures,
    // A one-dimensional series beside the rows; both may be given.
    defaulted("values", finance::t_f64_list),
    kVectorSource,
    kPlan,
    algorithm_field(t_anomaly_algorithm, "\xa6" "zscore"),
    k_field("\x14"),
    defaulted("n_trees", t_usize, "\x64"),
    defaulted("sample_size", t_usize, k256),
    seed_field(),
    defaulted("nu", t_f64, kOneTenth),
    defaulted("gamma", t_f64),
    defaulted("kernel", t_anomaly_kernel, "\xa3" "rbf"),
    // The only optional number: absent (nil) and 0.0 differ.
    {"threshold", &finance::t_opt_f64, Presence::Optional},
    kWriteback,
    kAsClaim,
};

constexpr Field kMineReduceFields[] = {
    kX,
    kVectorSource,
    kPlan,
    // One class label per row, for the supervised projection.
    defaulted("labels", t_labels),
    algorithm_field(t_reduce_algorithm, "\xa3" "svd"),
    defaulted("n_components", t_usize, "\x02"),
    defaulted("n_neighbors", t_usize, "\x0f"),
    defaulted("min_dist", t_f64, kOneTenth),
    defaulted("perplexity", t_f64, kThirty),
    defaulted("epochs", t_usize, k300),
    defaulted("lr", t_f64, kHundred),
    seed_field(),
    kWriteback,
    kAsClaim,
};

// Fitting writes nothing back: no `writeback`, no `as_claim`.
constexpr Field kMineClassifyFitFields[] = {
    kX,
    kVectorSource,
    kPlan,
    defaulted("y", t_labels),
    algorithm_field(t_classifier_algorithm, "\xaa" "gaussiannb"),
    k_field("\x05"),
    defaulted("alpha", t_f64, kOne),
    defaulted("lr", t_f64, kOneTenth),
    defaulted("epochs", t_usize, k300),
    defaulted("l2", t_f64),
    defaulted("c", t_f64, kOne),
};

}  // namespace

constinit const Record kMineCluster{"MineCluster", "Method", kMineClusterFields, kParams};
constinit const Record kMineAnomaly{"MineAnomaly", "Method", kMineAnomalyFields, kParams};
constinit const Record kMineReduce{"MineReduce", "Method", kMineReduceFields, kParams};
constinit const Record kMineClassifyFit{"MineClassifyFit", "Method", kMineClassifyFitFields, kParams};

// ---- fitted classifiers ----

namespace {

// Every parameter is required; shapes are not compared (`means` need not have
// a row per class, `weights` may have fewer rows than `classes`).
constexpr Field kGaussianNbFields[] = {
    {"classes", &t_labels},
    {"priors", &finance::t_f64_list},
    {"means", &t_feature_rows},
    {"vars", &t_feature_rows},
};
constexpr Field kMultinomialNbFields[] = {
    {"classes", &t_labels},
    {"class_log_prior", &finance::t_f64_list},
    {"feature_log_prob", &t_feature_rows},
};
constexpr Field kKnnFields[] = {
    {"k", &t_usize},
    {"classes", &t_labels},
    {"x", &t_feature_rows},
    {"y", &t_labels},
};
// `kind` here is the model's own free text, not the enumeration's tag.
constexpr Field kLinearOvrFields[] = {
    {"kind", &t_str},
    {"classes", &t_labels},
    {"weights", &t_feature_rows},
    {"biases", &finance::t_f64_list},
};

// A parameter record is a map only ("struct variant FittedClassifier::Knn"
// refuses a sequence); keys that name no parameter are skipped with their values.
constexpr std::uint8_t kModelParams = 0;

}  // namespace

constinit const Record kClassifierGaussianNb{"GaussianNb", "FittedClassifier", kGaussianNbFields, kModelParams};
constinit const Record kClassifierMultinomialNb{"MultinomialNb", "FittedClassifier", kMultinomialNbFields,
                                                kModelParams};
constinit const Record kClassifierKnn{"Knn", "FittedClassifier", kKnnFields, kModelParams};
constinit const Record kClassifierLinearOvr{"LinearOvr", "FittedClassifier", kLinearOvrFields, kModelParams};

namespace {

constexpr Variant kFittedClassifiers[] = {
    {"GaussianNb", {}, Form::Struct, nullptr, &kClassifierGaussianNb},
    {"MultinomialNb", {}, Form::Struct, nullptr, &kClassifierMultinomialNb},
    {"Knn", {}, Form::Struct, nullptr, &kClassifierKnn},
    {"LinearOvr", {}, Form::Struct, nullptr, &kClassifierLinearOvr},
};

}  // namespace

// The tag "kind" is a variant identifier (name or index, never a one-entry
// map); keys other than "kind" and "model" (or 0 and 1) are skipped with their
// values; a content met before its tag is held and read once the tag is known.
constinit const Enum kFittedClassifier{"FittedClassifier", Repr::Adjacent, "kind", "model", kFittedClassifiers,
                                       kEnumTagIdentifier};
constinit const Type t_fitted_classifier{.k = K::Enum, .enm = &kFittedClassifier};

namespace {

constexpr Field kMineClassifyPredictFields[] = {
    {"model", &t_fitted_classifier},
    kX,
    kVectorSource,
    kPlan,
    kWriteback,
    kAsClaim,
};

}  // namespace

constinit const Record kMineClassifyPredict{"MineClassifyPredict", "Method", kMineClassifyPredictFields, kParams};

}  // namespace ov::protocol::mining
