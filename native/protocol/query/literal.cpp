#include "protocol/query/query.hpp"

namespace ov::protocol::query {
using namespace ov::codec;
// Placeholders until the literal values are declared.
constinit const Type t_literal_value{K::Unit};
constinit const Type t_literal_value_list{K::Unit};
}  // namespace ov::protocol::query
