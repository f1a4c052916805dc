// One embedding of one source entity of a binding generation. `values` is a list
// of 32-bit floats of any length: each element, integer or float of any width,
// becomes its nearest single (past the single range an infinity of its sign, a
// NaN keeps its sign) and is written back as a float 32. `dimension` is not
// compared with the list, `values_digest` is not recomputed, and the model,
// preprocessing and policy digests are plain texts.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Type t_f32_list{K::List, &t_f32};

constexpr Field kVectorFields[] = {
    {"binding_id", &t_str},
    {"binding_digest", &t_sem_digest},
    {"generation", &t_u64},
    {"source_entity_id", &t_str},
    {"source_revision", &t_str},
    {"model_digest", &t_str},
    {"preprocess_digest", &t_str},
    {"dimension", &t_u32},
    {"purpose_id", &t_str},
    {"policy_digest", &t_str},
    {"values", &t_f32_list},
    {"values_digest", &t_sem_digest},
};

}  // namespace

constinit const Record kSemanticVector{"SemanticVector", {}, kVectorFields};
constinit const Type t_semantic_vector{K::Record, nullptr, 0, {}, &kSemanticVector};

}  // namespace ov::protocol::semantic
