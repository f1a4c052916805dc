// Market-data values that other domains carry: the trend direction and data
// status of a signal, and the bar timeframe.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::market {

extern const codec::Enum kTrendDirection;  // bullish | bearish
extern const codec::Enum kDataStatus;      // warming | valid | stale | unavailable
extern const codec::Enum kTimeframe;       // tagged by "unit": minutes {n} | hours {n} | day | week | month

extern const codec::Type t_trend_direction;
extern const codec::Type t_data_status;
extern const codec::Type t_timeframe;

// ---- Analysis snapshots, backtest runs and the finance signal-model operation ----

// TradeFill: listing_id, known_at, fill_at, fill_price (i64), direction; all required.
// UniverseMember: listing_id, from (i64), until (optional i64, nil when none).
extern const codec::Record kTradeFill, kUniverseMember;
extern const codec::Type t_trade_fill_list, t_universe_member_list;

// FillRule: next_bar_open | first_price_after_known (unit variants, written by name).
extern const codec::Enum kFillRule;
extern const codec::Type t_fill_rule;

// BacktestRunDraft: strategy, signal_keys, data_revisions, universe, costs,
// fill_rule, fills, returns, validation, supersedes (optional text, nil when none).
extern const codec::Record kBacktestRunDraft;
extern const codec::Type t_backtest_run_draft;

// AnalysisSnapshotDraft: key, spec, window, source_revision, as_of, direction,
// data_status, last_close, line, flips, confidence, decision_refs, layers, claims,
// created_at; fifteen fields, every one written (nil for none, 0x90 when empty).
extern const codec::Record kAnalysisSnapshotDraft;
extern const codec::Type t_analysis_snapshot_draft;

// InsiderInputs: eight floats, gap_var the only optional one. InsiderEquilibriumRequest:
// inputs, steps (u32). FinanceSignalModelsOp, tagged by "op": bayes_fuse {request} |
// insider_equilibrium {request}. kFinanceSignalModels: the params {op}, map only.
extern const codec::Record kInsiderInputs, kInsiderEquilibriumRequest, kFinanceSignalModels;
extern const codec::Enum kFinanceSignalModelsOp;
extern const codec::Type t_insider_inputs, t_insider_equilibrium_request, t_finance_signal_models_op;

}  // namespace ov::protocol::market
