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

}  // namespace ov::protocol::market
