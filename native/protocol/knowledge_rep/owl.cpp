// OWL reasoning over one ontology or a list of graphs, and the explanation of a
// subsumption between two terms. Ontologies and terms are free texts (the empty
// one included); `min_confidence` has no range or finiteness check; `graphs`
// may be empty and may repeat a name.
#include "protocol/knowledge_rep/knowledge_rep.hpp"

namespace ov::protocol::knowledge_rep {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kOwlReasonFields[] = {
    {"ontology", &t_str, Presence::Default},
    {"target_class", &t_str, Presence::Default},
    {"class_base", &t_str, Presence::Default},
    {"min_confidence", &t_f64},
};

constexpr Field kOwlReasonDistributedFields[] = {
    {"graphs", &t_str_list},
    {"ontology", &t_str, Presence::Default},
    {"target_class", &t_str, Presence::Default},
    {"class_base", &t_str, Presence::Default},
    {"min_confidence", &t_f64},
};

constexpr Field kOwlExplainFields[] = {
    {"ontology", &t_str, Presence::Default},
    {"sub", &t_str},
    {"sup", &t_str},
};

}  // namespace

constinit const Record kOwlReason{"OwlReason", "Method", kOwlReasonFields, kParams};
constinit const Record kOwlReasonDistributed{"OwlReasonDistributed", "Method", kOwlReasonDistributedFields, kParams};
constinit const Record kOwlExplain{"OwlExplain", "Method", kOwlExplainFields, kParams};

}  // namespace ov::protocol::knowledge_rep
