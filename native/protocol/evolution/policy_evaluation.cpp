// The judgement passed on one model policy version: the version, the optional
// baseline it was compared with, the digests of the evaluation set and the
// evaluator, the measured metrics, the safety result, the verdict and an
// optional held report. Every value is as the caller states it: no metric is
// bounded beyond its integer width (a rate in parts per million may exceed one
// million), and no safety result is tied to a verdict.
//
// Also the evaluator a committed statistical decision names: who may evaluate it
// (a principal, a role, both or neither) and until when.
#include "protocol/evolution/evolution.hpp"
#include "protocol/storage/held_blob_ref.hpp"

namespace ov::protocol::evolution {

using namespace ov::codec;

namespace {

constexpr std::uint32_t kOpaqueIdLimit = 1024;
constexpr Type t_opaque_id{.k = K::Id, .n = kOpaqueIdLimit, .label = "opaque id"};
constexpr Type t_opt_opaque_id{K::Opt, &t_opaque_id};

constexpr Field kMetricFields[] = {
    {"task_success_ppm", &t_u32},
    {"baseline_task_success_ppm", &t_u32},
    {"cost_micros", &t_u64},
    {"latency_p50_ms", &t_u32},
    {"latency_p95_ms", &t_u32},
    {"gpu_seconds", &t_u64},
    {"trace_completeness_ppm", &t_u32},
    {"unsupported_replay_mass_ppm", &t_u32},
};

constexpr Variant kSafeties[] = {{"passed"}, {"failed"}};
constexpr Variant kVerdicts[] = {{"accepted"}, {"rejected"}};

}  // namespace

constinit const Record kEvaluationMetrics{"EvaluationMetrics", {}, kMetricFields};
constinit const Type t_evaluation_metrics{.k = K::Record, .rec = &kEvaluationMetrics};
constinit const Enum kEvaluationSafety{"EvaluationSafety", Repr::External, {}, {}, kSafeties};
constinit const Type t_evaluation_safety{.k = K::Enum, .enm = &kEvaluationSafety};
constinit const Enum kEvaluationVerdict{"EvaluationVerdict", Repr::External, {}, {}, kVerdicts};
constinit const Type t_evaluation_verdict{.k = K::Enum, .enm = &kEvaluationVerdict};

namespace {

constexpr Field kEvaluationFields[] = {
    {"version_id", &t_opaque_id},
    {"baseline_version_id", &t_opt_opaque_id, Presence::Default},  // nil when none
    {"evaluation_set_digest", &t_hex32},
    {"evaluator_digest", &t_hex32},
    {"metrics", &t_evaluation_metrics},
    {"safety", &t_evaluation_safety},
    {"verdict", &t_evaluation_verdict},
    {"report", &storage::t_opt_held_blob_ref, Presence::Default},  // nil when none
};

// Principal and role are plain texts with no bound; either may be left out.
constexpr Field kEvaluatorFields[] = {
    {"principal", &t_opt_str, Presence::Default},
    {"role", &t_opt_str, Presence::Default},
    {"expires_at_ms", &t_u64},
};

}  // namespace

constinit const Record kPolicyEvaluation{"PolicyEvaluation", {}, kEvaluationFields};
constinit const Type t_policy_evaluation{.k = K::Record, .rec = &kPolicyEvaluation};
constinit const Record kNamedEvaluator{"NamedEvaluator", {}, kEvaluatorFields};
constinit const Type t_named_evaluator{.k = K::Record, .rec = &kNamedEvaluator};
constinit const Type t_opt_named_evaluator{K::Opt, &t_named_evaluator};

}  // namespace ov::protocol::evolution
