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
// carried as given. Every field is written, none as nil.
#include "protocol/market/market.hpp"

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

constexpr Record kEncodePoints{"EncodePoints", kOwner, kEncodePointsFields};
constexpr Record kResolve{"Resolve", kOwner, kResolveFields};
constexpr Record kRollup{"Rollup", kOwner, kRollupFields};

constexpr Variant kOps[] = {
    {"encode_points", "EncodePoints", Form::Struct, nullptr, &kEncodePoints},
    {"resolve", "Resolve", Form::Struct, nullptr, &kResolve},
    {"rollup", "Rollup", Form::Struct, nullptr, &kRollup},
    {"indicators", "Indicators", Form::Pending},
    {"signal_replay", "SignalReplay", Form::Pending},
    {"signal_advance", "SignalAdvance", Form::Pending},
    {"signal_scan", "SignalScan", Form::Pending},
    {"flip_confidence", "FlipConfidence", Form::Pending},
    {"backtest_run", "BacktestRun", Form::Pending},
    {"decimate", "Decimate", Form::Pending},
    {"analysis_snapshot", "AnalysisSnapshot", Form::Pending},
};

}  // namespace

constinit const Enum kFinanceMarketOp{"FinanceMarketOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_finance_market_op{.k = K::Enum, .enm = &kFinanceMarketOp};

namespace {

constexpr Field kParamsFields[] = {{"op", &t_finance_market_op}};

}  // namespace

constinit const Record kFinanceMarket{"FinanceMarket", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::market
