// The lexical (text) index of a binding: the analyzer a binding asks for, the
// identity of one built index and the manifest of a finished build. All fields
// are required; only the fields named as semantic digests are checked as such,
// the analyzer's config digest and the policy digest are plain texts. Nothing
// ties a manifest to its identity.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Field kSpecFields[] = {
    {"analyzer_id", &t_str},
    {"analyzer_revision", &t_str},
    {"analyzer_config_digest", &t_str},
};

constexpr Field kIdentityFields[] = {
    {"binding_id", &t_str},
    {"binding_digest", &t_sem_digest},
    {"analyzer_id", &t_str},
    {"analyzer_revision", &t_str},
    {"analyzer_config_digest", &t_str},
    {"generation", &t_u64},
    {"source_revision", &t_str},
    {"purpose_id", &t_str},
    {"policy_digest", &t_str},
    {"lexical_index_digest", &t_sem_digest},
};

}  // namespace

constinit const Record kSemanticLexicalIndexSpec{"SemanticLexicalIndexSpec", {}, kSpecFields};
constinit const Type t_semantic_lexical_index_spec{K::Record, nullptr, 0, {}, &kSemanticLexicalIndexSpec};

constinit const Record kSemanticLexicalIndexIdentity{"SemanticLexicalIndexIdentity", {}, kIdentityFields};
constinit const Type t_semantic_lexical_index_identity{K::Record, nullptr, 0, {}, &kSemanticLexicalIndexIdentity};

namespace {

constexpr Field kManifestOwnFields[] = {
    {"identity", &t_semantic_lexical_index_identity},
    {"artifact_digest", &t_sem_digest},
    {"row_count", &t_u64},
    {"completed_receipt_digest", &t_sem_digest},
    {"completed_at", &t_str},
};
constexpr auto kManifestFields = join_fields(kBindingGenerationFields, kManifestOwnFields);

}  // namespace

constinit const Record kSemanticLexicalIndexManifest{"SemanticLexicalIndexManifest", {}, kManifestFields};
constinit const Type t_semantic_lexical_index_manifest{K::Record, nullptr, 0, {}, &kSemanticLexicalIndexManifest};

}  // namespace ov::protocol::semantic
