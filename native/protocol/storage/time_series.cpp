// Parameters of the time-series operations and of derived-series definitions.
//
// Series ids, aggregation names, sources and expressions are free text (the
// empty text included); time values are signed 64-bit integers with no relation
// checked between them (`from` after `to`, a zero or negative `width` or `step`
// are carried as given); `n_fields` is not compared with the field names. The
// points of an append and the left side of an as-of join are opaque MessagePack
// bytes, never decoded. A derived series carries its expression as text,
// unparsed.
#include "protocol/storage/storage.hpp"

namespace ov::protocol::storage {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Field kAppendFields[] = {
    {"series_id", &t_str},
    {"n_fields", &t_usize},  // refusals name the type "usize"
    {"bucket_ns", &t_u64},
    {"field_names", &t_str_list, Presence::Default},  // absent: empty; nil refused
    {"points_msgpack", &t_bin},
};
constexpr Field kRangeFields[] = {{"series_id", &t_str}, {"from", &t_i64}, {"to", &t_i64}};
constexpr Field kAsofJoinFields[] = {
    {"series_id", &t_str},
    {"left_ts_msgpack", &t_bin},
    {"tolerance", &t_i64, Presence::Default},  // absent: 0; nil refused
};
constexpr Field kWindowFields[] = {
    {"series_id", &t_str}, {"from", &t_i64}, {"to", &t_i64}, {"width", &t_i64},
    {"agg", &t_str},  // no list of aggregation names
};
constexpr Field kGapFillFields[] = {
    {"series_id", &t_str}, {"from", &t_i64}, {"to", &t_i64}, {"step", &t_i64},
};
constexpr Field kEvictFields[] = {{"series_id", &t_str}, {"cutoff", &t_i64}};
constexpr Field kDeleteFields[] = {{"series_id", &t_str}};
constexpr Field kDefineFields[] = {{"series_id", &t_str}, {"source", &t_str}, {"expr", &t_str}};

}  // namespace

constinit const Record kTsAppend{"TsAppend", "Method", kAppendFields, kParams};
constinit const Record kTsRange{"TsRange", "Method", kRangeFields, kParams};
constinit const Record kTsAsofJoin{"TsAsofJoin", "Method", kAsofJoinFields, kParams};
constinit const Record kTsWindow{"TsWindow", "Method", kWindowFields, kParams};
constinit const Record kTsGapFill{"TsGapFill", "Method", kGapFillFields, kParams};
constinit const Record kTsEvict{"TsEvict", "Method", kEvictFields, kParams};
constinit const Record kTsDeleteSeries{"TsDeleteSeries", "Method", kDeleteFields, kParams};
constinit const Record kTsDefineSeries{"TsDefineSeries", "Method", kDefineFields, kParams};

}  // namespace ov::protocol::storage
