// The `FinanceMarket` operation: eleven market-data operations over bars,
// indicators, signals, snapshots and backtests, each tagged by "op" inside its
// own map beside its payload fields, or given as the sequence of the name and
// the payload's values. The params hold the key "op" twice over: once as their
// field (map only), once as the operation's tag.
//
// Every payload field is required except those of `resolve`, whose bar and
// point lists default to empty and whose `as_of` to none; `finality` stays
// required, so a short `resolve` sequence is refused at the finality's position.
// Nothing relates one field to another: a watermark outside the bars, a
// timeframe finer than the bars or a resolution with both lists empty are
// carried as given. Every field is written, an absent `as_of` as nil.
#include "protocol/market/market.hpp"

#include "protocol/signals/signals.hpp"
#include "protocol/storage/series_point.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

constexpr std::string_view kOwner = "FinanceMarketOp";

constexpr Field kEncodePointsFields[] = {{"records", &t_bar_records}};
constexpr Field kResolveFields[] = {
    {"records", &t_bar_records, Presence::Default},
    {"points", &storage::t_series_point_list, Presence::Default},
    {"as_of", &t_opt_i64, Presence::Default},
    {"finality", &t_bar_finality},
};
constexpr Field kRollupFields[] = {
    {"bars", &t_bar_records},
    {"calendar", &t_trading_calendar},
    {"timeframe", &t_timeframe},
    {"watermark", &t_i64},
};

constexpr Field kIndicatorsFields[] = {
    {"bars", &t_bar_records},
    {"spec", &t_indicator_spec},
};
constexpr Field kSignalReplayFields[] = {{"request", &signals::t_signal_replay_request}};
constexpr Field kSignalAdvanceFields[] = {
    {"state", &t_signal_state},
    {"bars", &t_bar_records},
};
constexpr Field kSignalScanFields[] = {{"request", &t_scan_request}};
constexpr Field kFlipConfidenceFields[] = {{"request", &signals::t_flip_confidence_request}};
constexpr Field kBacktestRunFields[] = {{"draft", &t_backtest_run_draft}};
constexpr Field kDecimateFields[] = {{"request", &signals::t_decimate_request}};
constexpr Field kAnalysisSnapshotFields[] = {{"draft", &t_analysis_snapshot_draft}};

constexpr Record kEncodePoints{"EncodePoints", kOwner, kEncodePointsFields};
constexpr Record kResolve{"Resolve", kOwner, kResolveFields};
constexpr Record kRollup{"Rollup", kOwner, kRollupFields};
constexpr Record kIndicators{"Indicators", kOwner, kIndicatorsFields};
constexpr Record kSignalReplay{"SignalReplay", kOwner, kSignalReplayFields};
constexpr Record kSignalAdvance{"SignalAdvance", kOwner, kSignalAdvanceFields};
constexpr Record kSignalScan{"SignalScan", kOwner, kSignalScanFields};
constexpr Record kFlipConfidence{"FlipConfidence", kOwner, kFlipConfidenceFields};
constexpr Record kBacktestRun{"BacktestRun", kOwner, kBacktestRunFields};
constexpr Record kDecimate{"Decimate", kOwner, kDecimateFields};
constexpr Record kAnalysisSnapshot{"AnalysisSnapshot", kOwner, kAnalysisSnapshotFields};

constexpr Variant kOps[] = {
    {"encode_points", "EncodePoints", Form::Struct, nullptr, &kEncodePoints},
    {"resolve", "Resolve", Form::Struct, nullptr, &kResolve},
    {"rollup", "Rollup", Form::Struct, nullptr, &kRollup},
    {"indicators", "Indicators", Form::Struct, nullptr, &kIndicators},
    {"signal_replay", "SignalReplay", Form::Struct, nullptr, &kSignalReplay},
    {"signal_advance", "SignalAdvance", Form::Struct, nullptr, &kSignalAdvance},
    {"signal_scan", "SignalScan", Form::Struct, nullptr, &kSignalScan},
    {"flip_confidence", "FlipConfidence", Form::Struct, nullptr, &kFlipConfidence},
    {"backtest_run", "BacktestRun", Form::Struct, nullptr, &kBacktestRun},
    {"decimate", "Decimate", Form::Struct, nullptr, &kDecimate},
    {"analysis_snapshot", "AnalysisSnapshot", Form::Struct, nullptr, &kAnalysisSnapshot},
};

}  // namespace

constinit const Enum kFinanceMarketOp{"FinanceMarketOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_finance_market_op{.k = K::Enum, .enm = &kFinanceMarketOp};

namespace {

constexpr Field kParamsFields[] = {{"op", &t_finance_market_op}};

}  // namespace

constinit const Record kFinanceMarket{"FinanceMarket", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::market
