// The field types shared by the mining params records.
#include "protocol/finance/finance.hpp"
#include "protocol/mining/mining.hpp"
#include "protocol/query/query.hpp"
#include "protocol/retrieval/retrieval.hpp"

namespace ov::protocol::mining {

using namespace ov::codec;

constinit const Type t_opt_plan{K::Opt, &query::t_plan};
constinit const Type t_opt_vector_source{K::Opt, &retrieval::t_vector_source};
// A feature matrix has the finance rows' shape: rows of floats, no cap.
constinit const Type t_feature_rows{K::List, &finance::t_f64_list};
// Lists of item names: nil, a non-list and a non-text item are refused.
constinit const Type t_text_rows{K::List, &t_str_list};

}  // namespace ov::protocol::mining
