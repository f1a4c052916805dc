// Parameters of the agent-channel operations: creating a channel, joining and
// leaving it, closing it with an optional summary, sending a text message and
// reading its messages and members. `ListChannels` carries no params.
//
// Channel, agent, creator and sender ids, member lists and message texts are
// carried as given: no length, alphabet or membership check, no bound on a list.
// A summary embedding is kept and written as 32-bit floats (NaN and the
// infinities pass; a double past the single range becomes an infinity).
#include "protocol/messaging/messaging.hpp"

#include "protocol/query_lang/query_lang.hpp"

namespace ov::protocol::messaging {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

// Externally tagged, unit variants only: the bare name, or a one-entry map from
// the name (str or bin) or index to nil or an empty map; written as the name.
constexpr Variant kChannelTypes[] = {{"PeerToPeer"}, {"Group"}};

}  // namespace

constinit const Enum kChannelType{"ChannelType", Repr::External, {}, {}, kChannelTypes};

namespace {

constexpr Type t_channel_type{.k = K::Enum, .enm = &kChannelType};
constexpr Type t_opt_f32_list{K::Opt, &query_lang::t_f32_list};
constexpr Type t_opt_usize{K::Opt, &t_usize};  // a negative limit is refused as "usize"

constexpr Field kCreateFields[] = {
    {"channel_id", &t_str},
    {"channel_type", &t_channel_type},
    {"creator", &t_str},
    {"initial_members", &t_str_list},  // may be empty
};
// Shared by JoinChannel and LeaveChannel.
constexpr Field kMembershipFields[] = {
    {"channel_id", &t_str},
    {"agent_id", &t_str},
};
constexpr Field kCloseFields[] = {
    {"channel_id", &t_str},
    {"summary_embedding", &t_opt_f32_list, Presence::Optional},
    {"topic_metadata", &t_opt_str, Presence::Optional},
};
constexpr Field kSendFields[] = {
    {"channel_id", &t_str},
    {"sender", &t_str},
    {"payload", &t_str},  // a text message, never decoded
};
constexpr Field kMessagesFields[] = {
    {"channel_id", &t_str},
    {"limit", &t_opt_usize, Presence::Optional},
};
constexpr Field kMembersFields[] = {{"channel_id", &t_str}};

}  // namespace

#define OV_PARAMS(Name, fields) constinit const Record k##Name{#Name, "Method", fields, kParams}

OV_PARAMS(CreateChannel, kCreateFields);
OV_PARAMS(JoinChannel, kMembershipFields);
OV_PARAMS(LeaveChannel, kMembershipFields);
OV_PARAMS(CloseChannel, kCloseFields);
OV_PARAMS(SendMessage, kSendFields);
OV_PARAMS(GetChannelMessages, kMessagesFields);
OV_PARAMS(GetChannelMembers, kMembersFields);

#undef OV_PARAMS

}  // namespace ov::protocol::messaging
