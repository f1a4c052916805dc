// Looking up one work item or its outcome by tenant and item identifier, and
// sweeping expired items as of the caller's clock. Flat params, a map only;
// the tenant is a plain string and the sweep names none.
#include "protocol/work/work.hpp"

namespace ov::protocol::work {

using namespace ov::codec;

namespace {
constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

// Shared by both lookups: the same params bytes, only the method name differs.
constexpr Field kLookupFields[] = {
    {"tenant", &t_str},
    {"work_item_id", &t_str},
};
// The caller's clock, carried unchanged.
constexpr Field kSweepFields[] = {{"now_ms", &t_u64}};
}  // namespace

constinit const Record kGetWorkItem{"GetWorkItem", "Method", kLookupFields, kParams};
constinit const Record kGetWorkItemOutcome{"GetWorkItemOutcome", "Method", kLookupFields, kParams};
constinit const Record kSweepExpired{"SweepExpired", "Method", kSweepFields, kParams};

}  // namespace ov::protocol::work
