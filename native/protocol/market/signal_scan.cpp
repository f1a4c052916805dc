// A signal scan: the states to look through, the filter they must meet and how
// many are wanted. The filter and the limit are carried, never applied: any
// number of states is kept in the order given, and every u32 limit (0 included)
// is accepted.
//
// A missing filter is the empty one; `states` and `limit` are required, also in
// the sequence form (a sequence of the states alone is refused for its missing
// limit). Written with all three fields, the empty filter with its four.
#include "protocol/market/market.hpp"

#include "protocol/query_lang/query_lang.hpp"

namespace ov::protocol::market {

using namespace ov::codec;

namespace {

constexpr Type t_states{.k = K::List, .sub = &t_signal_state};

constexpr Field kScanFields[] = {
    {"states", &t_states},
    {"filter", &query_lang::t_scan_filter, Presence::Default},
    {"limit", &t_u32},
};

}  // namespace

constinit const Record kScanRequest{"ScanRequest", {}, kScanFields};
constinit const Type t_scan_request{.k = K::Record, .rec = &kScanRequest};

}  // namespace ov::protocol::market
