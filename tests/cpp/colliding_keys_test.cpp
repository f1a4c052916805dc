// The hash tables over texts a caller chooses stay exact when the texts share
// the standard library's string hash: every distinct key is kept, every repeat
// found, and refusals come in the order of arrival.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/codec.hpp"
#include "codec_test_support.hpp"
#include "colliding_texts.hpp"

namespace {

using namespace ov::codec::testing;

// A map of the given keys in the given order, each with the value `value`.
std::string map_of(const std::vector<std::string>& keys, const std::string& value) {
  std::string out = M(keys.size());
  for (const std::string& k : keys) out += S(k) + value;
  return out;
}

TEST(CollidingKeys, StrictJsonMapsKeepDistinctKeysAndFindRepeats) {
  const std::vector<std::string> keys = ov::test::colliding_texts(8);  // 256 keys
  std::vector<std::string> reversed(keys.rbegin(), keys.rend());
  std::vector<std::string> repeated = reversed;
  repeated.insert(repeated.begin() + 200, keys[17]);  // a repeat among the colliding keys
  // The keys in ascending byte order, as every map is written.
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  const std::string bad_value = B("x");
  // The first fault in arrival order decides: a bad value before the repeat, or the repeat before a bad value.
  std::string bad_first = M(repeated.size()), repeat_first = M(repeated.size());
  for (std::size_t k = 0; k < repeated.size(); ++k) {
    bad_first += S(repeated[k]) + (k == 150 ? bad_value : U(1));
    repeat_first += S(repeated[k]) + (k == 250 ? bad_value : U(1));
  }
  check_all(ov::codec::t_json, {
      {"256 colliding keys", map_of(reversed, U(1)), ok(map_of(sorted, U(1)))},
      {"one of them twice", map_of(repeated, U(1)), err("duplicate MessagePack map key")},
      {"a bad value before the repeat", bad_first,
       err("invalid type: byte array, expected a JSON-compatible MessagePack value with unique map keys")},
      {"the repeat before a bad value", repeat_first, err("duplicate MessagePack map key")},
  });
}

}  // namespace
