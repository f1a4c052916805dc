// The unit enumerations of stage work: the six stage names, the outcome of a
// stage run and the life-cycle state a binding is asked to move to. Each is
// written as its bare name and read from the name (a str) or from a one-entry
// map whose key names the variant (text, bytes or index) and whose value is nil
// or an empty map; a bare integer or byte string names nothing. The stage names
// carry no order that anything here checks.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Variant kStages[] = {{"S1"}, {"S2"}, {"S3"}, {"S4"}, {"S5"}, {"S6"}};

constexpr Variant kOutcomes[] = {
    {"completed", "Completed"},
    {"idempotent_noop", "IdempotentNoop"},
    {"deferred_backpressured", "DeferredBackpressured"},
    {"parked_awaiting_predecessor", "ParkedAwaitingPredecessor"},
    {"rejected_dead_letter", "RejectedDeadLetter"},
};

constexpr Variant kBindingStates[] = {
    {"pending", "Pending"}, {"building", "Building"}, {"live", "Live"},
    {"disabled", "Disabled"}, {"failed", "Failed"},   {"dropping", "Dropping"},
};

}  // namespace

constinit const Enum kSemanticStage{"SemanticStage", Repr::External, {}, {}, kStages};
constinit const Type t_semantic_stage{.k = K::Enum, .enm = &kSemanticStage};

constinit const Enum kSemanticStageOutcome{"SemanticStageOutcome", Repr::External, {}, {}, kOutcomes};
constinit const Type t_semantic_stage_outcome{.k = K::Enum, .enm = &kSemanticStageOutcome};

constinit const Enum kSemanticBindingState{"SemanticBindingState", Repr::External, {}, {}, kBindingStates};
constinit const Type t_semantic_binding_state{.k = K::Enum, .enm = &kSemanticBindingState};

}  // namespace ov::protocol::semantic
