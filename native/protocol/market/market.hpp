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

// ---- Indicators, signal keys, signal state and scans ----

// SuperTrendBasis: raw | heikin_ashi, a unit enumeration written as the bare name.
extern const codec::Enum kSuperTrendBasis;
extern const codec::Type t_super_trend_basis;
// IndicatorKind, tagged by "kind": atr {period} | super_trend {atr_period,
// multiplier_milli, basis} | sma {period} | ema {period} | band {sma_period,
// ema_period} | heikin_ashi.
extern const codec::Enum kIndicatorKind;
extern const codec::Type t_indicator_kind;
// IndicatorSpec: `version` (u32) and `kind`; every record carries it under `spec`.
extern const codec::Record kIndicatorSpec;
extern const codec::Type t_indicator_spec;

// IndicatorValue, tagged by "kind": warming | line {value} | band {sma, ema} |
// trail {line, atr, direction} | candle {open, high, low, close}.
extern const codec::Enum kIndicatorValue;
extern const codec::Type t_indicator_value;
// IndicatorPoint: `open_time`, `close_time` (i64) and `value`.
extern const codec::Record kIndicatorPoint;
extern const codec::Type t_indicator_point;
// The `indicators` of a decimation request: a list of series, each a list of points.
extern const codec::Type t_indicator_series_list;

// SuperTrendCheckpoint: the running state of a SuperTrend kernel, under `kernel`.
extern const codec::Record kSuperTrendCheckpoint;
extern const codec::Type t_super_trend_checkpoint;

// SeriesIdentity (under `series`) and SignalKey (under `key`).
extern const codec::Record kSeriesIdentity, kSignalKey;
extern const codec::Type t_series_identity, t_signal_key;

// SignalState: the resumable state of one signal.
extern const codec::Record kSignalState;
extern const codec::Type t_signal_state;

// ScanRequest: `states`, `filter` (the scan filter, default empty) and `limit` (u32).
extern const codec::Record kScanRequest;
extern const codec::Type t_scan_request;

// ---- bars, calendars and the market-data operation

// BarStatus: provisional | final. BarFinality: final_only | include_provisional
// (the shared finality names). Both unit enumerations, written as the bare name.
extern const codec::Enum kBarStatus;
extern const codec::Type t_bar_status;
extern const codec::Type t_bar_finality;

// BarRecord: open_time, close_time, open, high, low, close, volume (i64), status,
// revision (u32), known_at (i64); all required. A bar list has no cap.
extern const codec::Record kBarRecord;
extern const codec::Type t_bar_record;
extern const codec::Type t_bar_records;
// BarWindow: from_open, to_close (i64), bars (u64); all required.
extern const codec::Record kBarWindow;
extern const codec::Type t_bar_window;

// UtcOffsetSpan: from (i64), offset_minutes (i16). EarlyClose: day (i32),
// close_minute (u16).
extern const codec::Record kUtcOffsetSpan;
extern const codec::Type t_utc_offset_span;
extern const codec::Record kEarlyClose;
extern const codec::Type t_early_close;
// ExchangeCalendar: id, offsets, session_open_minute, session_close_minute,
// trading_weekdays, holidays, early_closes, and the optional
// pre_market_open_minute and post_market_close_minute.
extern const codec::Record kExchangeCalendar;
extern const codec::Type t_exchange_calendar;
// TradingCalendar, tagged by "kind": utc24x7 | exchange {calendar}.
extern const codec::Enum kTradingCalendar;
extern const codec::Type t_trading_calendar;

// FinanceMarketOp, tagged by "op": the eleven market-data operations.
extern const codec::Enum kFinanceMarketOp;
extern const codec::Type t_finance_market_op;
// The params of the `FinanceMarket` operation: {op}, map only.
extern const codec::Record kFinanceMarket;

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
