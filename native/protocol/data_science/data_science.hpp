// Parameters of the data-science operations: stateless kernels, losses and
// optimiser steps, statistics and splits, estimator fitting and prediction with
// fitted models; and the feature steps of a mining pipeline.
//
// Every params record is read from a map only (never from the sequence of its
// values), refuses unknown and repeated keys, requires every field (the
// hyperparameters of `DsFitEstimator` excepted) and checks no value beyond its
// type: lists that belong together may differ in length, rows may be ragged, no
// number is range-checked. Records are written with every field in declaration
// order. Nothing here computes anything.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::data_science {

// ---- kernels, losses and optimiser steps ----
extern const codec::Record kDsSoftmax, kDsLogSoftmax, kDsCrossEntropy, kDsDpoLoss, kDsGrpoSurrogate,
    kDsKlDivergence, kDsAdamStep, kDsSgdStep;

// ---- statistics and splits ----
extern const codec::Record kDsLinearRegression, kDsKMeans, kDsPca, kDsComputeStats, kDsTrainTestSplit;

// ---- estimator fitting ----
// Sixteen hyperparameters, each absent or one value. A map (unknown names and
// indexes past the end skipped, nil standing for absent) or a sequence of all
// sixteen; written as a map of the present ones only.
extern const codec::Record kEstimatorParams;
extern const codec::Type t_estimator_params;
extern const codec::Record kDsFitEstimator;

// ---- fitted models and prediction ----
// TreeNode { feature: i64, threshold: f64, left: i64, right: i64, value: f64 } and
// DecisionTree { nodes: [TreeNode] }: a map (unknown keys skipped) or a sequence.
extern const codec::Record kTreeNode, kDecisionTree;
extern const codec::Type t_decision_tree;
// FittedModel, adjacently tagged by "kind" and "model": Linear | Tree (the tree
// itself) | Forest | GradientBoosting | AdaBoost | Svr. Payload records are maps
// only and skip unknown keys; other keys beside "kind" and "model" are skipped.
extern const codec::Record kFittedLinear, kFittedForest, kFittedGradientBoosting, kFittedAdaBoost, kFittedSvr;
extern const codec::Enum kFittedModel;
extern const codec::Type t_fitted_model;
extern const codec::Record kDsPredictEstimator;

// ---- feature steps of a mining pipeline ----
// FeatureStep, internally tagged by "step": embedding (eight settings, each with
// a default) | node_vector | normalize. `t_feature_steps` is the list of them.
extern const codec::Record kFeatureEmbedding;
extern const codec::Enum kFeatureStep;
extern const codec::Type t_feature_step, t_feature_steps;

}  // namespace ov::protocol::data_science
