// Backtest runs: the draft of one run with its fills, universe and fill rule.
//
// The codec holds each value to its type only. A fill priced before its
// information was known, a member whose membership ends before it starts, fills
// outside the universe, returns that do not follow from the fills, and a
// `supersedes` that names no run are all accepted and written back unchanged:
// whoever stores the draft checks them. Costs are basis points by name, with no
// bound beyond the u32 width.
#include "protocol/change/change.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/market/market.hpp"
#include "protocol/signals/signals.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

constexpr Field kTradeFillFields[] = {
    {"listing_id", &t_str}, {"known_at", &t_i64}, {"fill_at", &t_i64},
    {"fill_price", &t_i64}, {"direction", &t_trend_direction},
};

// `until` may be absent, nil, or left off the end of the sequence form: none.
constexpr Field kUniverseMemberFields[] = {
    {"listing_id", &t_str}, {"from", &t_i64}, {"until", &t_opt_i64, Presence::Default},
};

constexpr Type t_trade_fill{.k = K::Record, .rec = &kTradeFill};
constexpr Type t_universe_member{.k = K::Record, .rec = &kUniverseMember};

constexpr Variant kFillRules[] = {{"next_bar_open"}, {"first_price_after_known"}};

// Every period return any number: integers become floats, NaN and the
// infinities are kept.
constexpr Type t_returns{.k = K::List, .sub = &t_f64};

constexpr Field kDraftFields[] = {
    {"strategy", &t_str},
    {"signal_keys", &t_str_list},
    {"data_revisions", &change::t_data_revision_ref_list},
    {"universe", &t_universe_member_list},
    {"costs", &signals::t_cost_model},
    {"fill_rule", &t_fill_rule},
    {"fills", &t_trade_fill_list},
    {"returns", &t_returns},
    {"validation", &decision::t_validation_inputs},
    {"supersedes", &t_opt_str, Presence::Default},
};

}  // namespace

constinit const Record kTradeFill{"TradeFill", {}, kTradeFillFields};
constinit const Type t_trade_fill_list{.k = K::List, .sub = &t_trade_fill};
constinit const Record kUniverseMember{"UniverseMember", {}, kUniverseMemberFields};
constinit const Type t_universe_member_list{.k = K::List, .sub = &t_universe_member};

constinit const Enum kFillRule{"FillRule", Repr::External, {}, {}, kFillRules};
constinit const Type t_fill_rule{.k = K::Enum, .enm = &kFillRule};

constinit const Record kBacktestRunDraft{"BacktestRunDraft", {}, kDraftFields};
constinit const Type t_backtest_run_draft{.k = K::Record, .rec = &kBacktestRunDraft};

}  // namespace ov::protocol::market
