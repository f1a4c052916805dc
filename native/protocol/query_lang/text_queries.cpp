// Parameters of the SQL, Cypher, GraphQL and natural-language queries.
#include "protocol/common/access_mode.hpp"
#include "protocol/query_lang/requests.hpp"

namespace ov::protocol::query_lang {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kSqlFields[] = {
    {"query", &t_str},
    // The statement's parameters as opaque MessagePack: never decoded, checked or
    // bounded here. Given as bin, str or a list of bytes; empty when absent.
    {"params_msgpack", &t_bin, Presence::Default},
};
constexpr Field kCypherFields[] = {
    {"query", &t_str},
    {"mode", &t_access_mode},
};
// `variables` is a lenient JSON value of any kind whose key must be given: nil
// means no variables and is written back as nil. A map's later duplicate key
// wins and a non-finite number becomes nil (a top-level one reads back as no
// variables, the same byte).
constexpr Field kGraphQlFields[] = {
    {"query", &t_str},
    {"variables", &t_plain_json},
};
constexpr Field kNlFields[] = {
    {"text", &t_str},
    {"graph", &t_str, Presence::Default},  // a graph name; the empty text when absent
};

}  // namespace

constinit const Record kSql{"Sql", "Method", kSqlFields, kParams};
constinit const Record kCypherQuery{"CypherQuery", "Method", kCypherFields, kParams};
constinit const Record kGraphQl{"GraphQl", "Method", kGraphQlFields, kParams};
constinit const Record kNlQuery{"NlQuery", "Method", kNlFields, kParams};

}  // namespace ov::protocol::query_lang
