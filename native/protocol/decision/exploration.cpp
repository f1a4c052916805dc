// Exploration: choosing an option other than the best known one. A policy's
// cold start says whether it may explore before it has calibrated evidence, and
// within which budget; an exploring decision's record keeps the commitment to
// its seed, the seed once revealed and the digest of the budget in force.
//
// Nothing is drawn or spent here. The budget's fraction is a checked unit
// rational; the spend, the seed texts and the digest are the caller's own
// assertions, carried as given.
#include "protocol/decision/decision.hpp"
#include "protocol/solver/solver.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {

constexpr Type t_questions{.k = K::List, .sub = &t_str, .n = 16};

constexpr Field kBudgetFields[] = {
    {"fraction", &solver::t_unit_rational},
    {"spend_at_risk_micros", &t_u64},
    {"questions", &t_questions},
};

constexpr Field kRecordFields[] = {
    {"seed_commitment", &t_str},
    {"revealed_seed", &t_opt_str, Presence::Default},  // nil or missing: not yet revealed
    {"budget_digest", &t_str},
};

constexpr Field kExploreFields[] = {{"budget", &t_exploration_budget}};
constexpr Record kExplore{"Explore", "ColdStart", kExploreFields};

// The unit variants ignore whatever stands beside their tag.
constexpr Variant kModes[] = {
    {"deterministic_only", "DeterministicOnly"},
    {"advisory_uncalibrated", "AdvisoryUncalibrated"},
    {"explore", "Explore", Form::Struct, nullptr, &kExplore},
};

}  // namespace

constinit const Record kExplorationBudget{"ExplorationBudget", {}, kBudgetFields};
constinit const Record kExplorationRecord{"ExplorationRecord", {}, kRecordFields};
constinit const Enum kColdStart{"ColdStart", Repr::Internal, "mode", {}, kModes};
constinit const Type t_exploration_budget{.k = K::Record, .rec = &kExplorationBudget};
constinit const Type t_exploration_record{.k = K::Record, .rec = &kExplorationRecord};
constinit const Type t_opt_exploration_record{.k = K::Opt, .sub = &t_exploration_record};
constinit const Type t_cold_start{.k = K::Enum, .enm = &kColdStart};

}  // namespace ov::protocol::decision
