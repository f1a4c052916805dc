#include "protocol/query/query.hpp"

namespace ov::protocol::query {
using namespace ov::codec;
// Placeholder until the predicates are declared.
constinit const Type t_predicate{K::Unit};
}  // namespace ov::protocol::query
