// Parameters of the kernel, loss and optimiser operations: plain lists of
// numbers and a few scalars. No value is checked: a temperature of 0, a negative
// learning rate, a beta of 1 or more, a step count of 0, NaN and the infinities
// pass; `params`, `grads`, `m` and `v` of one Adam step may differ in length, and
// `labels` are not compared with the rows of `logits`.
#include "protocol/data_science/data_science.hpp"
#include "protocol/finance/finance.hpp"

namespace ov::protocol::data_science {

using namespace ov::codec;
using finance::t_f64_list;
using finance::t_f64_rows;
using finance::t_usize_list;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kSoftmaxFields[] = {
    {"logits", &t_f64_list},
    {"temperature", &t_f64},
};
constexpr Field kLogSoftmaxFields[] = {{"logits", &t_f64_list}};
constexpr Field kCrossEntropyFields[] = {
    {"logits", &t_f64_rows},     // one row of logits per sample; rows may differ in length
    {"labels", &t_usize_list},   // class indexes, "usize" in refusals
};
constexpr Field kDpoLossFields[] = {
    {"policy_chosen", &t_f64_list},
    {"policy_rejected", &t_f64_list},
    {"ref_chosen", &t_f64_list},
    {"ref_rejected", &t_f64_list},
    {"beta", &t_f64},
};
constexpr Field kGrpoSurrogateFields[] = {
    {"logprob", &t_f64_list},
    {"old_logprob", &t_f64_list},
    {"advantage", &t_f64_list},
    {"clip_eps", &t_f64},
};
constexpr Field kKlDivergenceFields[] = {
    {"logprob", &t_f64_list},
    {"ref_logprob", &t_f64_list},
};
// The first field is named `params`, so a canonical body carries that key twice:
// once for the operation's params and once inside them.
constexpr Field kAdamStepFields[] = {
    {"params", &t_f64_list},
    {"grads", &t_f64_list},
    {"m", &t_f64_list},
    {"v", &t_f64_list},
    {"lr", &t_f64},
    {"beta1", &t_f64},
    {"beta2", &t_f64},
    {"eps", &t_f64},
    {"t", &t_u64},  // the step count, "u64" in refusals
};
constexpr Field kSgdStepFields[] = {
    {"params", &t_f64_list},
    {"grads", &t_f64_list},
    {"lr", &t_f64},
};

}  // namespace

#define OV_PARAMS(Name, fields) constinit const Record k##Name{#Name, "Method", fields, kParams}

OV_PARAMS(DsSoftmax, kSoftmaxFields);
OV_PARAMS(DsLogSoftmax, kLogSoftmaxFields);
OV_PARAMS(DsCrossEntropy, kCrossEntropyFields);
OV_PARAMS(DsDpoLoss, kDpoLossFields);
OV_PARAMS(DsGrpoSurrogate, kGrpoSurrogateFields);
OV_PARAMS(DsKlDivergence, kKlDivergenceFields);
OV_PARAMS(DsAdamStep, kAdamStepFields);
OV_PARAMS(DsSgdStep, kSgdStepFields);

#undef OV_PARAMS

}  // namespace ov::protocol::data_science
