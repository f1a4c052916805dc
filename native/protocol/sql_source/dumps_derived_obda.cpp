// Three small records that requests of other areas carry: an SQL dump (the
// request of the directory's ImportSql), a derived column (of the query
// algebra's Derive) and an OBDA external source (of SparqlVirtual). The SQL is
// not parsed and no source is connected.
#include <array>

#include "msgpack/text.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

constexpr Field kDumpFields[] = {{"sql", &t_str}};
constexpr Field kDeriveFields[] = {
    {"expr", &t_series_expr},
    {"name", &t_str},
};
constexpr Field kObdaFields[] = {
    {"name", &t_str},
    {"dsn", &t_str},  // the source's data source name, opaque
    {"table", &t_str},
};

constexpr std::array<std::string_view, 4> kSparqlVirtualKeys = {"query", "mapping", "tables", "external_sources"};

}  // namespace

constinit const Record kSqlDump{"SqlDump", {}, kDumpFields};                          // unknown keys refused
constinit const Record kDeriveColumn{"DeriveColumn", {}, kDeriveFields, kSeqForm};  // unknown keys skipped
constinit const Record kObdaExternalSource{"ObdaExternalSource", {}, kObdaFields, kSeqForm};
constinit const Type t_sql_dump{.k = K::Record, .rec = &kSqlDump};
constinit const Type t_derive_column{.k = K::Record, .rec = &kDeriveColumn};
constinit const Type t_derive_columns{.k = K::List, .sub = &t_derive_column};
constinit const Type t_obda_external_source{.k = K::Record, .rec = &kObdaExternalSource};
constinit const Type t_obda_external_sources{.k = K::List, .sub = &t_obda_external_source};

bool sparql_virtual_key(std::string_view key, std::size_t& index, ov::mp::Err& e) {
  for (std::size_t k = 0; k < kSparqlVirtualKeys.size(); ++k)
    if (kSparqlVirtualKeys[k] == key) {
      index = k;
      return true;
    }
  return e.fail(ov::mp::unknown_field(key, kSparqlVirtualKeys));
}

}  // namespace ov::protocol::sql_source
