// One column of a tabular job result: its name, its logical type (free text)
// and whether it may hold nulls. Unlike the request records, a column map skips
// keys it does not declare (field indexes past the last included).
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

namespace {
constexpr Field kColumnFields[] = {
    {"name", &t_str},
    {"logical_type", &t_str},
    {"nullable", &t_bool},  // a boolean only; 0 and 1 are refused
};
}  // namespace

constinit const Record kJobResultColumn{"JobResultColumn", {}, kColumnFields, kSeqForm};
constinit const Type t_job_result_column{.k = K::Record, .rec = &kJobResultColumn};
constinit const Type t_job_result_columns{K::List, &t_job_result_column};

}  // namespace ov::protocol::work
