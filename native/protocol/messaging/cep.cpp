// Parameters of the complex-event subscription operations: open a subscription
// (`CepSubscribe`), poll it (`CepPoll`) and close it (`CepUnsubscribe`).
//
// Each record is read from a map only and refuses unknown keys. The pattern of a
// subscription is an opaque byte payload, never decoded (it is not read as the
// pattern records of the query algebra): a bin, a str taken as its UTF-8 bytes or
// an array of integers 0 to 255, written back as bin. The buffer size and the
// poll timeout default to 0 when their key is left out; nil there is refused like
// any other non-integer, and both are always written. Subscription ids, buffer
// sizes and timeouts are the caller's own values, carried as given.
#include "protocol/messaging/messaging.hpp"

namespace ov::protocol::messaging {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused
constexpr Presence D = Presence::Default;       // a missing key reads as 0

constexpr Field kCepSubscribeFields[] = {
    {"pattern_msgpack", &t_bin},  // opaque, no length limit of its own
    {"buffer", &t_u32, D},
};
constexpr Field kCepPollFields[] = {
    {"sub_id", &t_u64},
    {"timeout_ms", &t_u64, D},
};
constexpr Field kCepUnsubscribeFields[] = {{"sub_id", &t_u64}};

}  // namespace

constinit const Record kCepSubscribe{"CepSubscribe", "Method", kCepSubscribeFields, kParams};
constinit const Record kCepPoll{"CepPoll", "Method", kCepPollFields, kParams};
constinit const Record kCepUnsubscribe{"CepUnsubscribe", "Method", kCepUnsubscribeFields, kParams};

}  // namespace ov::protocol::messaging
