#include "codec/schema.hpp"
#include "protocol/mutation/mutation.hpp"

namespace ov::protocol::mutation {
using namespace ov::codec;
// Placeholders until the mutation batch records are declared.
constinit const Type t_mutation_operation_list{K::Unit};
constinit const Type t_mutation_scope{K::Unit};
constinit const Type t_mutation_scope_identity_wire{K::Unit};
constinit const Type t_mutation_batch{K::Unit};
constinit const Type t_mutation_outbox_intent_list{K::Unit};
}  // namespace ov::protocol::mutation
