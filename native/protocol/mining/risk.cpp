// Propagating risk over a weighted graph carried inline (node names, seed
// values, weighted edges), and searching that kind of graph for the cause of a
// symptom. No list is compared with another: the edges may name nodes that are
// not listed, and the seed values or scores need not match the nodes in number.
// No setting is range checked (a damping of 7, zero iterations, a negative decay).
#include "protocol/analytics/analytics.hpp"
#include "protocol/finance/finance.hpp"
#include "protocol/mining/mining.hpp"

namespace ov::protocol::mining {

using namespace ov::codec;

namespace {

constexpr std::string_view kDamping{"\xcb\x3f\xeb\x33\x33\x33\x33\x33\x33", 9};    // 0.85
constexpr std::string_view kTolerance{"\xcb\x3e\x11\x2e\x0b\xe8\x26\xd6\x95", 9};  // 1e-9
constexpr std::string_view kShare{"\x81\xa4" "kind" "\xa5" "share"};               // {"kind": "share"}

// The options of an impact model, each with a default: a map (names it does not
// know and indexes past the eighth skipped with their values) or a sequence that
// may end early. The sample count and hop limit cost the executor; they are
// carried as asked.
constexpr Field kImpactOptionsFields[] = {
    defaulted("hops", t_u32, "\x08"),
    defaulted("samples", t_u32, "\xcd\x07\xd0"),  // 2000
    defaulted("rng_seed", t_u64),
    defaulted("top_paths", t_u32, "\x0a"),
    defaulted("attribute_seeds", t_bool),
    defaulted("assess", t_str_list),
    defaulted("scope", t_str),
    defaulted("as_of_ms", t_u64),
};

}  // namespace

constinit const Record kImpactOptions{"ImpactOptions", {}, kImpactOptionsFields, kSeqForm};

namespace {

// Tagged by "kind" inside its own map (or first in a sequence); `share` takes no
// options and drops whatever stands beside its tag in a map, the impact models
// read the rest as their options, written after the tag.
constexpr Variant kRiskModels[] = {
    {"share", "Share"},
    {"noisy_or", "NoisyOr", Form::Struct, nullptr, &kImpactOptions},
    {"independent_cascade", "IndependentCascade", Form::Struct, nullptr, &kImpactOptions},
};

}  // namespace

constinit const Enum kRiskModel{"RiskModel", Repr::Internal, "kind", {}, kRiskModels};
constinit const Type t_risk_model{K::Enum, nullptr, 0, {}, nullptr, &kRiskModel};

namespace {

// `seed` holds the seed values of the nodes, not a random seed.
constexpr Field kMineRiskPropagationFields[] = {
    defaulted("nodes", t_str_list),
    defaulted("seed", finance::t_f64_list),
    defaulted("edges", analytics::t_edge_list),  // [source, target, f64 weight] triples
    defaulted("damping", t_f64, kDamping),
    defaulted("tolerance", t_f64, kTolerance),
    defaulted("max_iterations", t_usize, "\x64"),  // 100
    defaulted("model", t_risk_model, kShare),      // only a missing model is `share`; nil is refused
    kWriteback,
    kAsClaim,
};
// `symptom` is plain text: absent it is empty, nil is refused.
constexpr Field kMineRootCauseFields[] = {
    defaulted("nodes", t_str_list),
    defaulted("scores", finance::t_f64_list),
    defaulted("edges", analytics::t_edge_list),
    defaulted("symptom", t_str),
    defaulted("max_hops", t_usize, "\x05"),
    defaulted("decay", t_f64, kDamping),  // 0.85
    kWriteback,
    kAsClaim,
};

}  // namespace

constinit const Record kMineRiskPropagation{"MineRiskPropagation", "Method", kMineRiskPropagationFields, kParams};
constinit const Record kMineRootCause{"MineRootCause", "Method", kMineRootCauseFields, kParams};

}  // namespace ov::protocol::mining
