// The FinanceSignalModels operation: a Bayesian fusion of signals with their
// priors, or an insider equilibrium over its model inputs and a step count.
//
// The params hold one field, `op`, whose value is tagged by "op" again:
// {"op": {"op": "bayes_fuse", "request": {...}}}. Inputs are the caller's own
// figures: no float is held to a sign, range or finiteness, and `steps` may be
// any u32: whoever runs the model must bound its own work.
#include "protocol/market/market.hpp"
#include "protocol/signals/signals.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

// `gap_var` alone is optional: absent, nil, or missing from a short sequence
// form reads none (a sequence that short still lacks `enforcement`, so it is
// refused naming position 3). It is always written, as nil when none.
constexpr Type t_opt_f64{.k = K::Opt, .sub = &t_f64};

constexpr Field kInsiderInputsFields[] = {
    {"sigma_v", &t_f64},
    {"sigma_u", &t_f64},
    {"gap_var", &t_opt_f64, Presence::Default},
    {"enforcement", &t_f64},
    {"surveillance_kappa", &t_f64},
    {"criminal_penalty", &t_f64},
    {"civil_penalty_rate", &t_f64},
    {"horizon", &t_f64},
};

constexpr Field kEquilibriumFields[] = {{"inputs", &t_insider_inputs}, {"steps", &t_u32}};

constexpr Field kBayesFuseFields[] = {{"request", &signals::t_bayes_fuse_request}};
constexpr Field kInsiderEquilibriumFields[] = {{"request", &t_insider_equilibrium_request}};

constexpr Record kBayesFuse{"BayesFuse", "FinanceSignalModelsOp", kBayesFuseFields};
constexpr Record kInsiderEquilibrium{"InsiderEquilibrium", "FinanceSignalModelsOp", kInsiderEquilibriumFields};

constexpr Variant kOps[] = {
    {"bayes_fuse", "BayesFuse", Form::Struct, nullptr, &kBayesFuse},
    {"insider_equilibrium", "InsiderEquilibrium", Form::Struct, nullptr, &kInsiderEquilibrium},
};

constexpr Field kParamsFields[] = {{"op", &t_finance_signal_models_op}};

}  // namespace

constinit const Record kInsiderInputs{"InsiderInputs", {}, kInsiderInputsFields};
constinit const Type t_insider_inputs{.k = K::Record, .rec = &kInsiderInputs};
constinit const Record kInsiderEquilibriumRequest{"InsiderEquilibriumRequest", {}, kEquilibriumFields};
constinit const Type t_insider_equilibrium_request{.k = K::Record, .rec = &kInsiderEquilibriumRequest};

constinit const Enum kFinanceSignalModelsOp{"FinanceSignalModelsOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_finance_signal_models_op{.k = K::Enum, .enm = &kFinanceSignalModelsOp};
constinit const Record kFinanceSignalModels{"FinanceSignalModels", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::market
