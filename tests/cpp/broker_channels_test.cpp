// The broker and agent-channel operations read from request bodies and written
// back in their canonical form.
#include <gtest/gtest.h>

#include <string>

#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::err;
using ov::test::m;
using ov::test::method_body;
using ov::test::s;

// Binds every case list in this file to the protocol's method type, so each pair reads as a given
// body followed by either the body it must be written back as or the error it must raise.
void check(std::initializer_list<Case> cases) { ov::test::check(ov::protocol::t_method, cases); }

// The MessagePack nil marker. It stands for an optional field written as none and for a nil given
// explicitly.
const std::string kNil = "c0";

// ---- topology ----

TEST(BrokerTopology, CanonicalBodies) {
  // The header 87 opens seven pairs: the queue name plus the six options below. The written form
  // therefore keeps every absent option as nil and omits none of them.
  std::string bare_queue = "87" + s("queue") + s("q");
  // The loop order is the order the written body must follow. Reordering these names changes the
  // expected bytes and breaks every equality case below.
  for (const char* f : {"dl_exchange", "dl_routing_key", "max_delivery_count", "message_ttl_ms", "queue_expiry_ms",
                        "max_priority"})
    bare_queue += s(f) + kNil;
  // The refused cases show that fields are checked in declaration order, that numeric keys are
  // bounded by the field count, and that a positional array is not accepted for a struct variant.
  check({
      // The documented body, byte for byte.
      {method_body("DeclareExchange", m({s("kind"), s("topic"), s("exchange"), s("ex")})),
       method_body("DeclareExchange", "82a865786368616e6765a26578a46b696e64a5746f706963")},
      // Any kind, the empty one included.
      {method_body("DeclareExchange", m({s("exchange"), s("ex"), s("kind"), s("")})),
       method_body("DeclareExchange", m({s("exchange"), s("ex"), s("kind"), s("")}))},
      {method_body("DeclareExchange", m({s("exchange"), s("ex")})), err("missing field `kind`")},
      {method_body("DeclareExchange", "80"), err("missing field `exchange`")},
      {method_body("DeleteExchange", m({"00", s("ex")})), method_body("DeleteExchange", m({s("exchange"), s("ex")}))},
      // A queue alone: every option none, written as nil; an explicit nil reads alike.
      {method_body("DeclareQueue", m({s("queue"), s("q")})), method_body("DeclareQueue", bare_queue)},
      {method_body("DeclareQueue", m({s("dl_exchange"), kNil, s("queue"), s("q")})),
       method_body("DeclareQueue", bare_queue)},
      {method_body("DeclareQueue", "80"), err("missing field `queue`")},
      {method_body("DeclareQueue", m({s("queue"), kNil})), err("invalid type: unit value, expected a string")},
      // A routing key given as a bin of UTF-8 is written as str.
      {method_body("BindQueue", m({s("exchange"), s("e"), s("queue"), s("q"), s("routing_key"), "c403612e62"})),
       method_body("BindQueue", m({s("exchange"), s("e"), s("queue"), s("q"), s("routing_key"), s("a.b")}))},
      // Keyed by field index.
      {method_body("UnbindQueue", m({"02", s("k"), "cc01", s("q"), "cf0000000000000000", s("e")})),
       method_body("UnbindQueue", m({s("exchange"), s("e"), s("queue"), s("q"), s("routing_key"), s("k")}))},
      {method_body("BindQueue", m({"03", s("k")})),
       err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {method_body("UnbindQueue", m({s("exchange"), s("e"), s("vhost"), s("v")})),
       err("unknown field `vhost`, expected one of `exchange`, `queue`, `routing_key`")},
      // A repeated field is refused before its (invalid) value is read.
      {method_body("BindQueue", m({s("exchange"), s("e"), "00", "c3"})), err("duplicate field `exchange`")},
      {method_body("BindQueue", "93" + s("e") + s("q") + s("k")),
       err("invalid type: sequence, expected struct variant Method::BindQueue")},
  });
}

// Each numeric option is held to its declared width and not to the width of its encoding. For
// example, cf0000000000000007 is 7 in an 8-byte form and is written as the single byte 07, while
// cd0100 reads as 256 and is refused for a u8 option.
TEST(BrokerTopology, QueueBoundsAreIntegerRanges) {
  // Builds a DeclareQueue body that gives only the queue name and one option.
  const auto queue = [](const std::string& name, const std::string& value) {
    return method_body("DeclareQueue", m({s("queue"), s("q"), s(name), value}));
  };
  // Rebuilds the full seven-pair written body, setting the named option to value and every other
  // option to nil. Value must already be in its smallest form: d300000000000003e8 is given for
  // message_ttl_ms, and cd03e8 is what is expected.
  const auto written = [](const std::string& name, const std::string& value) {
    std::string out = "87" + s("queue") + s("q");
    for (const char* f : {"dl_exchange", "dl_routing_key", "max_delivery_count", "message_ttl_ms", "queue_expiry_ms",
                          "max_priority"})
      out += s(f) + (name == f ? value : kNil);
    return method_body("DeclareQueue", out);
  };
  // Floats are refused even when the field is optional, and nil is not tested here because the
  // earlier test already covers it.
  check({
      {queue("max_priority", "ccff"), written("max_priority", "ccff")},
      {queue("max_priority", "cf0000000000000007"), written("max_priority", "07")},
      {queue("max_priority", "cd0100"), err("invalid value: integer `256`, expected u8")},
      {queue("max_priority", "ff"), err("invalid value: integer `-1`, expected u8")},
      {queue("max_delivery_count", "ceffffffff"), written("max_delivery_count", "ceffffffff")},
      {queue("max_delivery_count", "cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
      {queue("message_ttl_ms", "ff"), err("invalid value: integer `-1`, expected u64")},
      {queue("message_ttl_ms", "d300000000000003e8"), written("message_ttl_ms", "cd03e8")},
      {queue("queue_expiry_ms", "cb3ff8000000000000"), err("invalid type: floating point `1.5`, expected u64")},
      {queue("dl_routing_key", s("dead")), written("dl_routing_key", s("dead"))},
  });
}

// ---- publishing ----

std::string publish_ex(const std::string& name, const std::string& tail) {
  // The fixed head of a seven-pair params map holds exchange, routing key and a two-byte bin
  // payload. Tail must supply the remaining four pairs, priority, delay_ms, ttl_ms and now_ms, in
  // that order, or the header count no longer matches.
  return method_body(name, "87" + s("exchange") + s("ex") + s("routing_key") + s("k") + s("payload") + "c4020102" + tail);
}

// Exercises Publish, PublishEx and PublishConfirmed, covering how a payload is read and how
// priority is defaulted and narrowed.
TEST(BrokerPublishing, CanonicalBodies) {
  // The three optional timing fields that follow priority, each written as nil when not given.
  const std::string nils = s("delay_ms") + kNil + s("ttl_ms") + kNil + s("now_ms") + kNil;
  // Gives only the three required fields, so the expected output shows the defaults that get
  // filled in.
  const std::string ex_given = m({s("exchange"), s("ex"), s("routing_key"), s("k"), s("payload"), "c4020102"});
  // The expected params entry, compared byte for byte. It follows a two-pair outer map header and
  // the method entry, and the same bytes are expected for both method names.
  const std::string example =
      "a6706172616d7387a865786368616e6765a26578ab726f7574696e675f6b6579a16ba77061796c6f6164c4020102a87072696f7269"
      "747900a864656c61795f6d73c0a674746c5f6d73c0a66e6f775f6d73c0";
  // Varies only the payload, so each case isolates one payload encoding; the routing key here is
  // empty and still accepted.
  const auto publish = [](const std::string& payload) {
    return method_body("Publish", m({s("exchange"), s("x"), s("routing_key"), s(""), s("payload"), payload}));
  };
  // A payload given as a list of byte values is checked element by element: 256, -1 and a string
  // each fail as u8 before any bin is formed.
  check({
      // The documented body; the same record under PublishConfirmed gives the same params.
      {method_body("PublishEx", ex_given), "82" + s("method") + s("PublishEx") + example},
      {method_body("PublishConfirmed", ex_given), "82" + s("method") + s("PublishConfirmed") + example},
      // Payload forms: bin, str and a list of byte values all write bin.
      {publish("c400"), publish("c400")},
      {publish(s("abc")), publish("c403616263")},
      {publish("93616263"), publish("c403616263")},
      {publish("91cd0100"), err("invalid value: integer `256`, expected u8")},
      {publish("91ff"), err("invalid value: integer `-1`, expected u8")},
      {publish("91" + s("a")), err("invalid type: string \"a\", expected u8")},
      {publish("80"), err("invalid type: map, expected byte array")},
      {publish("c3"), err("invalid type: boolean `true`, expected byte array")},
      {publish(kNil), err("invalid type: unit value, expected byte array")},
      {method_body("Publish", "93" + s("x") + s("k") + "c400"),
       err("invalid type: sequence, expected struct variant Method::Publish")},
      // Priority: defaulted to 0 when absent, signed and in its smallest form; nil refused.
      {method_body("PublishEx", m({s("exchange"), s("ex"), s("routing_key"), s("k"), s("payload"), "c4020102",
                                   s("priority"), "d0ff"})),
       publish_ex("PublishEx", s("priority") + "ff" + nils)},
      {method_body("PublishEx", m({s("exchange"), s("ex"), s("routing_key"), s("k"), s("payload"), "c4020102",
                                   s("priority"), "d3ffffffffffffff38"})),
       publish_ex("PublishEx", s("priority") + "d1ff38" + nils)},
  });
}

// Priority is a required-with-default i64, so nil is refused, while delay_ms, ttl_ms and now_ms
// are optional u64 values that keep an explicit nil and refuse negatives.
TEST(BrokerPublishing, DefaultedAndOptionalNumbers) {
  // Builds a PublishEx body from the three required fields plus one extra named field.
  const auto given = [](const std::string& name, const std::string& value) {
    return method_body("PublishEx", m({s("exchange"), s("ex"), s("routing_key"), s("k"), s("payload"), "c4020102",
                                       s(name), value}));
  };
  // Priority is written as 00 unless it is the field under test; each timing field is nil unless
  // named.
  const auto written = [](const std::string& name, const std::string& value) {
    std::string tail = s("priority") + (name == "priority" ? value : "00");
    for (const char* f : {"delay_ms", "ttl_ms", "now_ms"}) tail += s(f) + (name == f ? value : kNil);
    return publish_ex("PublishEx", tail);
  };
  // cf8000000000000000 is 2^63 as an unsigned integer, one past the i64 maximum, so it is refused
  // even though it fits in the wire form.
  check({
      {given("priority", "ccc8"), written("priority", "ccc8")},
      {given("priority", "d1ff38"), written("priority", "d1ff38")},
      {given("priority", kNil), err("invalid type: unit value, expected i64")},
      {given("priority", "cf8000000000000000"),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {given("delay_ms", kNil), written("delay_ms", kNil)},
      {given("delay_ms", "ff"), err("invalid value: integer `-1`, expected u64")},
      {given("ttl_ms", "cf0000000000000000"), written("ttl_ms", "00")},
      {given("now_ms", "cfffffffffffffffff"), written("now_ms", "cfffffffffffffffff")},
      // Index 7 is past the end of this record but names ttl_ms in the idempotent one.
      {method_body("PublishEx", m({"07", kNil})), err("invalid value: integer `7`, expected field index 0 <= i < 7")},
  });
}

// The idempotent record has nine fields: the three required ones, then producer_id, seq, priority,
// delay_ms, ttl_ms and now_ms. Counting from 0, index 7 is ttl_ms and index 9 is out of range.
TEST(BrokerPublishing, IdempotentPublish) {
  // The three required fields, with an empty bin payload, shared by every case below.
  const std::string base = s("exchange") + s("ex") + s("routing_key") + s("k") + s("payload") + "c400";
  // Producer_id is optional and seq defaults to 00 like priority; only the three given values vary
  // between cases.
  const auto written = [&](const std::string& producer, const std::string& seq, const std::string& ttl) {
    return method_body("PublishIdempotent", "89" + base + s("producer_id") + producer + s("seq") + seq +
                                                s("priority") + "00" + s("delay_ms") + kNil + s("ttl_ms") + ttl +
                                                s("now_ms") + kNil);
  };
  // The first case passes only the three required fields (header 83) and expects seq and priority
  // filled in as 00. The second gives seq before producer_id and expects both written back in
  // declaration order.
  check({
      {method_body("PublishIdempotent", "83" + base), written(kNil, "00", kNil)},
      {method_body("PublishIdempotent", "85" + base + s("seq") + "cf7fffffffffffffff" + s("producer_id") + s("p")),
       written(s("p"), "cf7fffffffffffffff", kNil)},
      {method_body("PublishIdempotent", "84" + base + s("seq") + "cf8000000000000000"),
       err("invalid value: integer `9223372036854775808`, expected i64")},
      {method_body("PublishIdempotent", "84" + base + s("seq") + kNil), err("invalid type: unit value, expected i64")},
      {method_body("PublishIdempotent", "84" + base + "07" + "00"), written(kNil, "00", "00")},
      {method_body("PublishIdempotent", "84" + base + "09" + "00"),
       err("invalid value: integer `9`, expected field index 0 <= i < 9")},
      {method_body("PublishIdempotent", m({s("exchange"), s("ex"), s("routing_key"), s("k")})),
       err("missing field `payload`")},
      {method_body("PublishIdempotent", m({s("routing_key"), s("k")})), err("missing field `exchange`")},
  });
}

// ---- consumption and settlement ----

TEST(BrokerConsumption, CanonicalBodies) {
  // Field order is queue, group, consumer, now_ms, lease_ms, prefetch, so index 05 in the input
  // below names prefetch. Wide inputs are expected narrowed: cf00000000000003e8 becomes cd03e8,
  // d000 becomes 00, and cf00000000ffffffff becomes ceffffffff.
  const std::string consume_written = method_body(
      "BrokerConsume", m({s("queue"), s("q"), s("group"), s("g"), s("consumer"), s("c"), s("now_ms"), "cd03e8",
                          s("lease_ms"), "00", s("prefetch"), "ceffffffff"}));
  // A bin key is read as a field name, and an invalid UTF-8 byte in it is shown in the error with
  // the replacement character. BrokerReject's index-keyed input is expected back in name order
  // with now_ms narrowed.
  check({
      // The documented bodies.
      {method_body("BrokerAckTag", m({s("consumer"), s("c1"), s("delivery_tag"), "d0ff"})),
       "82" + s("method") + s("BrokerAckTag") +
           "a6706172616d7382ac64656c69766572795f746167ffa8636f6e73756d6572a26331"},
      {method_body("BrokerReject", m({"03", "d1" "03e8", "02", "c3", "01", s("ab"), "00", s("q")})),
       "82" + s("method") + s("BrokerReject") +
           "a6706172616d7384a57175657565a171a76e6f64655f6964a26162a772657175657565c3a66e6f775f6d73cd03e8"},
      // Keys by index, by bin name, in wide forms: written by name in smallest forms.
      {method_body("BrokerAck", m({"00", s("q"), "01", s("ab")})),
       method_body("BrokerAck", m({s("queue"), s("q"), s("node_id"), s("ab")}))},
      {method_body("BrokerConsume", m({"c405717565756" "5", s("q"), s("group"), s("g"), s("consumer"), s("c"),
                                       s("now_ms"), "cf00000000000003e8", s("lease_ms"), "d000", "05",
                                       "cf00000000ffffffff"})),
       consume_written},
      {method_body("BrokerAck", m({"02", s("x")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      {method_body("BrokerAck", m({"cd0000", s("x")})), err("invalid type: integer `0`, expected field identifier")},
      {method_body("BrokerAck", m({"c403ff7171", s("x")})),
       err("unknown field `\xef\xbf\xbdqq`, expected `queue` or `node_id`")},
      // Missing fields in declaration order.
      {method_body("BrokerConsume", m({s("queue"), s("q")})), err("missing field `group`")},
      {method_body("BrokerNackTag", "80"), err("missing field `delivery_tag`")},
      {method_body("BrokerRenewTag", m({s("consumer"), s("c"), s("consumer"), s("c")})),
       err("duplicate field `consumer`")},
      {method_body("BrokerRenewTag", "94ff" + s("c") + "0000"),
       err("invalid type: sequence, expected struct variant Method::BrokerRenewTag")},
  });
}

// Delivery tags are i64, so the signed 8-byte form of -1 is written as ff, while 2^63 given as
// unsigned is refused. Requeue accepts only a boolean, and now_ms refuses both -1 and a float that
// holds a whole number.
TEST(BrokerConsumption, ValuesByType) {
  // Varies delivery tag, requeue and now_ms; the consumer stays fixed.
  const auto nack = [](const std::string& tag, const std::string& requeue, const std::string& now) {
    return method_body("BrokerNackTag",
                       m({s("delivery_tag"), tag, s("consumer"), s("c"), s("requeue"), requeue, s("now_ms"), now}));
  };
  // Varies only prefetch, a u32. ceffffffff, its maximum, is kept, and 2^32 is refused.
  const auto consume = [](const std::string& prefetch) {
    return method_body("BrokerConsume", m({s("queue"), s("q"), s("group"), s("g"), s("consumer"), s("c"), s("now_ms"),
                                           "00", s("lease_ms"), "00", s("prefetch"), prefetch}));
  };
  check({
      {nack("d3ffffffffffffffff", "c2", "00"), nack("ff", "c2", "00")},
      {nack("cf7fffffffffffffff", "c3", "00"), nack("cf7fffffffffffffff", "c3", "00")},
      {nack("d38000000000000000", "c3", "00"), nack("d38000000000000000", "c3", "00")},
      {nack("cf8000000000000000", "c3", "00"), err("invalid value: integer `9223372036854775808`, expected i64")},
      {nack("00", "01", "00"), err("invalid type: integer `1`, expected a boolean")},
      {nack("00", kNil, "00"), err("invalid type: unit value, expected a boolean")},
      {nack("00", "c2", "ff"), err("invalid value: integer `-1`, expected u64")},
      {nack("00", "c2", "ca3f800000"), err("invalid type: floating point `1.0`, expected u64")},
      {consume("ceffffffff"), consume("ceffffffff")},
      {consume("cf0000000100000000"), err("invalid value: integer `4294967296`, expected u32")},
  });
}

// ---- agent channels ----

TEST(AgentChannels, ChannelType) {
  // Varies only channel_type; initial_members is the empty array 90, so only the variant encoding
  // differs between cases.
  const auto create = [](const std::string& type) {
    return method_body("CreateChannel", m({s("channel_id"), s("c"), s("channel_type"), type, s("creator"), s("a"),
                                           s("initial_members"), "90"}));
  };
  // The expected written form: the Group variant as a bare name, whatever form it was given in.
  const std::string group = create(s("Group"));
  // A unit variant may be given as its name, or as a single-key map from name, index or bin name
  // to nil or an empty map. Index 0 reads as PeerToPeer and index 1 as Group. A bare integer or
  // bin, a non-unit value, a lowercase name, a uint16 key, or a map without exactly one key are
  // all refused.
  check({
      {create(s("Group")), group},
      {create(m({s("Group"), kNil})), group},
      {create(m({s("Group"), "80"})), group},
      {create(m({"01", kNil})), group},
      {create(m({"cc01", kNil})), group},
      {create(m({"c405" "47726f7570", kNil})), group},
      {create(m({"00", kNil})), create(s("PeerToPeer"))},
      {create("01"), err("invalid type: integer `1`, expected string or map")},
      {create("c405" "47726f7570"), err("invalid type: byte array, expected string or map")},
      {create(m({s("Group"), "00"})), err("invalid type: integer `0`, expected unit")},
      {create(s("group")), err("unknown variant `group`, expected `PeerToPeer` or `Group`")},
      {create(m({s("group"), "00"})), err("unknown variant `group`, expected `PeerToPeer` or `Group`")},
      {create(m({"02", kNil})), err("invalid value: integer `2`, expected variant index 0 <= i < 2")},
      {create(m({"cd0001", kNil})), err("invalid type: integer `1`, expected variant identifier")},
      {create("80"), err("invalid value: map, expected map with a single key")},
      {create(m({s("Group"), kNil, s("PeerToPeer"), kNil})), err("invalid value: map, expected map with a single key")},
  });
}

// Covers field reordering, bin members written as strings, float narrowing of the embedding, and
// the optional limit.
TEST(AgentChannels, CanonicalBodies) {
  // Varies only the two optional fields of CloseChannel; both default to nil when absent.
  const auto close = [](const std::string& embedding, const std::string& topic) {
    return method_body("CloseChannel",
                       m({s("channel_id"), s("c"), s("summary_embedding"), embedding, s("topic_metadata"), topic}));
  };
  // Limit is an optional usize: nil is kept, a wide 100 is narrowed to 64, and -1 is refused.
  const auto messages = [](const std::string& limit) {
    return method_body("GetChannelMessages", m({s("channel_id"), s("c"), s("limit"), limit}));
  };
  // Expected params for both join and leave. The index-keyed input gives agent_id (01) before
  // channel_id (00), and the output puts channel_id first.
  const std::string join_params = m({s("channel_id"), s("c"), s("agent_id"), s("a")});
  // In the embedding cases, the MessagePack float64 marker cb and the integer 01 both become
  // float32 ca values. A double beyond the single range is expected to come out equal to a single
  // infinity.
  check({
      {method_body("CreateChannel", m({s("initial_members"), "92" + s("a") + "c40162", s("creator"), s("a"),
                                       s("channel_type"), s("PeerToPeer"), s("channel_id"), s("c")})),
       method_body("CreateChannel", m({s("channel_id"), s("c"), s("channel_type"), s("PeerToPeer"), s("creator"),
                                       s("a"), s("initial_members"), "92" + s("a") + s("b")}))},
      {method_body("CreateChannel", m({s("channel_id"), s("c"), s("channel_type"), s("Group"), s("creator"), s("a")})),
       err("missing field `initial_members`")},
      {method_body("CreateChannel", m({s("channel_id"), s("c"), s("channel_type"), s("Group"), s("creator"), s("a"),
                                       s("initial_members"), s("a")})),
       err("invalid type: string \"a\", expected a sequence")},
      {method_body("CreateChannel", m({s("channel_id"), s("c"), s("topic"), s("t")})),
       err("unknown field `topic`, expected one of `channel_id`, `channel_type`, `creator`, `initial_members`")},
      {method_body("CreateChannel", m({"04", kNil})), err("invalid value: integer `4`, expected field index 0 <= i < 4")},
      // Join and leave differ only in the method name.
      {method_body("JoinChannel", m({"01", s("a"), "00", s("c")})), method_body("JoinChannel", join_params)},
      {method_body("LeaveChannel", m({"01", s("a"), "00", s("c")})), method_body("LeaveChannel", join_params)},
      {method_body("LeaveChannel", m({"02", s("a")})), err("invalid value: integer `2`, expected field index 0 <= i < 2")},
      // The embedding is written as singles; an integer and a double convert.
      {close("9201cb4004000000000000", kNil), close("92ca3f800000ca40200000", kNil)},
      {close("91cb7ff0000000000000", s("t")), close("91ca7f800000", s("t"))},
      {close("91cb47f0000000000000", s("t")), close("91ca7f800000", s("t"))},
      {close("91cbc7f0000000000000", s("t")), close("91caff800000", s("t"))},
      {method_body("CloseChannel", m({s("channel_id"), s("c")})), close(kNil, kNil)},
      {close(s("x"), kNil), err("invalid type: string \"x\", expected a sequence")},
      {close("91" + s("x"), kNil), err("invalid type: string \"x\", expected f32")},
      {close("90", "01"), err("invalid type: integer `1`, expected a string")},
      {method_body("CloseChannel", m({"03", kNil})), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {method_body("SendMessage", m({s("payload"), "c40468692021", s("sender"), s("a"), s("channel_id"), s("c")})),
       method_body("SendMessage", m({s("channel_id"), s("c"), s("sender"), s("a"), s("payload"), s("hi !")}))},
      {method_body("SendMessage", m({s("channel_id"), s("c"), s("sender"), s("a"), s("payload"), "80"})),
       err("invalid type: map, expected a string")},
      {messages("cf0000000000000064"), messages("64")},
      {messages(kNil), messages(kNil)},
      {method_body("GetChannelMessages", m({s("channel_id"), s("c")})), messages(kNil)},
      {messages("ff"), err("invalid value: integer `-1`, expected usize")},
      {method_body("GetChannelMembers", m({"00", s("c")})), method_body("GetChannelMembers", m({s("channel_id"), s("c")}))},
      {method_body("GetChannelMembers", m({"01", s("c")})),
       err("invalid value: integer `1`, expected field index 0 <= i < 1")},
      {method_body("GetChannelMembers", "91" + s("c")),
       err("invalid type: sequence, expected struct variant Method::GetChannelMembers")},
  });
}

}  // namespace
