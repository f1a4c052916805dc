// Parameters of a maintenance sweep over a list of ids and of a telemetry
// derivation over named streams. The caller's clocks (`now_ms`, the time range)
// are taken as given, and `from_ms` may exceed `to_ms`; the eviction threshold
// is any double, NaN and the infinities included; `delete` is the caller's
// switch for a destructive sweep. The policy is opaque bytes, never decoded.
#include "protocol/cluster/cluster.hpp"

namespace ov::protocol::cluster {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kMaintainFields[] = {
    {"ids", &t_str_list},  // in the order given; repeats and the empty list kept
    {"now_ms", &t_u64},
    {"half_life_ms", &t_u64},
    {"evict_threshold", &t_f64},  // an integer is widened, and written as a double
    {"delete", &t_bool},
};
constexpr Field kTelemetryFields[] = {
    {"from_ms", &t_u64},
    {"to_ms", &t_u64},
    {"streams", &t_str_list, Presence::Default},  // absent: the empty list; nil is refused
    {"policy_msgpack", &t_bin},
};

}  // namespace

constinit const Record kMaintain{"Maintain", "Method", kMaintainFields, kParams};
constinit const Record kTelemetryDerive{"TelemetryDerive", "Method", kTelemetryFields, kParams};

}  // namespace ov::protocol::cluster
