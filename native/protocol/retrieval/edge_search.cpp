// Params of `EdgeSearch`: a search over a named edge index, driven by a query
// vector or a query text, with the result count `k`, optionally narrowed to one
// edge type and to edges whose properties equal given JSON values.
//
// The query is tagged by "kind" inside its own map or by the first element of
// its sequence, and holds one field named like its variant. Both bounded lists
// are counted before any element is read: at most 8192 vector elements (each
// rounded to the nearest 32-bit float, written as float 32) and at most 16
// property filters. A request may arrive as the sequence of its values, the
// last two of which may be left off (no edge type, no filters); both are always
// written, the edge type as nil when there is none.
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::retrieval {

using namespace ov::codec;

namespace {

constexpr Type t_query_vector{K::List, &t_f32, 8192};

constexpr Field kVectorQueryFields[] = {{"vector", &t_query_vector}};
constexpr Field kTextQueryFields[] = {{"text", &t_str}};
constexpr Record kVectorQuery{"Vector", "EdgeSearchQuery", kVectorQueryFields};
constexpr Record kTextQuery{"Text", "EdgeSearchQuery", kTextQueryFields};

constexpr Variant kQueries[] = {
    {"vector", "Vector", Form::Struct, nullptr, &kVectorQuery},
    {"text", "Text", Form::Struct, nullptr, &kTextQuery},
};

// The filter value is a lenient JSON value: a non-finite number becomes null,
// the last of repeated keys wins, every key must be a str, a bin is refused;
// objects are written with their members in key order.
constexpr Field kPropertyEqualsFields[] = {
    {"property", &t_str},
    {"value", &t_plain_json_text_keys},
};

}  // namespace

constinit const Enum kEdgeSearchQuery{"EdgeSearchQuery", Repr::Internal, "kind", {}, kQueries};
constinit const Type t_edge_search_query{.k = K::Enum, .enm = &kEdgeSearchQuery};
constinit const Record kEdgeSearchPropertyEquals{"EdgePropertyEquals", {}, kPropertyEqualsFields};
constinit const Type t_edge_search_property_equals{.k = K::Record, .rec = &kEdgeSearchPropertyEquals};

namespace {

constexpr Type t_property_filters{K::List, &t_edge_search_property_equals, 16};

constexpr Field kRequestFields[] = {
    {"index", &t_str},
    {"purpose", &t_str},
    {"query", &t_edge_search_query},
    {"k", &t_u32},
    {"edge_type", &t_opt_str, Presence::Default},
    {"property_equals", &t_property_filters, Presence::Default},
};

}  // namespace

constinit const Record kEdgeSearchRequest{"EdgeSearchRequest", {}, kRequestFields};
constinit const Type t_edge_search_request{.k = K::Record, .rec = &kEdgeSearchRequest};

namespace {

constexpr Field kParamsFields[] = {{"request", &t_edge_search_request}};

}  // namespace

// A map only, unknown keys refused.
constinit const Record kEdgeSearch{"EdgeSearch", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::retrieval
