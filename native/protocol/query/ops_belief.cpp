// Belief, evidence, attribution and decision steps of a plan, with the three
// attribution choices that `Attribute` carries. Variant names of the
// attribution types are written as given (UpperCamelCase); a choice without
// fields is written as its bare name.
#include "protocol/query/operators2.hpp"
#include "protocol/query/query.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

// ---- attribution choices

constexpr Field kPropertyFields[] = {{"name", &t_str}};
constexpr Field kPercentileFields[] = {{"p", &t_u8}};
constexpr Field kShapleySampledFields[] = {{"samples", &t_u32}, {"seed", &t_u64}};
constexpr Field kOwenFields[] = {{"by", &t_str}};

constexpr Record kProperty{"Property", "AttributionInput", kPropertyFields, kLenient};
constexpr Record kPercentile{"Percentile", "AttributionValue", kPercentileFields, kLenient};
constexpr Record kShapleySampled{"ShapleySampled", "AttributionMethod", kShapleySampledFields, kLenient};
constexpr Record kOwen{"Owen", "AttributionMethod", kOwenFields, kLenient};

constexpr Variant kInputs[] = {{"Score"}, {"Property", {}, Form::Struct, nullptr, &kProperty}};
constexpr Variant kValues[] = {
    {"Sum"}, {"Mean"}, {"Max"}, {"Min"}, {"Percentile", {}, Form::Struct, nullptr, &kPercentile},
};
constexpr Variant kMethods[] = {
    {"Linear"},
    {"Shapley"},
    {"ShapleySampled", {}, Form::Struct, nullptr, &kShapleySampled},
    {"Owen", {}, Form::Struct, nullptr, &kOwen},
};

}  // namespace

constinit const Enum kAttributionInput{"AttributionInput", Repr::External, {}, {}, kInputs};
constinit const Enum kAttributionValue{"AttributionValue", Repr::External, {}, {}, kValues};
constinit const Enum kAttributionMethod{"AttributionMethod", Repr::External, {}, {}, kMethods};
constinit const Type t_attribution_input{.k = K::Enum, .enm = &kAttributionInput};
constinit const Type t_attribution_value{.k = K::Enum, .enm = &kAttributionValue};
constinit const Type t_attribution_method{.k = K::Enum, .enm = &kAttributionMethod};

namespace {

// ---- operator bodies

constexpr Field kClaimFields[] = {{"claim_id", &t_str}};
constexpr Field kNodeFields[] = {{"node_id", &t_str}};
constexpr Field kTsFields[] = {{"ts", &t_f64}};
constexpr Field kSourceFields[] = {{"source_id", &t_str}};
constexpr Field kAttributeFields[] = {
    {"input", &t_attribution_input},
    {"value", &t_attribution_value},
    {"method", &t_attribution_method},
};
constexpr Field kDecisionScanFields[] = {{"preds", &t_predicate_list}};

}  // namespace

constinit const Record kOpEvidenceFor{"EvidenceFor", "Op", kClaimFields, kLenient};
constinit const Record kOpContradicts{"Contradicts", "Op", kNodeFields, kLenient};
constinit const Record kOpSupportedBy{"SupportedBy", "Op", kNodeFields, kLenient};
constinit const Record kOpBeliefAsOf{"BeliefAsOf", "Op", kTsFields, kLenient};
constinit const Record kOpSourceReliability{"SourceReliability", "Op", kSourceFields, kLenient};
// No fields, but a body all the same: written as an empty map, never as a bare name.
constinit const Record kOpConfidenceOp{"ConfidenceOp", "Op", {}, kLenient};
constinit const Record kOpExplainBelief{"ExplainBelief", "Op", kNodeFields, kLenient};
constinit const Record kOpAttribute{"Attribute", "Op", kAttributeFields, kLenient};
constinit const Record kOpDecisionScan{"DecisionScan", "Op", kDecisionScanFields, kLenient};

}  // namespace ov::protocol::query
