// Parameters of the mining operations: association, sequence and subgraph
// mining, clustering, communities, anomalies, reduction, classification,
// forecasting, text, process, retrieval quality, entity resolution, pipelines,
// risk propagation, root cause and ontology gaps.
//
// Every params record follows one rule set: it is read from a map only (never
// from the sequence of its values), keys are texts, bytes or field indexes
// (positive fixint, uint 8, uint 64), unknown and repeated keys are refused,
// and nearly every field has a default, so an empty map is usually valid
// params. Every field is written back in declaration order, a default spelled
// out and an absent optional value as nil. No value is checked beyond its type
// (no finiteness, sign, range, length or cross-field check).
#pragma once

#include <cstdint>
#include <string_view>

#include "codec/schema.hpp"

namespace ov::protocol::mining {

// Record flags of a params record: a map only, unknown keys refused.
inline constexpr std::uint8_t kParams = codec::kDenyUnknown;

// ---- the fields many mining operations share ----
extern const codec::Type t_opt_plan;      // nil or absent: no plan; else a query-algebra Plan
extern const codec::Type t_feature_rows;  // list of rows of 64-bit floats; rows may differ in length
extern const codec::Type t_text_rows;     // list of lists of texts (transactions, documents, traces, records)
extern const codec::Type t_opt_vector_source;  // nil or absent: no source; else a retrieval VectorSource

// Two flags, false when left out: write results back to the graph, and record
// them as claims.
inline constexpr codec::Field kWriteback{"writeback", &codec::t_bool, codec::Presence::Default};
inline constexpr codec::Field kAsClaim{"as_claim", &codec::t_bool, codec::Presence::Default};
inline constexpr codec::Field kPlan{"plan", &t_opt_plan, codec::Presence::Optional};
// Feature matrices: an empty list when left out.
inline constexpr codec::Field kFeatures{"features", &t_feature_rows, codec::Presence::Default};
inline constexpr codec::Field kX{"x", &t_feature_rows, codec::Presence::Default};
// Minimum support of a mined pattern: 0.1 when left out.
inline constexpr codec::Field kMinSupport{"min_support", &codec::t_f64, codec::Presence::Default,
                                          codec::Skip::Never, 0, {}, "\xcb\x3f\xb9\x99\x99\x99\x99\x99\x9a"};
inline constexpr codec::Field kLabel{"label", &codec::t_opt_str, codec::Presence::Optional};

// A field whose missing value is `preset` (canonical MessagePack read through
// the field's type; empty: zero, false or an empty list). A preset holding a zero
// byte must carry its length (a `sv` literal), or it ends at that byte.
constexpr codec::Field defaulted(std::string_view name, const codec::Type& type, std::string_view preset = {}) {
  return {name, &type, codec::Presence::Default, codec::Skip::Never, 0, {}, preset};
}
// The per-operation defaults of `seed` (u64) and `k` (usize).
constexpr codec::Field seed_field(std::string_view preset = {}) { return defaulted("seed", codec::t_u64, preset); }
constexpr codec::Field k_field(std::string_view preset = {}) { return defaulted("k", codec::t_usize, preset); }
// An optional nested source record: nil or absent reads as none.
constexpr codec::Field source_field(const codec::Type& opt_source) {
  return {"source", &opt_source, codec::Presence::Optional};
}
// Record vectors drawn from the graph (a node label and a row limit; a written
// source leaves out a zero `limit`).
inline constexpr codec::Field kVectorSource = source_field(t_opt_vector_source);
// `algorithm`: a unit enumeration (its name, or a one-entry map from its name or
// index to nil or an empty map), written as the bare name. The missing value is
// `preset`, the fixstr of the operation's default variant.
constexpr codec::Field algorithm_field(const codec::Type& algorithms, std::string_view preset) {
  return defaulted("algorithm", algorithms, preset);
}

// ---- mnA: association, sequence, subgraph, community, ontology gap, text,
// process, retrieval quality, entity resolution, forecast ----

// ---- association, sequence and subgraph mining (pattern.cpp) ----
// SequenceSource: node_label (required), direction ("out" when absent),
// item_field and relation (optional texts, left out when absent), limit (usize,
// left out when 0); a map or the sequence of its values, unknown keys skipped.
extern const codec::Record kSequenceSource;
extern const codec::Type t_sequence_source, t_opt_sequence_source;
extern const codec::Enum kAssociateAlgorithm, kSequenceAlgorithm, kSubgraphAlgorithm;
extern const codec::Type t_associate_algorithm, t_sequence_algorithm, t_subgraph_algorithm;
extern const codec::Record kMineAssociate, kMineSequence, kMineSubgraph;

// ---- communities and ontology gaps over the graph itself (graph_mining.cpp) ----
extern const codec::Enum kCommunityAlgorithm;
extern const codec::Type t_community_algorithm;
extern const codec::Record kMineCommunity, kMineOntologyGap;

// ---- text, process and retrieval-quality mining (text_process.cpp) ----
extern const codec::Enum kTextAlgorithm;
extern const codec::Type t_text_algorithm;
extern const codec::Record kMineText, kMineProcess, kMineRetrievalQuality;

// ---- forecasting and entity resolution (forecast_resolve.cpp) ----
extern const codec::Enum kForecastAlgorithm;
extern const codec::Type t_forecast_algorithm;
extern const codec::Record kMineForecast, kMineEntityResolve;

// ---- mnB: clustering, anomaly detection, reduction, classification ----
// Rows inline (`features`, `x`) or from the graph (`source`, a VectorSource;
// `plan`); every algorithm setting defaulted and always written.
// ClusterAlgorithm: dbscan | hierarchical | gmm | kmedoids. ClusterLinkage:
// single | complete | average (the default). AnomalyAlgorithm: zscore |
// isoforest | lof | ocsvm | matrix_profile_discord. AnomalyKernel: rbf | linear.
// ReduceAlgorithm: svd | lda | umap | tsne. ClassifierAlgorithm: gaussiannb |
// multinomialnb | knn | logistic | svc.
extern const codec::Enum kClusterAlgorithm, kClusterLinkage, kAnomalyAlgorithm, kAnomalyKernel, kReduceAlgorithm,
    kClassifierAlgorithm;
extern const codec::Record kMineCluster, kMineAnomaly, kMineReduce, kMineClassifyFit;
// FittedClassifier, adjacently tagged by "kind" and "model": GaussianNb |
// MultinomialNb | Knn | LinearOvr. Parameter records are maps only, require
// every parameter and skip unknown keys; other keys beside "kind" and "model"
// are skipped. MineClassifyPredict requires its `model`.
extern const codec::Record kClassifierGaussianNb, kClassifierMultinomialNb, kClassifierKnn, kClassifierLinearOvr;
extern const codec::Enum kFittedClassifier;
extern const codec::Type t_fitted_classifier;
extern const codec::Record kMineClassifyPredict;

// ---- mnC: causal questions, causal impact, risk propagation, root cause,
// pipelines ----

// StructuralEquationWire { id, parents: [name, f64] pairs, bias, noise_var }, all
// required: a map (unknown keys skipped) or the sequence of its four values.
// CausalMode: "Intervene" | "Observe".
extern const codec::Record kStructuralEquationWire;
extern const codec::Type t_structural_equation, t_structural_equations;
extern const codec::Enum kCausalMode;
extern const codec::Type t_causal_mode;
// The causal questions, every field required (causal.cpp), and the impact of an
// intervention on a series, every field defaulted.
extern const codec::Record kCausalEstimate, kCausalCounterfactual, kMineCausalImpact;

// ImpactOptions: eight defaulted settings of an impact model; a map (unknown keys
// skipped) or a sequence that may end early. RiskModel, tagged by "kind" in its
// own map: share | noisy_or (ImpactOptions) | independent_cascade (ImpactOptions).
extern const codec::Record kImpactOptions;
extern const codec::Enum kRiskModel;
extern const codec::Type t_risk_model;
// Risk propagation and root-cause search over an inline graph (risk.cpp).
extern const codec::Record kMineRiskPropagation, kMineRootCause;

// SplitSpec { test_ratio 0.25, shuffle true, seed 42 }, ModelSpec { family
// "classify", algorithm "", params: a JSON value, {} }, PipelineSpec { features:
// [FeatureStep], split, label_property, model (required) }: each a map (unknown
// keys skipped) or a sequence, every field but `model` defaulted.
extern const codec::Record kSplitSpec, kPipelineModelSpec, kPipelineSpec;
extern const codec::Type t_split_spec, t_pipeline_model_spec, t_pipeline_spec;
// The pipeline operations (pipeline.cpp): `name` required in all five; `spec`
// to train, `version` to serve, both versions to compare.
extern const codec::Record kMiningPipelineTrain, kMiningPipelineEvaluate, kMiningPipelineServe,
    kMiningPipelinePredict, kMiningPipelineCompare;

}  // namespace ov::protocol::mining
