// The trial counts of a replay (how many trials were declared and how many
// searched) and the signed directions by name that a signal fusion weighs.
#include "protocol/decision/decision.hpp"

namespace ov::protocol::decision {

using namespace ov::codec;

namespace {
constexpr Field kTrialFields[] = {{"declared", &t_u32}, {"searched", &t_u32}};
}  // namespace

constinit const Record kTrialLog{"TrialLog", {}, kTrialFields};
constinit const Type t_trial_log{.k = K::Record, .rec = &kTrialLog};

// Keys in byte order; a key given twice keeps its place and the later value.
constinit const Type t_direction_map{K::StrMap, &t_i8};

}  // namespace ov::protocol::decision
