// Messaging and streaming requests: append-only streams with consumer-group
// offsets, change-data capture and watches, continuous queries and triggers.
//
// Every params record here is read from a map only (never from the sequence of
// its values) and refuses unknown keys; fields are written in declaration
// order. Payloads, query specifications and trigger actions are opaque bytes,
// carried unchanged and never decoded.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::messaging {

// ---- streams, change capture, continuous queries and triggers ----
// Streams by name: declare (optional length and age bounds), publish, read from
// an offset, trim, and a consumer group's offsets.
extern const codec::Record kStreamDeclare, kStreamPublish, kStreamRead, kStreamTrim,
    kStreamCommitOffset, kStreamCommittedOffset;
// The change-read record (graph, from_seq, limit defaulted to 0), shared by
// CdcRead and FiredTriggers; Watch adds a defaulted label and timeout.
extern const codec::Record kCdcRead, kFiredTriggers, kWatch;
// Continuous queries and triggers. Read, drop of a continuous query and
// DropTrigger take the name-only record of the query-language requests.
extern const codec::Record kRegisterContinuousQuery, kRegisterTrigger, kListTriggers;

// ---- complex-event subscriptions ----
// Subscribe (opaque pattern bytes, buffer defaulted to 0), poll (sub_id,
// timeout_ms defaulted to 0) and unsubscribe (sub_id).
extern const codec::Record kCepSubscribe, kCepPoll, kCepUnsubscribe;
// ---- broker topology, publishing and consumption; agent channels ----
// Exchanges (declared with a free-text kind, deleted), queue bindings (BindQueue
// and UnbindQueue share one record shape) and queue declarations with optional
// dead-letter routing, delivery, age and priority bounds.
extern const codec::Record kDeclareExchange, kDeleteExchange, kBindQueue, kUnbindQueue, kDeclareQueue;
// Publishing: a payload of opaque bytes to an exchange and routing key; the
// extended form adds a defaulted priority and optional delay, ttl and caller
// clock (PublishEx and PublishConfirmed share it), the idempotent form a
// producer id and a defaulted sequence number.
extern const codec::Record kPublish, kPublishEx, kPublishConfirmed, kPublishIdempotent;
// Consumption and settlement, every field required: by queue and node id, or by
// delivery tag (a signed 64-bit value) and consumer.
extern const codec::Record kBrokerConsume, kBrokerAck, kBrokerReject, kBrokerAckTag, kBrokerNackTag,
    kBrokerRenewTag;
// Agent channels: ChannelType is PeerToPeer | Group, written as the bare name.
// JoinChannel and LeaveChannel share one record shape. ListChannels has no params.
extern const codec::Enum kChannelType;
extern const codec::Record kCreateChannel, kJoinChannel, kLeaveChannel, kCloseChannel, kSendMessage,
    kGetChannelMessages, kGetChannelMembers;

}  // namespace ov::protocol::messaging
