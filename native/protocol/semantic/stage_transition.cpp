// The transition that reports a finished stage run: the intent that was run,
// its receipt, and the update of the generation checkpoint the run brings about.
// A strict record read from a map or from the sequence of its three values; the
// update is none when its key is absent or its value nil, and is then written as
// nil. Nothing relates the parts: a receipt may name another intent digest than
// its intent carries.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Type t_opt_checkpoint_update{.k = K::Opt, .sub = &t_semantic_generation_checkpoint_update};

// The sequence form holds all three values, the third nil when there is no update.
constexpr Field kTransitionFields[] = {
    {"intent", &t_semantic_stage_intent},
    {"receipt", &t_semantic_stage_receipt},
    {"generation_checkpoint", &t_opt_checkpoint_update, Presence::Optional},
};

}  // namespace

constinit const Record kSemanticStageTransition{"SemanticStageTransition", {}, kTransitionFields};
constinit const Type t_semantic_stage_transition{.k = K::Record, .rec = &kSemanticStageTransition};

}  // namespace ov::protocol::semantic
