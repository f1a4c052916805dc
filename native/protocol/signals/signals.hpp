// Records of the finance signal models that market-data requests carry: trend
// flips, flip confidences with their abstain reasons, flip features and outcome
// samples, the flip-confidence, signal-replay and decimation requests, the cost
// model of a backtest, and the Bayesian fusion request with its priors.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::signals {

// TrendFlip: event_id, key_digest (text), from, to (TrendDirection), bar_open,
// effective_at, observed_at, price, line (i64), bar_revision (u32); all required.
extern const codec::Record kTrendFlip;
extern const codec::Type t_trend_flip, t_trend_flip_list;

// FlipAbstainReason, tagged by "reason": data_not_valid {data_status} |
// insufficient_history {n, n_min} | regime_unsupported {regime, n, n_min} |
// drift {earlier_lower, earlier_upper, recent_rate} | ambiguous_set.
// FlipConfidence, tagged by "outcome": calibrated {horizon_bars, probability,
// follows_through, alpha_permille, n_calibration} | abstained {horizon_bars, reason}.
extern const codec::Enum kFlipAbstainReason, kFlipConfidence;
extern const codec::Type t_flip_abstain_reason, t_flip_confidence;

// FlipFeatures: timeframe_agreement, above_200w_sma (bool), regime (u32).
// FlipOutcomeSample: effective_at (i64), direction, features, followed_through (bool).
extern const codec::Record kFlipFeatures, kFlipOutcomeSample;
extern const codec::Type t_flip_features, t_flip_outcome_sample, t_flip_outcome_sample_list;

// FlipConfidenceRequest: indicator_version, timeframe, asset_class, horizon_bars,
// direction, features, data_status, history, alpha_permille, n_min; all required.
extern const codec::Record kFlipConfidenceRequest;
extern const codec::Type t_flip_confidence_request;

// CostModel: fee_bps, slippage_bps (u32, no bound beyond the width).
extern const codec::Record kCostModel;
extern const codec::Type t_cost_model;

// FusionPrior: name, directional_accuracy, standalone_sharpe, pbo.
// BayesFuseRequest: prior (0.5), priors (empty), directions (text -> i8,
// ascending keys, a repeated key keeps its last value; the one required field),
// min_sharpe (0.0), max_pbo (0.5), default_weight (0.5), default_accuracy
// (0.55); a left-out field takes the default in brackets; every float any number.
extern const codec::Record kFusionPrior, kBayesFuseRequest;
extern const codec::Type t_fusion_prior, t_bayes_fuse_request;

// SignalReplayRequest: series, spec, records, as_of, stale_after (the last two
// optional i64: left out of a map or past the end of a sequence, or nil, none).
// DecimateRequest: bars, indicators (lists of indicator points; left out, the
// empty list), width (u32).
extern const codec::Record kSignalReplayRequest, kDecimateRequest;
extern const codec::Type t_signal_replay_request, t_decimate_request;

}  // namespace ov::protocol::signals
