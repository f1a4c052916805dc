// The params of `Uql`: a query text in the UQL language and its named parameter
// values. The text is carried as given (any UTF-8, the empty text included) and
// never parsed; the parameters are never bound. A missing `params` reads as the
// empty map and is written as 0x80; nil in its place is refused ("a map").
#include "protocol/query_lang/query_lang.hpp"

namespace ov::protocol::query_lang {

using namespace ov::codec;

namespace {

constexpr Field kUqlFields[] = {
    {"text", &t_str},
    {"params", &t_uql_value_map, Presence::Default},
};

}  // namespace

constinit const Record kUql{"Uql", "Method", kUqlFields, kDenyUnknown};

}  // namespace ov::protocol::query_lang
