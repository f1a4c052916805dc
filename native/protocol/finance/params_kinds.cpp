// The field types shared by the finance params records. Lists have no length
// cap and no minimum: the reader grows a list as its elements arrive (the
// buffered value already holds them), so memory follows the input.
#include "protocol/finance/finance.hpp"

namespace ov::protocol::finance {

using namespace ov::codec;

constinit const Type t_opt_f64{K::Opt, &t_f64};
constinit const Type t_f64_list{K::List, &t_f64};
constinit const Type t_f64_rows{K::List, &t_f64_list};
constinit const Type t_usize_list{K::List, &t_usize};

}  // namespace ov::protocol::finance
