// What a completed stage run left behind, tagged by "artifact" inside its own
// map: nothing; the manifest of a SQL source with the authorization receipt
// under which it was read; the manifest of a graph projection; one vector; or a
// dead letter when the stage gave up on its intent. The tag may stand anywhere
// in a map and is read when met; the other entries are the variant's fields,
// read strictly afterwards by name or position (every one required, none nil).
// In the sequence form the tag comes first. `none` drops whatever other entries
// a map holds but takes no element after the tag. No manifest is checked
// against its source and no dead letter is retried: the artifact is carried.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Field kSqlSourceManifestFields[] = {
    {"manifest", &t_semantic_sql_source_manifest},
    {"authorization", &t_semantic_authorization_receipt},
};
constexpr Field kGraphProjectionManifestFields[] = {{"manifest", &t_semantic_graph_projection_manifest}};
constexpr Field kVectorFields[] = {{"vector", &t_semantic_vector}};
constexpr Field kDeadLetterFields[] = {{"dead_letter", &t_semantic_dead_letter}};

constexpr Record kSqlSourceManifest{"SqlSourceManifest", "SemanticStageArtifact", kSqlSourceManifestFields};
constexpr Record kGraphProjectionManifest{"GraphProjectionManifest", "SemanticStageArtifact",
                                          kGraphProjectionManifestFields};
constexpr Record kVector{"Vector", "SemanticStageArtifact", kVectorFields};
constexpr Record kDeadLetter{"DeadLetter", "SemanticStageArtifact", kDeadLetterFields};

constexpr Variant kArtifacts[] = {
    {"none", "None", Form::Unit},
    {"sql_source_manifest", "SqlSourceManifest", Form::Struct, nullptr, &kSqlSourceManifest},
    {"graph_projection_manifest", "GraphProjectionManifest", Form::Struct, nullptr, &kGraphProjectionManifest},
    {"vector", "Vector", Form::Struct, nullptr, &kVector},
    {"dead_letter", "DeadLetter", Form::Struct, nullptr, &kDeadLetter},
};

}  // namespace

constinit const Enum kSemanticStageArtifact{"SemanticStageArtifact", Repr::Internal, "artifact", {}, kArtifacts};
constinit const Type t_semantic_stage_artifact{.k = K::Enum, .enm = &kSemanticStageArtifact};

}  // namespace ov::protocol::semantic
