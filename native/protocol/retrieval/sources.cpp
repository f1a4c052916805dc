// The sources and retrieval traces that mining requests carry: the graph nodes
// (by label) and the property that supply texts, the nodes that supply vectors,
// and the identifiers one retrieval returned beside those relevant to it.
//
// All three skip keys they do not declare (an unknown name or a field index
// past the last, with its value) and may arrive as the sequence of their
// values. A missing `limit` is 0, and a `limit` of 0 is left out when written.
// The trace lists are unbounded, keep their order and may be empty.
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::retrieval {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kSkipUnknown = kSeqForm;

constexpr Field kTextSourceFields[] = {
    {"node_label", &t_str},
    {"field", &t_str},
    {"limit", &t_usize, Presence::Default, Skip::IfZero},
};
constexpr Field kVectorSourceFields[] = {
    {"node_label", &t_str},
    {"limit", &t_usize, Presence::Default, Skip::IfZero},
};
constexpr Field kTraceFields[] = {
    {"retrieved", &t_str_list},
    {"relevant", &t_str_list},
};

}  // namespace

constinit const Record kTextSource{"TextSource", {}, kTextSourceFields, kSkipUnknown};
constinit const Record kVectorSource{"VectorSource", {}, kVectorSourceFields, kSkipUnknown};
constinit const Record kRetrievalTraceSpec{"RetrievalTraceSpec", {}, kTraceFields, kSkipUnknown};
constinit const Type t_text_source{.k = K::Record, .rec = &kTextSource};
constinit const Type t_vector_source{.k = K::Record, .rec = &kVectorSource};
constinit const Type t_retrieval_trace_spec{.k = K::Record, .rec = &kRetrievalTraceSpec};

}  // namespace ov::protocol::retrieval
