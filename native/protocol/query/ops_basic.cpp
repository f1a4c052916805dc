// Scan, filter, limit and projection operators.
#include "protocol/query/query.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kBody = kSeqForm;

constexpr Field kScanFields[] = {{"label", &t_str}};
constexpr Field kFilterFields[] = {{"preds", &t_predicate_list}};
constexpr Field kLimitFields[] = {{"k", &t_usize}};
constexpr Field kProjectFields[] = {{"channels", &t_str_list}};  // repeated names are kept

}  // namespace

constinit const Record kOpScan{"Scan", "Op", kScanFields, kBody};
constinit const Record kOpScanAll{"ScanAll", "Op", {}, kBody};  // an empty body, never a bare name
constinit const Record kOpFilter{"Filter", "Op", kFilterFields, kBody};
constinit const Record kOpLimit{"Limit", "Op", kLimitFields, kBody};
constinit const Record kOpProject{"Project", "Op", kProjectFields, kBody};

}  // namespace ov::protocol::query
