// Params of the embedding and vector operations: a search by query embedding
// with the number of results wanted, an embedding given for one node, and a
// batch of vectors to normalise. Embeddings are single precision (each number
// rounded to the nearest 32-bit float, written as float 32); the batch's
// vectors are double precision (written as float 64). No list is bounded and
// no number is checked for finiteness.
#include "protocol/query_lang/query_lang.hpp"
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::retrieval {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Type t_f64_list{K::List, &t_f64};
constexpr Type t_f64_lists{K::List, &t_f64_list};  // vectors of any, unequal, lengths

constexpr Field kSemanticSearchFields[] = {
    {"query_embedding", &query_lang::t_f32_list},
    {"n_results", &t_usize},
};
constexpr Field kAddEmbeddingFields[] = {
    {"node_id", &t_str},
    {"embedding", &query_lang::t_f32_list},
};
constexpr Field kBatchL2NormalizeFields[] = {{"vectors", &t_f64_lists}};

}  // namespace

constinit const Record kSemanticSearch{"SemanticSearch", "Method", kSemanticSearchFields, kParams};
constinit const Record kAddEmbedding{"AddEmbedding", "Method", kAddEmbeddingFields, kParams};
constinit const Record kBatchL2Normalize{"BatchL2Normalize", "Method", kBatchL2NormalizeFields, kParams};

}  // namespace ov::protocol::retrieval
