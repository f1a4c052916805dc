// The queue class a stage consumer claims leases from. It is the work-item queue
// class itself: the same three names, read from the name or from a one-entry map
// naming it (text, bytes or index) with nil or an empty map, written by name.
#include "protocol/semantic/index.hpp"

namespace ov::protocol::semantic {

using namespace ov::codec;

constinit const Type t_semantic_queue_class{.k = K::Enum, .enm = &kSemanticQueueClass};

}  // namespace ov::protocol::semantic
