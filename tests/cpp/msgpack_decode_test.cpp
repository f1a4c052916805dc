// Decoding buffered values: a list of flat elements (scalars, empty containers)
// stays packed and hands out the same elements as a decoded list would, and a
// value that is only checked meets exactly the refusals its decoding would, at
// every point where the input may end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_test_support.hpp"
#include "msgpack/value.hpp"

namespace {

using ov::codec::testing::H;
using ov::mp::Value;

// A value as text: kinds and contents, a packed list's elements through for_each_item.
std::string describe(Value& v) {
  switch (v.kind) {
    case Value::U8: case Value::U16: case Value::U32: case Value::U64: return "u" + std::to_string(v.u);
    case Value::I8: case Value::I16: case Value::I32: case Value::I64: return "i" + std::to_string(v.i);
    case Value::F32: case Value::F64: return "f" + std::to_string(v.f);
    case Value::Bool: return v.b ? "true" : "false";
    case Value::Unit: return "nil";
    case Value::Str: return "s:" + std::string(v.s);
    case Value::Bytes: return std::string(v.from_str ? "bad-utf8:" : "bin:") + std::to_string(v.s.size());
    case Value::Newtype: return "ext" + describe(v.items[0]);
    case Value::Seq: case Value::Map: {
      std::string out = v.kind == Value::Seq ? "[" : "{";
      const auto each = [&](Value& x) {
        if (out.size() > 1) out += ",";
        out += describe(x);
        return true;
      };
      if (v.kind == Value::Seq) ov::mp::for_each_item(v, each);
      else for (Value& x : v.items) each(x);
      return out + (v.kind == Value::Seq ? "]" : "}");
    }
    default: return "?";
  }
}

struct Listed {
  const char* hex;
  bool packed;
  const char* seen;
};

TEST(MsgpackPackedList, FlatElementsStayPackedAndReadBackAsDecoded) {
  for (const Listed& c : std::vector<Listed>{
           {"93 01 a1 61 c0", true, "[u1,s:a,nil]"},
           {"94 80 90 c2 ff", true, "[{},[],false,i-1]"},
           {"dc 00 03 cc 80 d1 ff 80 cb 3f f0 00 00 00 00 00 00", true, "[u128,i-128,f1.000000]"},
           {"92 a2 ff fe c4 01 00", true, "[bad-utf8:2,bin:1]"},
           {"92 01 91 02", false, "[u1,[u2]]"},
           {"92 81 01 02 03", false, "[{u1,u2},u3]"},
           {"91 d4 01 02", false, "[ext[i1,bin:1]]"},
           {"90", false, "[]"},
       }) {
    const std::string in = H(c.hex);
    ov::mp::Reader r(in);
    Value v;
    ov::mp::Err e;
    ASSERT_TRUE(ov::mp::decode_value(r, v, e)) << c.hex << ": " << e.text;
    EXPECT_EQ(r.remaining(), 0u) << c.hex;
    EXPECT_EQ(v.packed, c.packed) << c.hex;
    EXPECT_EQ(describe(v), c.seen) << c.hex;
    const std::size_t count = v.seq_len();
    ov::mp::unpack(v);
    EXPECT_FALSE(v.packed);
    EXPECT_EQ(v.items.size(), count) << c.hex;
    EXPECT_EQ(describe(v), c.seen) << c.hex;
  }
}

// Packing checks what decoding would: an empty container inside a list at the
// depth limit is refused as decoding refuses it.
TEST(MsgpackPackedList, DepthBudgetHoldsForEmptyContainers) {
  for (const char* hex : {"91 80", "91 91 80", "92 01 91 90"}) {
    const std::string in = H(hex);
    for (std::uint16_t depth = 1; depth <= 4; ++depth) {
      ov::mp::Reader packed(in, depth), skipped(in, depth);
      Value v;
      ov::mp::Err e1, e2;
      const bool ok = ov::mp::decode_value(packed, v, e1);
      EXPECT_EQ(ov::mp::skip_value(skipped, e2), ok) << hex << " at depth " << depth;
      EXPECT_EQ(e1.text, e2.text) << hex << " at depth " << depth;
      if (depth == 1) {
        EXPECT_EQ(e1.text, ov::mp::kDepthLimit) << hex;
      }
    }
  }
}

// Skipping a value refuses what decoding it refuses, with the same text, and
// stops where decoding stops, for every prefix of each input.
TEST(MsgpackSkip, SameRefusalsAndEndAsDecodingAtEveryLength) {
  for (const char* hex : {
           "93 01 a1 61 c0", "95 01 02 03 04 05", "92 01 91 02", "92 81 01 02 03",
           "dc 00 02 cd 01 00 cf 00 00 00 00 00 00 00 01", "c1", "91 c1", "92 01 c1",
           "d4 01 02", "c7 02 05 aa bb", "d8 01 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f",
           "a3 61 62 63", "d9 02 ff fe", "c6 00 00 00 02 01 02", "ca 3f 80 00 00",
           "de 00 01 a1 6b 92 80 90", "df 00 00 00 01 01 dd 00 00 00 01 c3", "81 91 01 c0",
       }) {
    const std::string in = H(hex);
    for (std::size_t len = 0; len <= in.size(); ++len) {
      const std::string part = in.substr(0, len);
      ov::mp::Reader dr(part), sr(part);
      Value v;
      ov::mp::Err de, se;
      const bool decoded = ov::mp::decode_value(dr, v, de);
      EXPECT_EQ(ov::mp::skip_value(sr, se), decoded) << hex << " cut at " << len;
      EXPECT_EQ(se.text, de.text) << hex << " cut at " << len;
      if (decoded) {
        EXPECT_EQ(sr.remaining(), dr.remaining()) << hex << " cut at " << len;
      }
    }
  }
}

}  // namespace
