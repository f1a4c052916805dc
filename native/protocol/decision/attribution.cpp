// A request to aggregate the outcomes of a tenant's statistical records over a
// window, optionally for one question and optionally crediting the aggregate to
// its causes over a slate graph. The question is always written (nil when none);
// the attribution entry is left out when none, so the written record has three
// or four entries. No text is checked for form.
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {
constexpr Variant kSlateMethods[] = {{"shapley"}, {"additive"}};
}  // namespace

constinit const Enum kSlateAttributionMethod{"SlateAttributionMethod", Repr::External, {}, {}, kSlateMethods};
constinit const Type t_slate_attribution_method{.k = K::Enum, .enm = &kSlateAttributionMethod};

namespace {
constexpr Field kSlateFields[] = {
    {"graph_digest", &t_str},
    {"method", &t_slate_attribution_method},
};
}  // namespace

constinit const Record kSlateAttributionRequest{"SlateAttributionRequest", {}, kSlateFields};
constinit const Type t_slate_attribution_request{.k = K::Record, .rec = &kSlateAttributionRequest};

namespace {
constexpr Type t_opt_slate_attribution{K::Opt, &t_slate_attribution_request};

// A sequence may stop after the tenant (no question) but not before the window.
constexpr Field kAggregateFields[] = {
    {"tenant_id", &t_str},
    {"question_id", &t_opt_str, Presence::Default},
    {"window", &t_record_window},
    {"attribution", &t_opt_slate_attribution, Presence::Default, Skip::IfAbsent},
};
}  // namespace

constinit const Record kOutcomeAggregateRequest{"OutcomeAggregateRequest", {}, kAggregateFields};
constinit const Type t_outcome_aggregate_request{.k = K::Record, .rec = &kOutcomeAggregateRequest};

}  // namespace ov::protocol::decision
