// Where one generation of a binding stands within one stage: the checkpoint with
// its entity counts and set digests (aggregate) and what it depends on, and the
// update that completes one member and names the successor checkpoint. Counts
// are not compared with each other, digests are not recomputed and no order of
// stages is enforced.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr std::string_view kDependency = "SemanticGenerationDependency";

constexpr Field kCheckpointDependencyFields[] = {
    {"stage", &t_semantic_stage},
    {"checkpoint_digest", &t_sem_digest},
};
constexpr Field kActivationDependencyFields[] = {
    {"lexical_checkpoint_digest", &t_sem_digest},
    {"ann_checkpoint_digest", &t_sem_digest},
};

constinit const Record kCheckpointDependency{"Checkpoint", kDependency, kCheckpointDependencyFields};
constinit const Record kActivationDependency{"Activation", kDependency, kActivationDependencyFields};

// `none` drops whatever other entries its map holds and takes no element after
// its tag in the sequence form.
constexpr Variant kDependencyVariants[] = {
    {"none", "None"},
    {"checkpoint", "Checkpoint", Form::Struct, nullptr, &kCheckpointDependency},
    {"activation", "Activation", Form::Struct, nullptr, &kActivationDependency},
};

}  // namespace

constinit const Enum kSemanticGenerationDependency{kDependency, Repr::Internal, "dependency", {}, kDependencyVariants};
constinit const Type t_semantic_generation_dependency{K::Enum, nullptr, 0, {}, nullptr, &kSemanticGenerationDependency};

namespace {

constexpr Field kAggregateFields[] = {
    {"expected_entity_count", &t_u64},
    {"completed_entity_count", &t_u64},
    {"entity_set_digest", &t_sem_digest},
    {"aggregate_receipt_digest", &t_sem_digest},
    {"aggregate_artifact_digest", &t_sem_digest},
};

constexpr Field kMemberFields[] = {
    {"source_entity_id", &t_str},
    {"source_revision", &t_str},
    {"receipt_digest", &t_sem_digest},
    {"artifact_digest", &t_sem_digest},
};

}  // namespace

constinit const Record kSemanticGenerationAggregate{"SemanticGenerationAggregate", {}, kAggregateFields};
constinit const Type t_semantic_generation_aggregate{K::Record, nullptr, 0, {}, &kSemanticGenerationAggregate};

constinit const Record kSemanticGenerationMember{"SemanticGenerationMember", {}, kMemberFields};
constinit const Type t_semantic_generation_member{K::Record, nullptr, 0, {}, &kSemanticGenerationMember};

namespace {

// The checkpoint's field `dependency` holds a value tagged by the same word, so
// the key stands twice in a row on the wire.
constexpr Field kCheckpointOwnFields[] = {
    {"stage", &t_semantic_stage},
    {"aggregate", &t_semantic_generation_aggregate},
    {"dependency", &t_semantic_generation_dependency},
    {"artifact_digest", &t_sem_digest},
    {"completed_at", &t_str},
    {"checkpoint_digest", &t_sem_digest},
};
constexpr auto kCheckpointFields = join_fields(kBindingGenerationFields, kCheckpointOwnFields);

}  // namespace

constinit const Record kSemanticGenerationCheckpoint{"SemanticGenerationCheckpoint", {}, kCheckpointFields};
constinit const Type t_semantic_generation_checkpoint{K::Record, nullptr, 0, {}, &kSemanticGenerationCheckpoint};

namespace {

constexpr Type t_opt_sem_digest{K::Opt, &t_sem_digest};

// The first update of a generation expects no previous checkpoint: its digest
// may be missing or nil, and is written as nil.
constexpr Field kUpdateFields[] = {
    {"expected_previous_checkpoint_digest", &t_opt_sem_digest, Presence::Optional},
    {"expected_previous_completed_count", &t_u64},
    {"member", &t_semantic_generation_member},
    {"successor", &t_semantic_generation_checkpoint},
};

}  // namespace

constinit const Record kSemanticGenerationCheckpointUpdate{"SemanticGenerationCheckpointUpdate", {}, kUpdateFields};
constinit const Type t_semantic_generation_checkpoint_update{K::Record, nullptr, 0, {},
                                                             &kSemanticGenerationCheckpointUpdate};

}  // namespace ov::protocol::semantic
