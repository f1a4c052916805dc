// Parameters of the stream, change-capture, continuous-query and trigger
// operations. Stream names, graphs, groups, labels and trigger ops are any text,
// the empty one included; offsets, counts, bounds and caller times take the full
// range of their type and are carried as given.
#include "protocol/messaging/messaging.hpp"

namespace ov::protocol::messaging {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

// ---- streams ----
constexpr Field kDeclareFields[] = {
    {"stream", &t_str},
    // Bounds of the stream: nil or an absent key is no bound.
    {"max_messages", &t_opt_u64, Presence::Optional},
    {"max_age_ms", &t_opt_u64, Presence::Optional},
};
constexpr Field kPublishFields[] = {
    {"stream", &t_str},
    {"payload", &t_bin},  // opaque, written back byte for byte
    {"now_ms", &t_u64},   // the caller's clock
};
constexpr Field kReadFields[] = {
    {"stream", &t_str},
    {"from_offset", &t_i64},  // may be negative
    {"max", &t_u64},
};
constexpr Field kTrimFields[] = {
    {"stream", &t_str},
    {"now_ms", &t_u64},
};
constexpr Field kCommitOffsetFields[] = {
    {"stream", &t_str},
    {"group", &t_str},
    {"offset", &t_i64},
};
constexpr Field kCommittedOffsetFields[] = {
    {"stream", &t_str},
    {"group", &t_str},
};

// ---- change capture and watches ----
// Defaulted fields take 0 or the empty text when absent; a nil is refused.
constexpr Field kChangeReadFields[] = {
    {"graph", &t_str},
    {"from_seq", &t_u64},
    {"limit", &t_u32, Presence::Default},
};
constexpr Field kWatchFields[] = {
    {"graph", &t_str},
    {"from_seq", &t_u64},
    {"label", &t_str, Presence::Default},
    {"timeout_ms", &t_u64, Presence::Default},
};

// ---- continuous queries and triggers ----
constexpr Field kContinuousQueryFields[] = {
    {"name", &t_str},
    {"spec_msgpack", &t_bin},  // opaque, never decoded
};
constexpr Field kTriggerFields[] = {
    {"name", &t_str},
    {"graph", &t_str},
    {"label", &t_str, Presence::Default},
    {"op", &t_str},  // any text: no list of trigger operations is kept here
    {"action_msgpack", &t_bin, Presence::Default},  // opaque, never decoded
};
constexpr Field kGraphFields[] = {{"graph", &t_str}};

}  // namespace

#define OV_PARAMS(Name, fields) constinit const Record k##Name{#Name, "Method", fields, kParams}

OV_PARAMS(StreamDeclare, kDeclareFields);
OV_PARAMS(StreamPublish, kPublishFields);
OV_PARAMS(StreamRead, kReadFields);
OV_PARAMS(StreamTrim, kTrimFields);
OV_PARAMS(StreamCommitOffset, kCommitOffsetFields);
OV_PARAMS(StreamCommittedOffset, kCommittedOffsetFields);
OV_PARAMS(CdcRead, kChangeReadFields);
OV_PARAMS(FiredTriggers, kChangeReadFields);
OV_PARAMS(Watch, kWatchFields);
OV_PARAMS(RegisterContinuousQuery, kContinuousQueryFields);
OV_PARAMS(RegisterTrigger, kTriggerFields);
OV_PARAMS(ListTriggers, kGraphFields);

#undef OV_PARAMS

}  // namespace ov::protocol::messaging
