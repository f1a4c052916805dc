// How an abstained decision was settled: the record, the resolution's
// identifier, the option finally taken and who chose it, a human or a model
// (its producer and, when given, the digest of its prompt). The resolver is
// tagged by "resolver" inside its own map, so a resolution by a model carries
// that key twice, one level apart. No text is checked for form.
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Field kModelFields[] = {
    {"producer", &t_str},
    {"prompt_digest", &t_opt_str, Presence::Default},  // written as nil when absent
};
constexpr Record kModel{"Model", "AbstentionResolver", kModelFields};

constexpr Variant kResolvers[] = {
    {"human", "Human"},  // no fields: other entries of its map are dropped
    {"model", "Model", Form::Struct, nullptr, &kModel},
};

constexpr Field kResolutionFields[] = {
    {"record_id", &t_str},
    {"resolution_id", &t_str},
    {"option_id", &t_str},
    {"resolver", &t_abstention_resolver},
};

}  // namespace

constinit const Enum kAbstentionResolver{"AbstentionResolver", Repr::Internal, "resolver", {}, kResolvers};
constinit const Type t_abstention_resolver{.k = K::Enum, .enm = &kAbstentionResolver};
constinit const Record kAbstentionResolution{"AbstentionResolution", {}, kResolutionFields};
constinit const Type t_abstention_resolution{.k = K::Record, .rec = &kAbstentionResolution};

}  // namespace ov::protocol::decision
