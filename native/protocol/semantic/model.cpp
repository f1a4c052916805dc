// The identity of a binding's embedding model: four texts. The two digests are
// carried as given; they are not semantic digests and their form is not checked.
#include "protocol/semantic/stages.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

namespace {

constexpr Field kModelFields[] = {
    {"model_id", &t_str},
    {"model_revision", &t_str},
    {"preprocess_digest", &t_str},
    {"model_digest", &t_str},
};

}  // namespace

constinit const Record kSemanticModelIdentity{"SemanticModelIdentity", {}, kModelFields};
constinit const Type t_semantic_model_identity{K::Record, nullptr, 0, {}, &kSemanticModelIdentity};

}  // namespace ov::protocol::semantic
