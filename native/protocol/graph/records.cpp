// Records shared by graph requests and other domains.
#include "protocol/graph/graph.hpp"

namespace ov::protocol::graph {

using namespace ov::codec;

namespace {

// These are the element types of the text pair, two texts in this order.
constexpr const Type* kTextPair[] = {&t_str, &t_str};

// min_hops and max_hops are u8, so each lies in 0..255. Nothing here requires min_hops to be at
// most max_hops.
constexpr Field kPathEdgeFields[] = {
    {"relationship", &t_str},
    {"min_hops", &t_u8},
    {"max_hops", &t_u8},
};

// The value may be any JSON value, which is compared with the named property.
constexpr Field kEdgePropertyEqualsFields[] = {
    {"property", &t_str},
    {"value", &t_json},
};

constexpr Field kObjectRefFields[] = {
    {"id", &t_str},
};

}  // namespace

constinit const Type t_text_pair{K::Tuple, nullptr, 0, {}, nullptr, nullptr, kTextPair};
// This is a list of text pairs; GetEdgePropertiesBatch's "edges" field uses it.
constinit const Type t_text_pair_list{K::List, &t_text_pair};

// Unlike the Method params, these records pass no kDenyUnknown flag.
constinit const Record kPathEdge{"PathEdge", {}, kPathEdgeFields};
constinit const Record kEdgePropertyEquals{"EdgePropertyEquals", {}, kEdgePropertyEqualsFields};
constinit const Record kObjectRef{"ObjectRef", {}, kObjectRefFields};
constinit const Type t_path_edge{K::Record, nullptr, 0, {}, &kPathEdge};
constinit const Type t_edge_property_equals{K::Record, nullptr, 0, {}, &kEdgePropertyEquals};
constinit const Type t_object_ref{K::Record, nullptr, 0, {}, &kObjectRef};

}  // namespace ov::protocol::graph
