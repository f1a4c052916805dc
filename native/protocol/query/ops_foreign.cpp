// Foreign-source operators: a scan of a foreign source given by its complete
// description, and a reference to a foreign source by name. The description is
// the foreign-source type of the SQL-source domain, read and written by its own
// declaration; nothing is contacted.
#include "protocol/query/operators2.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

constexpr Field kForeignScanFields[] = {
    {"source", &sql_source::t_foreign_source_spec},
    {"join", &t_bool, Presence::Default},  // false when absent; a bool only, nil refused
};
constexpr Field kForeignFields[] = {{"name", &t_str}};

}  // namespace

constinit const Record kOpForeignScan{"ForeignScan", "Op", kForeignScanFields, kLenient};
constinit const Record kOpForeign{"Foreign", "Op", kForeignFields, kLenient};

}  // namespace ov::protocol::query
