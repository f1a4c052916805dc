#include "protocol/query/query.hpp"

namespace ov::protocol::query {
using namespace ov::codec;
// Placeholders until the plan and operator records are declared.
constinit const Type t_op{K::Unit};
constinit const Type t_plan{K::Unit};
}  // namespace ov::protocol::query
