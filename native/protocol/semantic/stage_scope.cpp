// What a stage run covers and what it rests on. Both enumerations are tagged
// inside their own map ("scope", "proof"): the tag entry may stand anywhere and
// is read when met, the other entries are the variant's fields, read strictly
// afterwards; in the sequence form the tag comes first. The unit variants
// (`generation`, `none`) drop whatever other entries a map holds but take no
// element after the tag. Digests are checked as semantic digests and stages as
// stage names; no receipt, checkpoint or entity is looked up.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

// ---- SemanticStageScope

constexpr Field kEntityFields[] = {{"source_entity_id", &t_str}};
constexpr Record kEntity{"Entity", "SemanticStageScope", kEntityFields};

constexpr Variant kScopes[] = {
    {"entity", "Entity", Form::Struct, nullptr, &kEntity},
    {"generation", "Generation", Form::Unit},
};

// ---- SemanticStagePredecessor

constexpr Field kEntityReceiptFields[] = {
    {"stage", &t_semantic_stage},
    {"receipt_digest", &t_sem_digest},
};
constexpr Field kGenerationCheckpointFields[] = {
    {"stage", &t_semantic_stage},
    {"checkpoint_digest", &t_sem_digest},
};
constexpr Field kGenerationCoverageFields[] = {{"checkpoint", &t_semantic_generation_checkpoint}};
constexpr Field kActivationFields[] = {
    {"lexical_checkpoint_digest", &t_sem_digest},
    {"ann_checkpoint_digest", &t_sem_digest},
};
constexpr Record kEntityReceipt{"EntityReceipt", "SemanticStagePredecessor", kEntityReceiptFields};
constexpr Record kGenerationCheckpoint{"GenerationCheckpoint", "SemanticStagePredecessor", kGenerationCheckpointFields};
constexpr Record kGenerationCoverage{"GenerationCoverage", "SemanticStagePredecessor", kGenerationCoverageFields};
constexpr Record kActivation{"Activation", "SemanticStagePredecessor", kActivationFields};

constexpr Variant kPredecessors[] = {
    {"none", "None", Form::Unit},
    {"entity_receipt", "EntityReceipt", Form::Struct, nullptr, &kEntityReceipt},
    {"generation_checkpoint", "GenerationCheckpoint", Form::Struct, nullptr, &kGenerationCheckpoint},
    {"generation_coverage", "GenerationCoverage", Form::Struct, nullptr, &kGenerationCoverage},
    {"activation", "Activation", Form::Struct, nullptr, &kActivation},
};

}  // namespace

constinit const Enum kSemanticStageScope{"SemanticStageScope", Repr::Internal, "scope", {}, kScopes};
constinit const Type t_semantic_stage_scope{.k = K::Enum, .enm = &kSemanticStageScope};

constinit const Enum kSemanticStagePredecessor{"SemanticStagePredecessor", Repr::Internal, "proof", {}, kPredecessors};
constinit const Type t_semantic_stage_predecessor{.k = K::Enum, .enm = &kSemanticStagePredecessor};

}  // namespace ov::protocol::semantic
