// How a candidate policy is evaluated: off-policy on logged outcomes, or by a
// replay over walk-forward folds under a shared spending cap, with an optional
// refit of the scoring head, the trial counts, an optional incumbent to beat and
// the text of what the evaluation supersedes. Every record here is strict
// (unknown keys refused); the replay specification always writes its seven
// entries, nil for the absent ones. Nothing checks the folds against each other
// or the trial counts against the search: they are the caller's own figures.
#include "protocol/access/shared_cap.hpp"
#include "protocol/component/component.hpp"
#include "protocol/decision/decision.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {
constexpr Variant kHeadKinds[] = {{"weighted_features"}, {"listwise_logistic"}, {"option_attention"}};
constexpr Variant kReplayEnvs[] = {{"policy_independent"}, {"policy_dependent"}};

constexpr Field kDraftArtifactFields[] = {{"sha256", &t_str}, {"length", &t_u64}};
constexpr Field kPublishedHeadFields[] = {{"head", &component::t_component_dependency}};
constexpr Record kDraftArtifact{"DraftArtifact", "EvalCandidate", kDraftArtifactFields};
constexpr Record kPublishedHead{"PublishedHead", "EvalCandidate", kPublishedHeadFields};
constexpr Variant kCandidates[] = {
    {"draft_artifact", "DraftArtifact", Form::Struct, nullptr, &kDraftArtifact},
    {"published_head", "PublishedHead", Form::Struct, nullptr, &kPublishedHead},
};
}  // namespace

constinit const Enum kHeadKind{"HeadKind", Repr::External, {}, {}, kHeadKinds};
constinit const Type t_head_kind{.k = K::Enum, .enm = &kHeadKind};
constinit const Enum kReplayEnv{"ReplayEnv", Repr::External, {}, {}, kReplayEnvs};
constinit const Type t_replay_env{.k = K::Enum, .enm = &kReplayEnv};
constinit const Enum kEvalCandidate{"EvalCandidate", Repr::Internal, "candidate", {}, kCandidates};
constinit const Type t_eval_candidate{.k = K::Enum, .enm = &kEvalCandidate};

namespace {
constexpr Field kWalkForwardFields[] = {
    {"train", &t_u32}, {"test", &t_u32}, {"step", &t_u32}, {"purge", &t_u32}, {"embargo", &t_u32},
};
constexpr Field kOptimiserFields[] = {
    {"max_iterations", &t_u32},
    {"tolerance", &solver::t_quantised_value},
    {"seed", &t_u64},
};
constexpr Field kRefitFields[] = {{"head_kind", &t_head_kind}, {"optimiser", &t_optimiser_spec}};
}  // namespace

constinit const Record kWalkForward{"WalkForward", {}, kWalkForwardFields};
constinit const Type t_walk_forward{.k = K::Record, .rec = &kWalkForward};
constinit const Record kOptimiserSpec{"OptimiserSpec", {}, kOptimiserFields};
constinit const Type t_optimiser_spec{.k = K::Record, .rec = &kOptimiserSpec};
constinit const Record kRefitSpec{"RefitSpec", {}, kRefitFields};
constinit const Type t_refit_spec{.k = K::Record, .rec = &kRefitSpec};

namespace {
constexpr Type t_opt_refit{K::Opt, &t_refit_spec};
constexpr Type t_opt_candidate{K::Opt, &t_eval_candidate};

// A sequence may stop after `refit` or after `trials`: the absent optional
// values read as none, the required `trials` may not be left out.
constexpr Field kReplayFields[] = {
    {"folds", &t_walk_forward},
    {"budget", &access::t_shared_cap},
    {"env", &t_replay_env},
    {"refit", &t_opt_refit, Presence::Default},
    {"trials", &t_trial_log},
    {"incumbent", &t_opt_candidate, Presence::Default},
    {"supersedes", &t_opt_str, Presence::Default},
};
}  // namespace

constinit const Record kReplaySpec{"ReplaySpec", {}, kReplayFields};
constinit const Type t_replay_spec{.k = K::Record, .rec = &kReplaySpec};

namespace {
constexpr Field kReplayModeFields[] = {{"spec", &t_replay_spec}};
constexpr Record kReplayMode{"Replay", "EvalMode", kReplayModeFields};
constexpr Variant kModes[] = {
    {"off_policy", "OffPolicy"},
    {"replay", "Replay", Form::Struct, nullptr, &kReplayMode},
};
}  // namespace

constinit const Enum kEvalMode{"EvalMode", Repr::Internal, "mode", {}, kModes};
constinit const Type t_eval_mode{.k = K::Enum, .enm = &kEvalMode};

}  // namespace ov::protocol::decision
