// What a completed generation stage hands over: the manifest of a lexical index,
// the manifest of an ANN index, or an activation (its target, then its pointer).
// Tagged inside its own map by "artifact"; the operation carries it under the
// key "artifact" too, so the word stands twice in a row on the wire.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr std::string_view kOwner = "SemanticGenerationArtifact";

constexpr Field kLexicalFields[] = {{"manifest", &t_semantic_lexical_index_manifest}};
constexpr Field kAnnFields[] = {{"manifest", &t_semantic_ann_index_manifest}};
constexpr Field kActivationFields[] = {
    {"target", &t_semantic_activation_target},
    {"pointer", &t_semantic_active_pointer},
};

constinit const Record kLexicalIndexManifest{"LexicalIndexManifest", kOwner, kLexicalFields};
constinit const Record kAnnIndexManifest{"AnnIndexManifest", kOwner, kAnnFields};
constinit const Record kActivation{"Activation", kOwner, kActivationFields};

constexpr Variant kArtifactVariants[] = {
    {"lexical_index_manifest", "LexicalIndexManifest", Form::Struct, nullptr, &kLexicalIndexManifest},
    {"ann_index_manifest", "AnnIndexManifest", Form::Struct, nullptr, &kAnnIndexManifest},
    {"activation", "Activation", Form::Struct, nullptr, &kActivation},
};

}  // namespace

constinit const Enum kSemanticGenerationArtifact{kOwner, Repr::Internal, "artifact", {}, kArtifactVariants};
constinit const Type t_semantic_generation_artifact{K::Enum, nullptr, 0, {}, nullptr, &kSemanticGenerationArtifact};

}  // namespace ov::protocol::semantic
