// Sensor fusion, sensor alignment and time-series scans, with the streams and
// the clock that alignment carries. Names are not resolved and no relation
// between values is tested (`from` against `to`, a clock's bounds).
#include "protocol/query/operators2.hpp"

namespace ov::protocol::query {

using namespace ov::codec;

namespace {

// ---- streams and clocks

constexpr Variant kInterps[] = {{"nearest"}, {"linear"}, {"asof_hold"}};

}  // namespace

constinit const Enum kFuseInterp{"FuseInterp", Repr::External, {}, {}, kInterps};
constinit const Type t_fuse_interp{.k = K::Enum, .enm = &kFuseInterp};

namespace {

constexpr Field kFuseStreamFields[] = {{"layer", &t_str}, {"interp", &t_fuse_interp}};
constexpr Field kUniformFields[] = {{"from_ns", &t_i64}, {"to_ns", &t_i64}, {"step_ns", &t_i64}};
constexpr Field kTumblingFields[] = {{"width_ns", &t_i64}, {"step_ns", &t_i64}};
constexpr Record kUniform{"Uniform", "FuseClock", kUniformFields, kLenient};
constexpr Record kTumbling{"Tumbling", "FuseClock", kTumblingFields, kLenient};
constexpr Variant kClocks[] = {
    {"uniform", "Uniform", Form::Struct, nullptr, &kUniform},
    {"tumbling", "Tumbling", Form::Struct, nullptr, &kTumbling},
};

}  // namespace

constinit const Record kFuseStream{"FuseStream", {}, kFuseStreamFields, kLenient};
constinit const Type t_fuse_stream{.k = K::Record, .rec = &kFuseStream};
constinit const Type t_fuse_streams{K::List, &t_fuse_stream};
constinit const Enum kFuseClock{"FuseClock", Repr::External, {}, {}, kClocks};
constinit const Type t_fuse_clock{.k = K::Enum, .enm = &kFuseClock};

namespace {

// ---- operator bodies

constexpr Field kSensorFuseFields[] = {{"streams", &t_str_list}, {"tolerance_ns", &t_u64}};
// Every field counts in the sequence form, the optional tolerance included.
constexpr Field kSensorAlignFields[] = {
    {"streams", &t_fuse_streams},
    {"clock", &t_fuse_clock},
    {"tolerance_ns", &t_opt_u64, Presence::Optional},
};
constexpr Field kTsScanFields[] = {{"series", &t_str_list}, {"from", &t_f64}, {"to", &t_f64}};

}  // namespace

constinit const Record kOpSensorFuse{"SensorFuse", "Op", kSensorFuseFields, kLenient};
constinit const Record kOpSensorAlign{"SensorAlign", "Op", kSensorAlignFields, kLenient};
constinit const Record kOpTsScan{"TsScan", "Op", kTsScanFields, kLenient};

}  // namespace ov::protocol::query
