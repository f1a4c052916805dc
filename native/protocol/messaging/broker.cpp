// Parameters of the message broker's operations: exchanges, queues and their
// bindings, publishing, and the consumption and settlement of deliveries.
//
// Exchange and queue names, routing keys, the exchange kind, consumer, group and
// producer names are carried as given: any text, the empty one included, with
// no vocabulary, length or alphabet check. A payload is opaque bytes of any
// length (read from a bin, a str or a list of byte values, written as bin),
// never decoded. Caller clocks, leases, delays, priorities, sequence numbers and
// delivery tags are checked for their integer range only.
#include "protocol/messaging/messaging.hpp"

namespace ov::protocol::messaging {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

constexpr Type t_opt_u8{K::Opt, &t_u8}, t_opt_u32{K::Opt, &t_u32};

// ---- topology ----
constexpr Field kDeclareExchangeFields[] = {
    {"exchange", &t_str},
    {"kind", &t_str},  // no list of kinds: any text, the empty one included
};
constexpr Field kDeleteExchangeFields[] = {{"exchange", &t_str}};
// Shared by BindQueue and UnbindQueue.
constexpr Field kBindingFields[] = {
    {"exchange", &t_str},
    {"queue", &t_str},
    {"routing_key", &t_str},
};
// Every option absent or nil reads as none and is written as nil.
constexpr Field kDeclareQueueFields[] = {
    {"queue", &t_str},
    {"dl_exchange", &t_opt_str, Presence::Optional},
    {"dl_routing_key", &t_opt_str, Presence::Optional},
    {"max_delivery_count", &t_opt_u32, Presence::Optional},
    {"message_ttl_ms", &t_opt_u64, Presence::Optional},
    {"queue_expiry_ms", &t_opt_u64, Presence::Optional},
    {"max_priority", &t_opt_u8, Presence::Optional},
};

// ---- publishing ----
// `priority` and `seq` default to 0 when their key is absent, but a nil is
// refused; delay, ttl and the caller's clock read nil as none.
constexpr Field kPublishFields[] = {
    {"exchange", &t_str},
    {"routing_key", &t_str},
    {"payload", &t_bin},
};
// Shared by PublishEx and PublishConfirmed.
constexpr Field kPublishExFields[] = {
    {"exchange", &t_str},
    {"routing_key", &t_str},
    {"payload", &t_bin},
    {"priority", &t_i64, Presence::Default},
    {"delay_ms", &t_opt_u64, Presence::Optional},
    {"ttl_ms", &t_opt_u64, Presence::Optional},
    {"now_ms", &t_opt_u64, Presence::Optional},
};
constexpr Field kPublishIdempotentFields[] = {
    {"exchange", &t_str},
    {"routing_key", &t_str},
    {"payload", &t_bin},
    {"producer_id", &t_opt_str, Presence::Optional},
    {"seq", &t_i64, Presence::Default},
    {"priority", &t_i64, Presence::Default},
    {"delay_ms", &t_opt_u64, Presence::Optional},
    {"ttl_ms", &t_opt_u64, Presence::Optional},
    {"now_ms", &t_opt_u64, Presence::Optional},
};

// ---- consumption and settlement: every field required ----
constexpr Field kConsumeFields[] = {
    {"queue", &t_str},
    {"group", &t_str},
    {"consumer", &t_str},
    {"now_ms", &t_u64},
    {"lease_ms", &t_u64},
    {"prefetch", &t_u32},
};
constexpr Field kAckFields[] = {
    {"queue", &t_str},
    {"node_id", &t_str},
};
constexpr Field kRejectFields[] = {
    {"queue", &t_str},
    {"node_id", &t_str},
    {"requeue", &t_bool},
    {"now_ms", &t_u64},
};
// A delivery tag is signed: a negative tag is a valid value.
constexpr Field kAckTagFields[] = {
    {"delivery_tag", &t_i64},
    {"consumer", &t_str},
};
constexpr Field kNackTagFields[] = {
    {"delivery_tag", &t_i64},
    {"consumer", &t_str},
    {"requeue", &t_bool},
    {"now_ms", &t_u64},
};
constexpr Field kRenewTagFields[] = {
    {"delivery_tag", &t_i64},
    {"consumer", &t_str},
    {"now_ms", &t_u64},
    {"lease_ms", &t_u64},
};

}  // namespace

#define OV_PARAMS(Name, fields) constinit const Record k##Name{#Name, "Method", fields, kParams}

OV_PARAMS(DeclareExchange, kDeclareExchangeFields);
OV_PARAMS(DeleteExchange, kDeleteExchangeFields);
OV_PARAMS(BindQueue, kBindingFields);
OV_PARAMS(UnbindQueue, kBindingFields);
OV_PARAMS(DeclareQueue, kDeclareQueueFields);

OV_PARAMS(Publish, kPublishFields);
OV_PARAMS(PublishEx, kPublishExFields);
OV_PARAMS(PublishConfirmed, kPublishExFields);
OV_PARAMS(PublishIdempotent, kPublishIdempotentFields);

OV_PARAMS(BrokerConsume, kConsumeFields);
OV_PARAMS(BrokerAck, kAckFields);
OV_PARAMS(BrokerReject, kRejectFields);
OV_PARAMS(BrokerAckTag, kAckTagFields);
OV_PARAMS(BrokerNackTag, kNackTagFields);
OV_PARAMS(BrokerRenewTag, kRenewTagFields);

#undef OV_PARAMS

}  // namespace ov::protocol::messaging
