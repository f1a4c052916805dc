// JSON values over buffered MessagePack: the strict JSON-compatible form, the
// lenient plain form, the bounded intake of untrusted input, and nesting depth.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <limits>
#include <string>

#include "codec/codec.hpp"
#include "codec_test_support.hpp"

namespace ov::codec {
namespace {

using namespace ov::codec::testing;

// refused_as adds this description to every type error that t_json raises on a value it cannot
// hold.
constexpr std::string_view kExpecting = "a JSON-compatible MessagePack value with unique map keys";

std::string refused_as(std::string_view what) {
  return "invalid type: " + std::string(what) + ", expected " + std::string(kExpecting);
}

// The canonical form sorts map keys and rewrites a bin key that holds valid text as str. It widens
// f32 to f64 and writes every integer in its shortest encoding. A float with an integral value
// such as 1.0 stays a float.
TEST(CodecJsonCompatible, ReadsAndWritesCanonically) {
  check_all(t_json, {
      {"keys b then a", H("82 a1 62 01 a1 61 02"), ok(H("82 a1 61 02 a1 62 01"))},
      {"bin 8 key holding ASCII", H("81 c4 01 61 01"), ok(H("81 a1 61 01"))},
      {"f32 1.5 widened", H("ca 3f c0 00 00"), ok(H("cb 3f f8 00 00 00 00 00 00"))},
      {"an integral float stays a float", F64(1.0), ok(H("cb 3f f0 00 00 00 00 00 00"))},
      {"int 8 holding 5", H("d0 05"), ok(H("05"))},
      {"int 64 holding 200", H("d3 00 00 00 00 00 00 00 c8"), ok(H("cc c8"))},
      {"largest unsigned", H("cf ff ff ff ff ff ff ff ff"), ok(H("cf ff ff ff ff ff ff ff ff"))},
      {"smallest signed", H("d3 80 00 00 00 00 00 00 00"), ok(H("d3 80 00 00 00 00 00 00 00"))},
      {"int 16 holding -1", H("d1 ff ff"), ok(H("ff"))},
      {"empty array", H("90"), ok(H("90"))},
      {"empty map", H("80"), ok(H("80"))},
      {"nil", kNil, ok(kNil)},
      {"booleans", arr({kTrue, kFalse}), ok(H("92 c3 c2"))},
      {"str 8 holding a short text", H("d9 02 68 69"), ok(H("a2 68 69"))},
      {"nested objects sorted", map({{S("z"), map({{S("b"), U(1)}, {S("a"), H("90")}})}, {S("a"), kNil}}),
       ok(H("82 a1 61 c0 a1 7a 82 a1 61 90 a1 62 01"))},
  });
}

// Keys must be valid UTF-8 text, floats must be finite, and bin and extension values are refused.
// Because the second entry's bin value fails first, a duplicate key is only reported after that
// entry's value has been read.
TEST(CodecJsonCompatible, RefusesWhatJsonCannotHold) {
  check_all(t_json, {
      {"duplicate key", H("82 a1 61 01 a1 61 02"), err("duplicate MessagePack map key")},
      {"duplicate key written as bin", H("82 a1 61 01 c4 01 61 02"), err("duplicate MessagePack map key")},
      {"a bad value before the duplicate is seen", H("82 a1 61 01 a1 61 c4 00"), err(refused_as("byte array"))},
      {"integer key", H("81 01 01"), err("invalid type: integer `1`, expected a string")},
      {"nil key", H("81 c0 01"), err("invalid type: unit value, expected a string")},
      {"boolean key", H("81 c3 01"), err("invalid type: boolean `true`, expected a string")},
      {"float key", map({{F64(1.5), U(1)}}), err("invalid type: floating point `1.5`, expected a string")},
      {"array key", H("81 90 01"), err("invalid type: sequence, expected a string")},
      {"map key", H("81 80 01"), err("invalid type: map, expected a string")},
      {"extension key", H("81 d4 01 00 01"), err("invalid type: newtype struct, expected a string")},
      {"bin key of invalid UTF-8", H("81 c4 01 ff 01"), err("invalid value: byte array, expected a string")},
      {"str key of invalid UTF-8", H("81 a1 ff 01"), err("invalid value: byte array, expected a string")},
      {"f64 NaN", H("cb 7f f8 00 00 00 00 00 00"), err("non-finite JSON number")},
      {"f32 infinity", H("ca 7f 80 00 00"), err("non-finite JSON number")},
      {"f64 negative infinity inside an array", H("91 cb ff f0 00 00 00 00 00 00"), err("non-finite JSON number")},
      {"empty bin", H("c4 00"), err(refused_as("byte array"))},
      {"str of invalid UTF-8", H("a1 ff"), err(refused_as("byte array"))},
      {"fixext 1", H("d4 01 00"), err(refused_as("newtype struct"))},
      {"ext 8", H("c7 01 05 00"), err(refused_as("newtype struct"))},
  });
}

TEST(CodecJsonCompatible, FindsDuplicatesAmongManyKeys) {
  // The map headers declare 20 and 21 entries. The extra entry in with_dup is a repeat of k110,
  // placed last and far from its first copy.
  std::string distinct = M(20), with_dup = M(21);
  // The keys are written from k119 down to k100. Since every key has the same width, the sorted
  // output built below runs k100 to k119, with each key keeping its own value i.
  for (int i = 19; i >= 0; --i) {
    const std::string key = "k" + std::to_string(100 + i);
    distinct += S(key) + U(static_cast<std::uint64_t>(i));
    with_dup += S(key) + U(static_cast<std::uint64_t>(i));
  }
  with_dup += S("k110") + U(0);
  std::string sorted = M(20);
  for (int i = 0; i < 20; ++i) sorted += S("k" + std::to_string(100 + i)) + U(static_cast<std::uint64_t>(i));
  check_all(t_json, {
      {"twenty distinct keys", distinct, ok(sorted)},
      {"one repeated among them", with_dup, err("duplicate MessagePack map key")},
  });
}

// The plain form lets a later duplicate key replace an earlier one, so b ends as 3. It writes any
// non-finite number as nil. Unlike the strict form it refuses bin keys, even when they hold text.
TEST(CodecPlainJson, IsLenientAboutDuplicatesAndNonFiniteNumbers) {
  check_all(t_plain_json, {
      {"keys b, a, b", map({{S("b"), U(1)}, {S("a"), U(2)}, {S("b"), U(3)}}), ok(H("82 a1 61 02 a1 62 03"))},
      {"NaN is null", H("cb 7f f8 00 00 00 00 00 00"), ok(kNil)},
      {"f32 infinity is null", H("ca 7f 80 00 00"), ok(kNil)},
      {"non-finite inside an array", arr({F64(-std::numeric_limits<double>::infinity()), U(1)}), ok(H("92 c0 01"))},
      {"f32 widened", H("ca 3f c0 00 00"), ok(H("cb 3f f8 00 00 00 00 00 00"))},
      {"int 8 holding 5", H("d0 05"), ok(H("05"))},
      {"negative", I(-5), ok(H("fb"))},
      {"largest unsigned", H("cf ff ff ff ff ff ff ff ff"), ok(H("cf ff ff ff ff ff ff ff ff"))},
      {"text", S("x"), ok(S("x"))},
      {"nil", kNil, ok(kNil)},
      {"integer key", H("81 01 01"), err("invalid type: integer `1`, expected a string key")},
      {"bin key", H("81 c4 01 61 01"), err("invalid type: byte array, expected a string key")},
      {"nil key", H("81 c0 01"), err("invalid type: unit value, expected a string key")},
      {"bin value", H("c4 01 61"), err("invalid type: byte array, expected any valid JSON value")},
      {"str of invalid UTF-8", H("a1 ff"), err("invalid type: byte array, expected any valid JSON value")},
      {"extension", H("d4 01 00"), err("invalid type: newtype struct, expected any valid JSON value")},
  });
}

// ---- bounded intake

struct Bounded {
  // ok stays false unless both the bounded decode and the rewrite succeed, so an early return
  // means the input was refused.
  bool ok = false;
  std::string bytes;
};
// The input goes through decode_bounded_json into a Node, and that Node is then written back. The
// returned bytes let a test check that an accepted value comes back unchanged.
Bounded bounded(std::string_view input) {
  Ctx c;
  Node n;
  Bounded b;
  if (!decode_bounded_json(input, n, c)) return b;
  ov::mp::Writer w;
  write(w, n);
  b.ok = !w.failed;
  b.bytes = std::move(w.out);
  return b;
}

// Each byte opens one level of array, and inner closes the innermost level. For example
// nested_arrays(2, x) is two array headers followed by x.
std::string nested_arrays(std::size_t levels, const std::string& inner) {
  return std::string(levels, '\x91') + inner;
}

// The accepted depth is 64 levels around a scalar, while 65 levels around a scalar are refused.
// Even so, 64 levels whose innermost array is empty are accepted. Input must hold exactly one
// value with nothing after it, and a length that runs past the end of the input is refused.
TEST(CodecBoundedJson, AcceptsOneBoundedValue) {
  struct C {
    std::string name;
    std::string input;
    bool accepted;
    std::string written;  // when accepted
  };
  const C cases[] = {
      {"empty input", "", false, ""},
      {"nil", kNil, true, kNil},
      {"a trailing byte", H("c0 c0"), false, ""},
      {"reserved marker", H("c1"), false, ""},
      {"reserved marker nested", H("91 91 c1"), false, ""},
      {"keys b then a", H("82 a1 62 01 a1 61 02"), true, H("82 a1 61 02 a1 62 01")},
      {"duplicate key", H("82 a1 61 01 a1 61 02"), false, ""},
      {"binary", H("c4 00"), false, ""},
      {"fixext 16", H("d8 01") + std::string(16, '\0'), false, ""},
      {"str of invalid UTF-8", H("a1 ff"), false, ""},
      {"integer key", H("81 01 01"), false, ""},
      {"non-finite float", H("ca 7f 80 00 00"), false, ""},
      {"five elements declared, four bytes left", H("95 01 02 03 04"), false, ""},
      {"str 8 running past the end", H("d9 05 61"), false, ""},
      {"64 levels around a fixint", nested_arrays(64, H("01")), true, nested_arrays(64, H("01"))},
      {"65 levels around a fixint", nested_arrays(65, H("01")), false, ""},
      {"65 levels, the innermost empty", nested_arrays(64, H("90")), true, nested_arrays(64, H("90"))},
  };
  for (const C& c : cases) {
    const Bounded b = bounded(c.input);
    EXPECT_EQ(b.ok, c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_EQ(hex(b.bytes), hex(c.written)) << c.name;
    }
  }
}

TEST(CodecBoundedJson, CountsItemsAndBytes) {
  // flat builds a marker byte and a four-byte big-endian count n, then n one-byte elements. The
  // array and its elements count as n + 1 items.
  auto flat = [](std::uint32_t n) {
    std::string s = H("dd") + std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                                          static_cast<char>(n >> 8), static_cast<char>(n)};
    return s + std::string(n, '\x01');
  };
  // 999,999 elements plus the array make 1,000,000 items, which is accepted. One more element
  // gives 1,000,001 items, which is refused.
  const std::string under = flat(999'999);
  const Bounded a = bounded(under);
  EXPECT_TRUE(a.ok) << "999,999 elements and their array cost 1,000,000 items";
  EXPECT_TRUE(a.bytes == under);
  EXPECT_FALSE(bounded(flat(1'000'000)).ok) << "1,000,001 items";

  // kMax is 64 MiB, which is 67,108,864 bytes. The header takes 5 bytes and the text payload takes
  // kMax - 5 = 67,108,859 bytes, so the whole input is exactly kMax.
  constexpr std::size_t kMax = 64u << 20;
  std::string text = H("db") + std::string{static_cast<char>((kMax - 5) >> 24), static_cast<char>((kMax - 5) >> 16),
                                           static_cast<char>((kMax - 5) >> 8), static_cast<char>(kMax - 5)};
  text.append(kMax - 5, 'j');
  ASSERT_EQ(text.size(), kMax);
  const Bounded t = bounded(text);
  EXPECT_TRUE(t.ok) << "exactly 64 MiB";
  EXPECT_TRUE(t.bytes == text);
  // The low count byte of kMax - 5 is 251, so adding 1 gives 252 with no carry. The extra 'j' then
  // keeps the declared length and the real length equal at kMax + 1.
  text[4] = static_cast<char>(text[4] + 1);  // one more payload byte
  text.push_back('j');
  EXPECT_FALSE(bounded(text).ok) << "64 MiB and one byte";
}

// ---- nesting depth

TEST(CodecJsonDepth, ReadsAndWritesUpToTheDecoderBudget) {
  // 1023 containers may be open at once; the 1024th exhausts the budget.
  const std::string arrays1023 = nested_arrays(1023, H("01"));
  // run decodes through t_json and writes the result, so a round trip checks both the 1023-level
  // read and the 1023-level write.
  const Outcome a = run(t_json, arrays1023);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_TRUE(a.bytes == arrays1023);
  EXPECT_EQ(run(t_json, nested_arrays(1024, H("01"))).show(), "error: decoder: depth limit exceeded");

  // Each map level is a one-entry map whose key is "a". The nil closes the innermost value.
  std::string maps1023, maps1024;
  for (int i = 0; i < 1023; ++i) maps1023 += H("81 a1 61");
  maps1024 = maps1023 + H("81 a1 61") + kNil;
  maps1023 += kNil;
  const Outcome m = run(t_json, maps1023);
  ASSERT_TRUE(m.ok) << m.error;
  EXPECT_TRUE(m.bytes == maps1023);
  EXPECT_EQ(run(t_json, maps1024).show(), "error: decoder: depth limit exceeded");

  // An extension takes a unit of the budget like a container.
  EXPECT_EQ(run(t_json, nested_arrays(1022, H("d4 01 00"))).show(), "error: " + refused_as("newtype struct"));
  EXPECT_EQ(run(t_json, nested_arrays(1023, H("d4 01 00"))).show(), "error: decoder: depth limit exceeded");
  // The plain form shares the same decoder budget and accepts the same 1023 levels.
  EXPECT_EQ(run(t_plain_json, nested_arrays(1023, H("01"))).show(), "ok: " + hex(arrays1023));
}

// Python threads may run with a 512 KiB stack (threading.stack_size): the deepest
// value the decoder admits must decode, read, write and free within it.
TEST(CodecJsonDepth, DeepestValuesFitA512KiBStack) {
  struct Job {
    std::string input;
    bool ok = false;
  };
  std::string maps;
  for (int i = 0; i < 1023; ++i) maps += H("81 a1 61");
  maps += kNil;
  // job is a copy for each pass, and its address goes to the thread. pthread_join finishes before
  // job.ok is read, so the result the thread wrote is visible.
  for (Job job : {Job{nested_arrays(1023, H("01"))}, Job{maps}}) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The thread gets a 512 KiB stack, and a setstacksize call that fails would fail the test.
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
    pthread_t thread;
    // The lambda captures nothing, so it can serve as the thread's start routine. It runs the
    // deepest array or map through both JSON types and stops at the first type that fails or does
    // not give back the input bytes.
    auto body = [](void* p) -> void* {
      Job& j = *static_cast<Job*>(p);
      for (const Type* t : {&t_json, &t_plain_json}) {
        const Outcome o = run(*t, j.input);
        j.ok = o.ok && o.bytes == j.input;
        if (!j.ok) break;
      }
      return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &job), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_TRUE(job.ok);
  }
}

}  // namespace
}  // namespace ov::codec
