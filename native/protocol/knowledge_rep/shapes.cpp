// Shape and constraint validation: SHACL shapes over a data graph given as text
// and as structured triples, ShEx schemas with a shape map, and the
// integrity-constraint configuration of a graph. Shapes, schemas, modes and data
// are free texts carried verbatim.
#include "protocol/knowledge_rep/knowledge_rep.hpp"

namespace ov::protocol::knowledge_rep {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Type t_opt_rdf_triple_list{.k = K::Opt, .sub = &t_rdf_triple_list};
// A shape-map item: (node, shape), always a two-element array, never a record.
constexpr Type t_shape_map_item{.k = K::Array, .sub = &t_str, .n = 2};
constexpr Type t_shape_map{.k = K::List, .sub = &t_shape_map_item};

constexpr Field kShaclValidateFields[] = {
    {"shapes", &t_opt_str, Presence::Optional},  // none is written as nil
    {"data_graph", &t_str, Presence::Default},
    // None (nil or missing) is left out of the output, so the params map has 2
    // entries, or 3 with a list; an empty list is kept and written as [].
    {"data_triples", &t_opt_rdf_triple_list, Presence::Optional, Skip::IfAbsent},
};

constexpr Field kIcvConfigureFields[] = {
    {"graph", &t_opt_str},  // the key is required; nil gives none
    {"mode", &t_str},       // any text: no list of modes
    {"shapes", &t_str},
};

constexpr Field kShexValidateFields[] = {
    {"schema", &t_str},
    {"data_graph", &t_str, Presence::Default},
    {"shape_map", &t_shape_map, Presence::Default},
};

}  // namespace

constinit const Record kShaclValidate{"ShaclValidate", "Method", kShaclValidateFields, kParams};
constinit const Record kIcvConfigure{"IcvConfigure", "Method", kIcvConfigureFields, kParams};
constinit const Record kShexValidate{"ShexValidate", "Method", kShexValidateFields, kParams};

}  // namespace ov::protocol::knowledge_rep
