// How a training run trained its model: the method (supervised fine-tuning,
// direct preference optimisation, group-relative policy optimisation, or a
// KL-penalised policy optimisation with the estimator of its divergence) and
// the adapter it trained (a low-rank adapter of a given rank). Each is tagged
// inside its own map; `klpo` nests its estimator under the key "estimator",
// which is also the estimator's own tag key. The counts take any 16-bit value.
#include "protocol/evolution/evolution.hpp"

namespace ov::protocol::evolution {

using namespace ov::codec;

namespace {

constexpr Field kTopKFields[] = {{"k", &t_u16}};
constexpr Field kMonteCarloFields[] = {{"draws", &t_u16}};
constexpr Record kTopK{"TopK", "KlEstimator", kTopKFields};
constexpr Record kMonteCarlo{"MonteCarlo", "KlEstimator", kMonteCarloFields};

// Variants without fields drop whatever other entries their map holds.
constexpr Variant kEstimators[] = {
    {"sampled_token", "SampledToken"},
    {"top_k", "TopK", Form::Struct, nullptr, &kTopK},
    {"binary", "Binary"},
    {"full_vocabulary", "FullVocabulary"},
    {"monte_carlo", "MonteCarlo", Form::Struct, nullptr, &kMonteCarlo},
};

}  // namespace

constinit const Enum kKlEstimator{"KlEstimator", Repr::Internal, "estimator", {}, kEstimators};
constinit const Type t_kl_estimator{.k = K::Enum, .enm = &kKlEstimator};

namespace {

constexpr Field kKlpoFields[] = {{"estimator", &t_kl_estimator}};
constexpr Record kKlpo{"Klpo", "TrainingMethod", kKlpoFields};

constexpr Variant kMethods[] = {
    {"sft", "Sft"},
    {"dpo", "Dpo"},
    {"grpo", "Grpo"},
    {"klpo", "Klpo", Form::Struct, nullptr, &kKlpo},
};

constexpr Field kLoraFields[] = {{"rank", &t_u16}};
constexpr Record kLora{"Lora", "AdapterSpec", kLoraFields};
constexpr Variant kAdapters[] = {{"lora", "Lora", Form::Struct, nullptr, &kLora}};

}  // namespace

constinit const Enum kTrainingMethod{"TrainingMethod", Repr::Internal, "method", {}, kMethods};
constinit const Type t_training_method{.k = K::Enum, .enm = &kTrainingMethod};
constinit const Enum kAdapterSpec{"AdapterSpec", Repr::Internal, "adapter", {}, kAdapters};
constinit const Type t_adapter_spec{.k = K::Enum, .enm = &kAdapterSpec};

}  // namespace ov::protocol::evolution
