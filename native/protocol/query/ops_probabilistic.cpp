// The probabilistic query operator. Its query and the query's evidence are
// internally tagged: the variant's wire name stands under "kind" in the same
// map as the fields (in the sequence form, first). Missing defaults of a
// marginal are written back spelled out.
#include "protocol/query/operators2.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

constexpr Presence D = Presence::Default;
constexpr Type t_f64_list{K::List, &t_f64};

constexpr Field kBernoulliFields[] = {{"successes", &t_f64}, {"failures", &t_f64}};
constexpr Field kGaussianFields[] = {{"observations", &t_f64_list}, {"known_variance", &t_f64}};
constexpr Record kBernoulli{"Bernoulli", "ProbEvidenceSpec", kBernoulliFields, kLenient};
constexpr Record kGaussian{"Gaussian", "ProbEvidenceSpec", kGaussianFields, kLenient};
constexpr Variant kEvidence[] = {
    {"bernoulli", "Bernoulli", Form::Struct, nullptr, &kBernoulli},
    {"gaussian", "Gaussian", Form::Struct, nullptr, &kGaussian},
};

}  // namespace

constinit const Enum kProbEvidenceSpec{"ProbEvidenceSpec", Repr::Internal, "kind", {}, kEvidence};
constinit const Type t_prob_evidence_spec{.k = K::Enum, .enm = &kProbEvidenceSpec};

namespace {

// A marginal never fails for shortness: `at` is 0.0 and `label` none when left out.
constexpr Field kMarginalFields[] = {{"at", &t_f64, D}, {"label", &t_opt_str, D}};
constexpr Field kConditionalFields[] = {{"evidence", &t_prob_evidence_spec}};
constexpr Field kSampleFields[] = {{"seed", &t_u64}};
constexpr Record kMarginal{"Marginal", "ProbQuery", kMarginalFields, kLenient};
constexpr Record kConditional{"Conditional", "ProbQuery", kConditionalFields, kLenient};
constexpr Record kSample{"Sample", "ProbQuery", kSampleFields, kLenient};
constexpr Variant kQueries[] = {
    {"expectation", "Expectation"},  // no fields: the rest of its map is dropped unexamined
    {"marginal", "Marginal", Form::Struct, nullptr, &kMarginal},
    {"conditional", "Conditional", Form::Struct, nullptr, &kConditional},
    {"sample", "Sample", Form::Struct, nullptr, &kSample},
};

}  // namespace

constinit const Enum kProbQuery{"ProbQuery", Repr::Internal, "kind", {}, kQueries};
constinit const Type t_prob_query{.k = K::Enum, .enm = &kProbQuery};

namespace {
constexpr Field kProbabilisticFields[] = {{"query", &t_prob_query}};
}  // namespace

constinit const Record kOpProbabilistic{"Probabilistic", "Op", kProbabilisticFields, kLenient};

}  // namespace ov::protocol::query
