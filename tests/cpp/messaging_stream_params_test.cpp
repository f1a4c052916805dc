// The stream, change-capture, continuous-query and trigger operations read and
// written as typed request operations: worked bodies, defaulted and optional
// fields, and the refusals that name a field.
#include <gtest/gtest.h>

#include <string>

#include "protocol/method.hpp"
#include "roundtrip.hpp"

namespace {

using ov::test::Case;
using ov::test::err;
using ov::test::method_body;
using ov::test::s;

// Every case in this file is read and written through the request-method type, and each body is
// wrapped under its operation name by method_body.
const ov::codec::Type& kMethod = ov::protocol::t_method;

// Each pair holds an input body and either the body it must be written back as or an err with the
// exact refusal text. The written field order belongs to the operation, not to the input:
// StreamRead given as max, from_offset, stream comes back as stream, from_offset, max.
TEST(MessagingStreamParams, WorkedBodies) {
  // Worked numbers: max arrives as a uint 64 of 300 and leaves as a uint 16 (cd 01 2c), and
  // from_offset arrives as an int 64 of -2 and leaves as a one-byte negative fixint.
  // FiredTriggers' limit of 18446744069414584320 exceeds u32 and is refused. CdcRead's 4294967295,
  // the u32 maximum, passes and keeps its four-byte form. StreamPublish keys by index (0 stream, 1
  // payload, 2 now_ms), and its payload, given as a one-element sequence, is written as bin.
  ov::test::check(kMethod, {
      // Offsets take the smallest signed form, counts the smallest unsigned one.
      {method_body("StreamRead", "83" + s("max") + "cf000000000000012c" + s("from_offset") + "d3fffffffffffffffe" +
                                     s("stream") + s("s1")),
       method_body("StreamRead", "83a673747265616da27331ab66726f6d5f6f6666736574fea36d6178cd012c")},
      // Label and timeout left out are written as their defaults.
      {method_body("Watch", "82" + s("graph") + s("g") + s("from_seq") + "07"),
       method_body("Watch", "84a56772617068a167a866726f6d5f73657107a56c6162656ca0aa74696d656f75745f6d7300")},
      {method_body("RegisterTrigger", "83" + s("op") + s("x") + s("graph") + s("g") + s("name") + s("t")),
       method_body("RegisterTrigger", "85a46e616d65a174a56772617068a167a56c6162656ca0a26f70a178"
                                      "ae616374696f6e5f6d73677061636bc400")},
      // Bounds of a stream left out or nil are none, written as nil; 0 stays 0.
      {method_body("StreamDeclare", "81" + s("stream") + s("s")),
       method_body("StreamDeclare", "83" + s("stream") + s("s") + s("max_messages") + "c0" + s("max_age_ms") + "c0")},
      {method_body("StreamDeclare", "83" + s("stream") + s("s") + s("max_messages") + "cc00" + s("max_age_ms") + "c0"),
       method_body("StreamDeclare", "83" + s("stream") + s("s") + s("max_messages") + "00" + s("max_age_ms") + "c0")},
      // Keys by index; an opaque payload of a lone reserved byte is carried as it came.
      {method_body("StreamPublish", "83" "02cc05" "01" "91cc81" "00" + s("s")),
       method_body("StreamPublish", "83" + s("stream") + s("s") + s("payload") + "c40181" + s("now_ms") + "05")},
      {method_body("RegisterContinuousQuery", "82" + s("name") + s("q") + s("spec_msgpack") + "c401c1"),
       method_body("RegisterContinuousQuery", "82" + s("name") + s("q") + s("spec_msgpack") + "c401c1")},
      {method_body("FiredTriggers", "83" + s("graph") + s("g") + s("from_seq") + "01" + s("limit") + "cfffffffff00000000" ),
       err("invalid value: integer `18446744069414584320`, expected u32")},
      {method_body("CdcRead", "83" + s("graph") + s("g") + s("from_seq") + "01" + s("limit") + "ceffffffff"),
       method_body("CdcRead", "83" + s("graph") + s("g") + s("from_seq") + "01" + s("limit") + "ceffffffff")},
      {method_body("ListTriggers", "81" "00" + s("g")), method_body("ListTriggers", "81" + s("graph") + s("g"))},
  });
}

// 300 bytes is more than a one-byte length can count, so the input needs a 16-bit str header. The
// output needs a 16-bit bin header whose length field is 300 (01 2c), and the 300 bytes must
// follow it unchanged.
TEST(MessagingStreamParams, LongTriggerActionKeepsItsBytes) {
  const std::string action(300, '\x07');
  // The label is given here as an empty string, the same value WorkedBodies writes for a missing
  // label, so input and output differ only in how the action is encoded.
  const std::string head = s("name") + s("t") + s("graph") + s("g") + s("label") + s("") + s("op") + s("x");
  // Given as a str of 300 bytes, written as bin 16.
  ov::test::check(kMethod, {{method_body("RegisterTrigger", "85" + head + s("action_msgpack") + s(action)),
                              method_body("RegisterTrigger", "85" + head + s("action_msgpack") + "c5012c" +
                                                                 ov::test::compact_hex(action))}});
}

// Nil is not read as absent: Watch defaults a missing label or timeout_ms but refuses either when
// given as nil. Among the cases here, only StreamDeclare's bounds accept nil. Index 3 is refused
// for StreamRead because its field indexes run 0 to 2, and StreamTrim's params are refused as a
// sequence.
TEST(MessagingStreamParams, Refusals) {
  // An unknown-field refusal lists the names the operation accepts: StreamCommittedOffset takes
  // only stream and group, and DropTrigger takes only name. A max_age_ms of -1, sent as a negative
  // fixint, is refused as u64 rather than wrapped.
  ov::test::check(kMethod, {
      {method_body("StreamRead", "81" + s("stream") + s("s")), err("missing field `from_offset`")},
      {method_body("StreamRead", "81" "03" "01"), err("invalid value: integer `3`, expected field index 0 <= i < 3")},
      {method_body("StreamTrim", "92" + s("s") + "01"),
       err("invalid type: sequence, expected struct variant Method::StreamTrim")},
      {method_body("StreamCommittedOffset", "82" + s("stream") + s("s") + s("offset") + "01"),
       err("unknown field `offset`, expected `stream` or `group`")},
      {method_body("StreamCommitOffset", "82" + s("stream") + s("s") + s("stream") + s("s")),
       err("duplicate field `stream`")},
      {method_body("StreamDeclare", "82" + s("stream") + s("s") + s("max_age_ms") + "ff"),
       err("invalid value: integer `-1`, expected u64")},
      {method_body("CdcRead", "83" + s("graph") + s("g") + s("from_seq") + "01" + s("limit") + "c0"),
       err("invalid type: unit value, expected u32")},
      {method_body("Watch", "83" + s("graph") + s("g") + s("from_seq") + "01" + s("label") + "c0"),
       err("invalid type: unit value, expected a string")},
      {method_body("Watch", "83" + s("graph") + s("g") + s("from_seq") + "01" + s("timeout_ms") + "c0"),
       err("invalid type: unit value, expected u64")},
      {method_body("RegisterTrigger", "82" + s("name") + s("t") + s("graph") + s("g")), err("missing field `op`")},
      {method_body("RegisterTrigger", "81" + s("op") + s("x")), err("missing field `name`")},
      {method_body("RegisterTrigger", "84" + s("name") + s("t") + s("graph") + s("g") + s("op") + s("x") +
                                          s("action_msgpack") + "c0"),
       err("invalid type: unit value, expected byte array")},
      {method_body("RegisterContinuousQuery", "81" + s("name") + s("q")), err("missing field `spec_msgpack`")},
      {method_body("RegisterContinuousQuery", "82" + s("name") + s("q") + s("spec_msgpack") + "91cd0100"),
       err("invalid value: integer `256`, expected u8")},
      {method_body("DropTrigger", "81" + s("graph") + s("g")), err("unknown field `graph`, expected `name`")},
      {method_body("ListTriggers", "81" + s("name") + s("n")), err("unknown field `name`, expected `graph`")},
  });
}

}  // namespace
