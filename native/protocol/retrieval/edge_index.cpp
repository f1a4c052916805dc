// Params of `EdgeIndex`: one operation on a named edge index, which is created
// from a definition, refreshed, dropped or asked for its status.
//
// The operation is tagged by "op" inside its own map (wherever the tag stands)
// or by the first element of its sequence; since the params field is also
// "op", the canonical form holds the key twice: {"op": {"op": "create", ...}}.
// `status` carries nothing and drops whatever else its map holds. The kind of
// an index is tagged by "family" the same way: a vector index names its
// metric, a text index nothing. Texts are carried as sent, without checks.
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::retrieval {

using namespace ov::codec;

namespace {

constexpr Variant kMetrics[] = {{"l2"}, {"cosine"}, {"inner_product"}};

}  // namespace

constinit const Enum kEdgeIndexMetric{"EdgeIndexMetric", Repr::External, {}, {}, kMetrics};
constinit const Type t_edge_index_metric{.k = K::Enum, .enm = &kEdgeIndexMetric};

namespace {

constexpr Field kVectorKindFields[] = {{"metric", &t_edge_index_metric}};
constexpr Record kVectorKind{"Vector", "EdgeIndexKind", kVectorKindFields};

constexpr Variant kKinds[] = {
    {"vector", "Vector", Form::Struct, nullptr, &kVectorKind},
    {"text", "Text", Form::Unit},
};

}  // namespace

constinit const Enum kEdgeIndexKind{"EdgeIndexKind", Repr::Internal, "family", {}, kKinds};
constinit const Type t_edge_index_kind{.k = K::Enum, .enm = &kEdgeIndexKind};

namespace {

constexpr Field kDefinitionFields[] = {
    {"name", &t_str},
    {"property", &t_str},
    {"kind", &t_edge_index_kind},
    {"purpose", &t_str},
};

}  // namespace

constinit const Record kEdgeIndexDefinition{"EdgeIndexDefinition", {}, kDefinitionFields};
constinit const Type t_edge_index_definition{.k = K::Record, .rec = &kEdgeIndexDefinition};

namespace {

constexpr Field kCreateFields[] = {{"definition", &t_edge_index_definition}};
constexpr Field kNamedFields[] = {{"name", &t_str}};

constexpr Record kCreate{"Create", "EdgeIndexOp", kCreateFields};
constexpr Record kRefresh{"Refresh", "EdgeIndexOp", kNamedFields};
constexpr Record kDrop{"Drop", "EdgeIndexOp", kNamedFields};

constexpr Variant kOps[] = {
    {"create", "Create", Form::Struct, nullptr, &kCreate},
    {"refresh", "Refresh", Form::Struct, nullptr, &kRefresh},
    {"drop", "Drop", Form::Struct, nullptr, &kDrop},
    {"status", "Status", Form::Unit},
};

}  // namespace

constinit const Enum kEdgeIndexOp{"EdgeIndexOp", Repr::Internal, "op", {}, kOps};
constinit const Type t_edge_index_op{.k = K::Enum, .enm = &kEdgeIndexOp};

namespace {

constexpr Field kParamsFields[] = {{"op", &t_edge_index_op}};

}  // namespace

// A map only, unknown keys refused.
constinit const Record kEdgeIndex{"EdgeIndex", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::retrieval
