// The SQL-source batch record and the parameters of the request operation that
// carries it. One declaration serves both intakes; the byte-stream switch of the
// codec context (`Ctx::stream`) holds their listed differences.
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

constexpr Field kBatchFields[] = {
    {"source", &t_resource_id},
    {"partition", &t_sql_source_text},  // at most 1024 bytes once validated
    {"position", &t_cursor_position},
    {"expected_previous", &t_opt_cursor_position, Presence::Optional},  // always written, nil for none
    {"source_descriptor", &t_sql_source_descriptor},
    {"mapping_descriptor", &t_sql_source_mapping_descriptor},
    {"table", &t_resource_id},
    {"columns", &t_column_names},
    {"rows", &t_sql_source_rows},
    {"expected_schema_version", &t_u64},
    {"expected_schema_digest", &t_hex32},  // 64 lowercase hexadecimal characters, written as they came
};

constexpr Field kParamsFields[] = {{"batch", &t_sql_source_batch}};

}  // namespace

constinit const Record kSqlSourceBatch{"SqlSourceBatch", {}, kBatchFields, kStrict, &finish_batch};
constinit const Type t_sql_source_batch{.k = K::Record, .rec = &kSqlSourceBatch};
constinit const Record kSqlSourceBatchParams{"SqlSourceBatch", "Method", kParamsFields, kDenyUnknown};

}  // namespace ov::protocol::sql_source
