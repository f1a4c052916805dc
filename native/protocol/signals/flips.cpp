// Trend flips, flip confidences and the flip-confidence request.
//
// A flip confidence is internally tagged by "outcome"; an abstained one holds
// its reason under `reason`, itself tagged by "reason" inside its own map, so
// the two tags never meet in one map. `ambiguous_set` carries the tag alone.
// Every field is required and always written; none of the integers (prices,
// times, counts, the confidence level in permille) is compared with another.
#include "protocol/market/market.hpp"
#include "protocol/signals/signals.hpp"

namespace ov::protocol::signals {

using namespace ov::codec;
using market::t_data_status;
using market::t_timeframe;
using market::t_trend_direction;

namespace {

// All ten fields are required and written in this order; the four times, price and line are signed
// 64-bit integers, and bar_revision is an unsigned 32-bit one.
constexpr Field kTrendFlipFields[] = {
    {"event_id", &t_str},     {"key_digest", &t_str},   {"from", &t_trend_direction},
    {"to", &t_trend_direction}, {"bar_open", &t_i64},   {"effective_at", &t_i64},
    {"observed_at", &t_i64},  {"price", &t_i64},        {"line", &t_i64},
    {"bar_revision", &t_u32},
};

constexpr Field kDataNotValidFields[] = {{"data_status", &t_data_status}};
// Here `n` and `n_min` are unsigned 64-bit, while the request's `n_min` is only 32-bit, so a
// reason can carry counts the request could not state.
constexpr Field kInsufficientHistoryFields[] = {{"n", &t_u64}, {"n_min", &t_u64}};
constexpr Field kRegimeUnsupportedFields[] = {{"regime", &t_u32}, {"n", &t_u64}, {"n_min", &t_u64}};
constexpr Field kDriftFields[] = {{"earlier_lower", &t_f64}, {"earlier_upper", &t_f64}, {"recent_rate", &t_f64}};

constexpr Record kDataNotValid{"DataNotValid", "FlipAbstainReason", kDataNotValidFields};
constexpr Record kInsufficientHistory{"InsufficientHistory", "FlipAbstainReason", kInsufficientHistoryFields};
constexpr Record kRegimeUnsupported{"RegimeUnsupported", "FlipAbstainReason", kRegimeUnsupportedFields};
constexpr Record kDrift{"Drift", "FlipAbstainReason", kDriftFields};

// Each struct variant points at its payload record; `ambiguous_set` gives no form or record, so it
// is a unit variant.
constexpr Variant kReasons[] = {
    {"data_not_valid", "DataNotValid", Form::Struct, nullptr, &kDataNotValid},
    {"insufficient_history", "InsufficientHistory", Form::Struct, nullptr, &kInsufficientHistory},
    {"regime_unsupported", "RegimeUnsupported", Form::Struct, nullptr, &kRegimeUnsupported},
    {"drift", "Drift", Form::Struct, nullptr, &kDrift},
    {"ambiguous_set", "AmbiguousSet"},
};

constexpr Field kCalibratedFields[] = {
    {"horizon_bars", &t_u32},   {"probability", &t_f64},   {"follows_through", &t_bool},
    {"alpha_permille", &t_u32}, {"n_calibration", &t_u64},
};
// `reason` is a nested FlipAbstainReason, so its "reason" tag lives in its own map, for example
// {"outcome": "abstained", "horizon_bars": 5, "reason": {"reason": "insufficient_history", "n": 3,
// "n_min": 10}}.
constexpr Field kAbstainedFields[] = {{"horizon_bars", &t_u32}, {"reason", &t_flip_abstain_reason}};

constexpr Record kCalibrated{"Calibrated", "FlipConfidence", kCalibratedFields};
constexpr Record kAbstained{"Abstained", "FlipConfidence", kAbstainedFields};

constexpr Variant kOutcomes[] = {
    {"calibrated", "Calibrated", Form::Struct, nullptr, &kCalibrated},
    {"abstained", "Abstained", Form::Struct, nullptr, &kAbstained},
};

// The same features record is nested both in each outcome sample and in the confidence request.
constexpr Field kFeaturesFields[] = {
    {"timeframe_agreement", &t_bool}, {"above_200w_sma", &t_bool}, {"regime", &t_u32},
};
constexpr Field kSampleFields[] = {
    {"effective_at", &t_i64}, {"direction", &t_trend_direction},
    {"features", &t_flip_features}, {"followed_through", &t_bool},
};

// `history` is a list of outcome samples, each holding its own direction and features; none of
// them is compared with the request's `direction` or `features`.
constexpr Field kConfidenceRequestFields[] = {
    {"indicator_version", &t_str}, {"timeframe", &t_timeframe},       {"asset_class", &t_str},
    {"horizon_bars", &t_u32},      {"direction", &t_trend_direction}, {"features", &t_flip_features},
    {"data_status", &t_data_status}, {"history", &t_flip_outcome_sample_list},
    {"alpha_permille", &t_u32},    {"n_min", &t_u32},
};

}  // namespace

// The list type lets a sequence of flips be read and written as one value.
constinit const Record kTrendFlip{"TrendFlip", {}, kTrendFlipFields};
constinit const Type t_trend_flip{.k = K::Record, .rec = &kTrendFlip};
constinit const Type t_trend_flip_list{.k = K::List, .sub = &t_trend_flip};

// Internal representation: the tag entry named "reason" shares its map with the variant's own
// fields rather than wrapping them.
constinit const Enum kFlipAbstainReason{"FlipAbstainReason", Repr::Internal, "reason", {}, kReasons};
constinit const Type t_flip_abstain_reason{.k = K::Enum, .enm = &kFlipAbstainReason};
// The outer tag key differs from the inner one, so a reason's "reason" entry cannot be mistaken
// for the confidence's "outcome".
constinit const Enum kFlipConfidence{"FlipConfidence", Repr::Internal, "outcome", {}, kOutcomes};
constinit const Type t_flip_confidence{.k = K::Enum, .enm = &kFlipConfidence};

constinit const Record kFlipFeatures{"FlipFeatures", {}, kFeaturesFields};
// The field tables above refer to this type before its definition; that works because they only
// take its address and the header declares it extern.
constinit const Type t_flip_features{.k = K::Record, .rec = &kFlipFeatures};
constinit const Record kFlipOutcomeSample{"FlipOutcomeSample", {}, kSampleFields};
constinit const Type t_flip_outcome_sample{.k = K::Record, .rec = &kFlipOutcomeSample};
// Used only for the request's `history`; an empty list is accepted by the type itself.
constinit const Type t_flip_outcome_sample_list{.k = K::List, .sub = &t_flip_outcome_sample};

constinit const Record kFlipConfidenceRequest{"FlipConfidenceRequest", {}, kConfidenceRequestFields};
constinit const Type t_flip_confidence_request{.k = K::Record, .rec = &kFlipConfidenceRequest};

}  // namespace ov::protocol::signals
