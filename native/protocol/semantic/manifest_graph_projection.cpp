// The manifest of a completed graph-projection stage: which binding, generation
// and source entity it projected, from which source manifest, and the digests of
// the projected entity and content. A strict record, read from a map or from the
// sequence of its eleven values, every field required and always written; the
// digests are semantic digests, carried without being recomputed.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Field kGraphProjectionFields[] = {
    {"binding_id", &t_str},
    {"binding_digest", &t_sem_digest},
    {"generation", &t_u64},
    {"source_entity_id", &t_str},
    {"source_revision", &t_str},
    {"source_manifest_digest", &t_sem_digest},
    {"projection_entity_digest", &t_sem_digest},
    {"projection_content_digest", &t_sem_digest},
    {"completed_receipt_digest", &t_sem_digest},
    {"completed_at", &t_str},
    {"manifest_digest", &t_sem_digest},
};

}  // namespace

constinit const Record kSemanticGraphProjectionManifest{"SemanticGraphProjectionManifest", {},
                                                        kGraphProjectionFields, kStrict};
constinit const Type t_semantic_graph_projection_manifest{.k = K::Record, .rec = &kSemanticGraphProjectionManifest};

}  // namespace ov::protocol::semantic
