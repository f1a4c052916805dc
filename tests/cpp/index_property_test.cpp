// The property-value index: index texts, the environment-driven key selection
// and bound, and cold-key admission.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "engine/core/events.hpp"
#include "engine/core/graph.hpp"
#include "msgpack/writer.hpp"

namespace {

using namespace ov::engine;
using ov::mp::Writer;

using Put = std::function<void(Writer&)>;

// Writes a one-entry map of key then value, the blob shape most nodes in these tests use.
std::string one_key(std::string_view key, const Put& value) {
  Writer w;
  w.map_header(1);
  w.str(key);
  value(w);
  return w.out;
}

// Sets (or unsets) one environment variable for the scope and restores it.
class ScopedEnv {
 public:
  // The current value, if any, is saved before being overwritten. A nullopt value unsets the
  // variable.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  // Puts back the saved value, or unsets the variable if it was unset. Locals are destroyed in
  // reverse order, so nested scopes on one name unwind in the right order.
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Holds the caller's pointer, not a copy. Every use here passes a string literal.
  const char* name_;
  std::optional<std::string> old_;
};

// Unsets both variables, so the graph sees the default maximum of 32 (see MaximumParsing) and no
// listed keys.
struct DefaultConfig {
  ScopedEnv max{"ORVANE_MAX_INDEXED_PROPERTIES", std::nullopt};
  ScopedEnv list{"ORVANE_INDEXED_PROPERTIES", std::nullopt};
};

// Every node id the value map of `key` holds, whatever the text.
std::set<std::string> indexed_ids(const GraphRecord& graph, const std::string& key) {
  std::set<std::string> out;
  std::shared_lock lock(graph.property_index.lock);
  // at(key) requires that key to have been admitted and map to be set. The ids are unioned across
  // all texts of the key.
  for (const auto& [text, ids] : graph.property_index.map->at(key)) out.insert(ids.begin(), ids.end());
  return out;
}

// The keys the graph's property map holds.
std::set<std::string> indexed_keys(const GraphRecord& graph) {
  std::set<std::string> out;
  std::shared_lock lock(graph.property_index.lock);
  // map is checked first because it may be unset before any lookup.
  if (graph.property_index.map)
    for (const auto& [key, values] : *graph.property_index.map) out.insert(key);
  return out;
}

// ---- index texts ----

TEST(IndexProperty, FloatTexts) {
  struct Row {
    double value;
    const char* text;
  };
  // Values of magnitude from 1e-5 up to below 1e16 use fixed notation with at least one fractional
  // digit, as in "100.0". Others use an exponent with an explicit sign and no padding, as in
  // "1e+16" and "1e-7". Digits are the shortest that round-trip, so the widened float 0.1f shows
  // its full value, and -0.0 keeps its sign.
  const Row rows[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-1.0, "-1.0"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.3, "0.3"},
      {123456.789, "123456.789"},
      {100.0, "100.0"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {-1e16, "-1e+16"},
      {1.5e16, "1.5e+16"},
      {12345678901234567890.0, "1.2345678901234567e+19"},
      {1e-5, "0.00001"},
      {1.23e-5, "0.0000123"},
      {0.0000015, "1.5e-6"},
      {9.99e-6, "9.99e-6"},
      {1e-7, "1e-7"},
      {-1e-7, "-1e-7"},
      {1.5e300, "1.5e+300"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
  };
  for (const Row& r : rows) EXPECT_EQ(float_index_text(r.value), r.text) << r.text;
}

// Texts stay as they are, bools become "true" or "false", and integers are decimal across the full
// signed and unsigned 64-bit range. Floats go through float_index_text, with f32 widened first.
// nil, lists and maps are not entered.
TEST(IndexProperty, IndexTextOfEachValueKind) {
  struct Row {
    const char* id;
    Put value;
    std::optional<std::string> text;  // absent: the node is not entered
  };
  const Row rows[] = {
      {"text", [](Writer& w) { w.str("hello"); }, "hello"},
      {"empty-text", [](Writer& w) { w.str(""); }, ""},
      {"true", [](Writer& w) { w.boolean(true); }, "true"},
      {"false", [](Writer& w) { w.boolean(false); }, "false"},
      {"zero", [](Writer& w) { w.uint(0); }, "0"},
      {"u64-max", [](Writer& w) { w.uint(std::numeric_limits<std::uint64_t>::max()); }, "18446744073709551615"},
      {"negative", [](Writer& w) { w.sint(-7); }, "-7"},
      {"i64-min", [](Writer& w) { w.sint(std::numeric_limits<std::int64_t>::min()); }, "-9223372036854775808"},
      {"float", [](Writer& w) { w.f64(2.5); }, "2.5"},
      {"float-integral", [](Writer& w) { w.f64(3.0); }, "3.0"},
      {"float-big", [](Writer& w) { w.f64(1e16); }, "1e+16"},
      {"float32", [](Writer& w) { w.f32(0.1f); }, "0.10000000149011612"},
      {"null", [](Writer& w) { w.nil(); }, std::nullopt},
      {"list", [](Writer& w) { w.array_header(1); w.str("hello"); }, std::nullopt},
      {"map", [](Writer& w) { w.map_header(1); w.str("k"); w.str("hello"); }, std::nullopt},
  };
  // The config is set before the graph, so the first cold lookup sees the defaults.
  DefaultConfig config;
  GraphRecord graph;
  for (const Row& r : rows) graph.add_node(r.id, one_key("k", r.value));
  // These nodes have no "k" key or no map at all, so they must not show up under "k".
  graph.add_node("other-key", one_key("j", [](Writer& w) { w.str("hello"); }));
  graph.add_node("not-a-map", "\x91\xa5hello");

  for (const Row& r : rows) {
    if (!r.text) continue;
    const auto found = property_value_lookup(graph, "k", *r.text);
    ASSERT_TRUE(found.has_value()) << r.id;
    // Membership is checked here, and the set comparison below then proves that no row without a
    // text is filed under any text.
    EXPECT_TRUE(std::find(found->begin(), found->end(), r.id) != found->end()) << r.id;
  }
  std::set<std::string> entered;
  for (const Row& r : rows)
    if (r.text) entered.insert(r.id);
  EXPECT_EQ(indexed_ids(graph, "k"), entered);
}

// A string "1" and the uint 1 share the text "1", and true shares "true" with the string. A float
// 1.0 becomes "1.0", so it never matches the integer. Lists, maps and nil under "v" match nothing.
// All rows share one rebuild, since only the key "v" is built.
TEST(IndexProperty, KindsShareTextsButIntegerAndFloatDiffer) {
  struct Row {
    const char* value;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"1", {"int-1", "text-1"}},
      {"1.0", {"float-1"}},
      {"true", {"bool-true", "text-true"}},
      {"false", {}},
      {"2", {}},
  };
  DefaultConfig config;
  GraphRecord graph;
  graph.add_node("text-1", one_key("v", [](Writer& w) { w.str("1"); }));
  graph.add_node("int-1", one_key("v", [](Writer& w) { w.uint(1); }));
  graph.add_node("float-1", one_key("v", [](Writer& w) { w.f64(1.0); }));
  graph.add_node("text-true", one_key("v", [](Writer& w) { w.str("true"); }));
  graph.add_node("bool-true", one_key("v", [](Writer& w) { w.boolean(true); }));
  graph.add_node("list", one_key("v", [](Writer& w) { w.array_header(1); w.uint(1); }));
  graph.add_node("map", one_key("v", [](Writer& w) { w.map_header(1); w.str("v"); w.uint(1); }));
  graph.add_node("null", one_key("v", [](Writer& w) { w.nil(); }));
  for (const Row& r : rows) EXPECT_EQ(property_value_lookup(graph, "v", r.value), r.expected) << r.value;
  EXPECT_EQ(graph.total_rebuilds.load(), 1u);
}

// ---- configuration ----

TEST(IndexProperty, MaximumParsing) {
  // Unset means 32. Surrounding whitespace is trimmed, including Unicode spaces, one leading '+'
  // and leading zeros are allowed, and the value must be at least 1 and fit in 64 bits. Anything
  // else falls back to 32, with no error: zero, any '-', inner spaces, fractions, hex, overflow or
  // invalid UTF-8.
  struct Row {
    std::optional<std::string> value;
    std::uint64_t max;
  };
  const Row rows[] = {
      {std::nullopt, 32},
      {"7", 7},
      {" 7 ", 7},
      {"\t7\n", 7},
      {"\xc2\xa0" "7\xe3\x80\x80", 7},  // no-break space and ideographic space
      {"+7", 7},
      {" +7 ", 7},
      {"007", 7},
      {"1", 1},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"0", 32},
      {"+0", 32},
      {"-7", 32},
      {"-0", 32},
      {"7a", 32},
      {"a7", 32},
      {"7 7", 32},
      {"7.0", 32},
      {"", 32},
      {"   ", 32},
      {"+", 32},
      {"-", 32},
      {"++7", 32},
      {"+-7", 32},
      {"18446744073709551616", 32},
      {"99999999999999999999999", 32},
      {"7\xff", 32},  // not valid UTF-8
      {"0x10", 32},
  };
  // The parser is checked directly, then through the environment. The ScopedEnv lives for one
  // iteration, so each row restores the variable.
  for (const Row& r : rows) {
    const std::optional<std::string_view> v = r.value ? std::optional<std::string_view>(*r.value) : std::nullopt;
    EXPECT_EQ(parse_max_indexed_properties(v), r.max) << r.value.value_or("<unset>");
    ScopedEnv env("ORVANE_MAX_INDEXED_PROPERTIES", r.value);
    EXPECT_EQ(max_indexed_properties(), r.max) << r.value.value_or("<unset>");
  }
}

TEST(IndexProperty, ListParsing) {
  using Keys = std::vector<std::string>;
  struct Row {
    std::optional<std::string> value;
    Keys keys;
  };
  // The text is split on commas, each piece is trimmed of Unicode space too, and empty pieces are
  // dropped. Order and repeats are kept, and inner spaces such as "x y" stay. Invalid UTF-8
  // anywhere discards the whole list.
  const Row rows[] = {
      {std::nullopt, {}},
      {"", {}},
      {",,,", {}},
      {" , ", {}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {"a, ,b,a ,,", {"a", "b", "a"}},
      {" x y , z", {"x y", "z"}},
      {"\xe3\x80\x80q\xc2\xa0,r", {"q", "r"}},
      {"b,a", {"b", "a"}},
      {"a,\xff", {}},  // not valid UTF-8
  };
  for (const Row& r : rows) {
    const std::optional<std::string_view> v = r.value ? std::optional<std::string_view>(*r.value) : std::nullopt;
    EXPECT_EQ(parse_indexed_properties(v), r.keys) << r.value.value_or("<unset>");
    ScopedEnv env("ORVANE_INDEXED_PROPERTIES", r.value);
    EXPECT_EQ(indexed_properties(), r.keys) << r.value.value_or("<unset>");
  }
}

// Builds the keys "k0", "k1" and so on.
std::string key_of(std::uint64_t k) {
  std::string key = "k";
  key += std::to_string(k);
  return key;
}

// How many distinct keys a fresh graph admits before answering absent.
std::uint64_t admitted_keys(std::uint64_t tries) {
  GraphRecord graph;
  graph.add_node("n", one_key("k0", [](Writer& w) { w.str("v"); }));
  std::uint64_t admitted = 0;
  for (std::uint64_t k = 0; k < tries; ++k)
    if (property_value_lookup(graph, key_of(k), "v")) ++admitted;
  return admitted;
}

TEST(IndexProperty, MaximumFromTheEnvironmentBoundsAdmission) {
  struct Row {
    std::optional<std::string> value;
    std::uint64_t admitted;
  };
  // "40" gives 40, which shows a maximum above the default works. Every invalid value admits the
  // default 32.
  const Row rows[] = {
      {std::nullopt, 32}, {" 7 ", 7},   {"+7", 7},  {"0", 32},  {"-7", 32},
      {"7a", 32},         {"", 32},     {"18446744073709551616", 32},
      {"1", 1},           {"40", 40},
  };
  // The list is cleared so that no listed key takes an admission slot.
  ScopedEnv list("ORVANE_INDEXED_PROPERTIES", std::nullopt);
  for (const Row& r : rows) {
    ScopedEnv max("ORVANE_MAX_INDEXED_PROPERTIES", r.value);
    EXPECT_EQ(admitted_keys(45), r.admitted) << r.value.value_or("<unset>");
  }
}

// With the default 32, keys k0 to k31 are each admitted with their own rebuild. k32 is refused
// without a rebuild, and admitted keys keep answering; k3 finds "3" from the stored uint.
TEST(IndexProperty, ThirtyThirdDistinctKeyIsAbsentWhileTheFirstThirtyTwoKeepWorking) {
  DefaultConfig config;
  GraphRecord graph;
  graph.add_node("n", one_key("k3", [](Writer& w) { w.uint(3); }));
  for (int k = 0; k < 32; ++k) ASSERT_TRUE(property_value_lookup(graph, key_of(k), "x")) << k;
  EXPECT_EQ(graph.total_rebuilds.load(), 32u);
  EXPECT_EQ(property_value_lookup(graph, "k32", "x"), std::nullopt);
  EXPECT_EQ(property_value_lookup(graph, "k3", "3"), NodeIds{"n"});
  EXPECT_EQ(property_value_lookup(graph, "k31", "x"), NodeIds{});
  EXPECT_EQ(property_value_lookup(graph, "k32", "x"), std::nullopt);
  // Refusals and warm lookups cost no rebuild.
  EXPECT_EQ(graph.total_rebuilds.load(), 32u);
  // Raising the maximum takes effect at the next cold lookup.
  ScopedEnv more("ORVANE_MAX_INDEXED_PROPERTIES", "33");
  // The new maximum of 33 lets k32 in on its next cold lookup, which costs one rebuild.
  EXPECT_EQ(property_value_lookup(graph, "k32", "x"), NodeIds{});
  EXPECT_EQ(graph.total_rebuilds.load(), 33u);
  // Lowering it removes nothing.
  ScopedEnv fewer("ORVANE_MAX_INDEXED_PROPERTIES", "2");
  EXPECT_EQ(property_value_lookup(graph, "k3", "3"), NodeIds{"n"});
  // A maximum of 2 refuses new keys but evicts none of the 33 already held.
  EXPECT_EQ(property_value_lookup(graph, "k40", "x"), std::nullopt);
  EXPECT_EQ(indexed_keys(graph).size(), 33u);
}

// Collects the key field of the rebuild events of one test.
class RebuildKeys {
 public:
  // The filter keeps events at or below Level::Debug with the index-rebuild target. The callback
  // records each "key" field, and mutex_ guards keys_ between the callback and keys().
  RebuildKeys() {
    set_event_sink({[](Level level, std::string_view target) {
                      return level <= Level::Debug && target == "orvane::index_rebuild";
                    },
                    [this](const Event& e) {
                      std::lock_guard lock(mutex_);
                      for (const auto& [name, value] : e.fields)
                        if (name == "key") keys_.push_back(value);
                    }});
  }
  // Replaces the sink with an empty one when the object ends.
  ~RebuildKeys() { set_event_sink({}); }
  std::vector<std::string> keys() const {
    std::lock_guard lock(mutex_);
    return keys_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> keys_;
};

// The list parses to a, b, a. A cold lookup first builds the listed keys in order, each once, up
// to the maximum, and then the requested key if a slot remains. With maximum 1 only a is built, so
// c and b are refused. By default a and b are built and then c. Each build is one rebuild and one
// event.
TEST(IndexProperty, ListedKeysAreIndexedFirst) {
  using Keys = std::vector<std::string>;
  struct Row {
    const char* name;
    std::optional<std::string> max;
    const char* first_key;
    Keys built;  // in order, as the rebuild events name them
    std::set<std::string> indexed;
    bool first_answered;
  };
  const std::string listed = "a, ,b,a ,,";
  const Row rows[] = {
      {"maximum one, key c", "1", "c", {"a"}, {"a"}, false},
      {"maximum one, key a", "1", "a", {"a"}, {"a"}, true},
      {"maximum one, key b", "1", "b", {"a"}, {"a"}, false},
      {"default maximum, key c", std::nullopt, "c", {"a", "b", "c"}, {"a", "b", "c"}, true},
      {"default maximum, key a", std::nullopt, "a", {"a", "b"}, {"a", "b"}, true},
      {"maximum two, key c", "2", "c", {"a", "b"}, {"a", "b"}, false},
  };
  ScopedEnv list("ORVANE_INDEXED_PROPERTIES", listed);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ScopedEnv max("ORVANE_MAX_INDEXED_PROPERTIES", r.max);
    GraphRecord graph;
    graph.add_node("n", "\x83\xa1" "a\x01\xa1" "b\x02\xa1" "c\x03");  // {a: 1, b: 2, c: 3}
    // The sink is installed after the graph is set up, fresh for each row, so only this row's
    // builds are recorded.
    RebuildKeys events;
    EXPECT_EQ(property_value_lookup(graph, r.first_key, "x").has_value(), r.first_answered);
    EXPECT_EQ(events.keys(), r.built);
    EXPECT_EQ(graph.total_rebuilds.load(), r.built.size());
    EXPECT_EQ(indexed_keys(graph), r.indexed);
  }
}

// The first cold lookup, for c, admits listed a, and that fills the single slot. From then on a
// answers, and every other key is refused with no further rebuild.
TEST(IndexProperty, WithMaximumOneOnlyTheFirstListedKeyIsEverAnswered) {
  ScopedEnv list("ORVANE_INDEXED_PROPERTIES", "a, ,b,a ,,");
  ScopedEnv max("ORVANE_MAX_INDEXED_PROPERTIES", "1");
  GraphRecord graph;
  graph.add_node("n", "\x82\xa1" "a\x01\xa1" "b\x02");
  EXPECT_EQ(property_value_lookup(graph, "c", "3"), std::nullopt);
  EXPECT_EQ(property_value_lookup(graph, "a", "1"), NodeIds{"n"});
  EXPECT_EQ(property_value_lookup(graph, "b", "2"), std::nullopt);
  EXPECT_EQ(graph.total_rebuilds.load(), 1u);
}

// The list is read only while the map holds no keys. "first" is admitted with an empty list, so
// setting p,q later adds neither p nor q when "second" is admitted.
TEST(IndexProperty, ListIsReadOnlyWhileNoKeyIsHeld) {
  ScopedEnv max("ORVANE_MAX_INDEXED_PROPERTIES", std::nullopt);
  ScopedEnv list("ORVANE_INDEXED_PROPERTIES", std::nullopt);
  GraphRecord graph;
  EXPECT_EQ(property_value_lookup(graph, "first", "x"), NodeIds{});
  ScopedEnv later("ORVANE_INDEXED_PROPERTIES", "p,q");
  EXPECT_EQ(property_value_lookup(graph, "second", "x"), NodeIds{});
  EXPECT_EQ(indexed_keys(graph), (std::set<std::string>{"first", "second"}));
  EXPECT_EQ(graph.total_rebuilds.load(), 2u);
}

// Each new key costs one rebuild that covers all values of that key. A missing value, or a key
// that no node has, gives an empty list rather than nullopt. The answers are sorted, so "a"
// precedes "c" although "c" was added first.
TEST(IndexProperty, LookupsRebuildOnlyForColdKeys) {
  struct Step {
    const char* key;
    const char* value;
    std::optional<NodeIds> expected;
    std::uint64_t rebuilds_after;
  };
  const Step steps[] = {
      {"color", "red", NodeIds{"a", "c"}, 1},
      {"color", "red", NodeIds{"a", "c"}, 1},
      {"color", "blue", NodeIds{"b"}, 1},
      {"color", "green", NodeIds{}, 1},  // no node has it: empty, not absent
      {"size", "1", NodeIds{"a"}, 2},
      {"size", "2", NodeIds{}, 2},
      {"missing", "x", NodeIds{}, 3},
      {"missing", "x", NodeIds{}, 3},
  };
  DefaultConfig config;
  GraphRecord graph;
  graph.add_node("c", "\x81\xa5" "color\xa3red");
  graph.add_node("a", "\x82\xa5" "color\xa3red\xa4size\x01");
  graph.add_node("b", "\x81\xa5" "color\xa4" "blue");
  for (const Step& s : steps) {
    EXPECT_EQ(property_value_lookup(graph, s.key, s.value), s.expected) << s.key << "=" << s.value;
    EXPECT_EQ(graph.total_rebuilds.load(), s.rebuilds_after) << s.key << "=" << s.value;
  }
}

// The value map of a key is a snapshot taken when it is built. "b" and a's new value are not seen,
// and the second rebuild comes from the new key "colour".
TEST(IndexProperty, WritesAfterTheBuildDoNotReachTheValueMap) {
  DefaultConfig config;
  GraphRecord graph;
  graph.add_node("a", "\x81\xa5" "color\xa3red");
  EXPECT_EQ(property_value_lookup(graph, "color", "red"), NodeIds{"a"});
  graph.add_node("b", "\x81\xa5" "color\xa3red");
  graph.add_node("a", "\x81\xa5" "color\xa4" "blue");
  EXPECT_EQ(property_value_lookup(graph, "color", "red"), NodeIds{"a"});
  EXPECT_EQ(property_value_lookup(graph, "color", "blue"), NodeIds{});
  EXPECT_EQ(graph.total_rebuilds.load(), 1u);
  // A key admitted later sees the current blobs.
  EXPECT_EQ(property_value_lookup(graph, "colour", "x"), NodeIds{});
  EXPECT_EQ(graph.total_rebuilds.load(), 2u);
}

// Each cold lookup raises property_map_version to the materialized version, even when it refuses
// the key. The value is never lowered, and warm lookups leave it alone. k2 is a third key under
// maximum 2, so it is refused, yet it still raises the value to 9.
TEST(IndexProperty, PropertyMapVersionIsTheHighestSeenByAColdLookup) {
  struct Step {
    std::uint64_t materialized;
    const char* key;
    std::uint64_t version_after;
  };
  const Step steps[] = {
      {5, "a", 5},
      {3, "b", 5},   // never lowered
      {9, "a", 5},   // warm: not raised
      {9, "k2", 9},  // cold, refused (maximum 2): still raised
  };
  ScopedEnv list("ORVANE_INDEXED_PROPERTIES", std::nullopt);
  ScopedEnv max("ORVANE_MAX_INDEXED_PROPERTIES", "2");
  GraphRecord graph;
  for (const Step& s : steps) {
    graph.materialized_version.store(s.materialized);
    property_value_lookup(graph, s.key, "x");
    EXPECT_EQ(graph.property_index.property_map_version.load(), s.version_after) << s.key;
  }
}

TEST(IndexProperty, ConcurrentColdLookupsOfOneKeyBuildItOnce) {
  DefaultConfig config;
  GraphRecord graph;
  // Nodes with odd k and nodes with even k hold different values of p. The expected answer is the
  // 25 odd ids, sorted.
  for (int k = 0; k < 50; ++k) graph.add_node(key_of(k), k % 2 ? "\x81\xa1p\x01" : "\x81\xa1p\x02");
  NodeIds odd;
  for (int k = 1; k < 50; k += 2) odd.push_back(key_of(k));
  std::sort(odd.begin(), odd.end());
  constexpr int kThreads = 8;
  std::vector<std::optional<NodeIds>> answers(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { answers[t] = property_value_lookup(graph, "p", "1"); });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(answers[t], odd) << t;
  // Racing cold lookups of one property key yield exactly one rebuild, unlike the label map race.
  EXPECT_EQ(graph.total_rebuilds.load(), 1u);
}

TEST(IndexProperty, PluginAnswersPropertyEqualsQueries) {
  ScopedEnv list("ORVANE_INDEXED_PROPERTIES", std::nullopt);
  ScopedEnv max("ORVANE_MAX_INDEXED_PROPERTIES", "1");
  GraphRecord graph;
  graph.add_node("b", "\x81\xa1k\x01");
  graph.add_node("a", "\x81\xa1k\x01");
  // builtins()[1] answers PropertyEqualsQuery through the same admission. With maximum 1, k takes
  // the slot, so j gives nullopt, and so does a query kind it does not handle.
  IndexPlugin& plugin = *graph.indexes.builtins()[1];
  struct Row {
    IndexQuery query;
    std::optional<NodeIds> expected;
  };
  const Row rows[] = {
      {PropertyEqualsQuery{"k", "1"}, NodeIds{"a", "b"}},
      {PropertyEqualsQuery{"k", "2"}, NodeIds{}},
      {PropertyEqualsQuery{"j", "1"}, std::nullopt},  // cannot be admitted
      {LabelQuery{"k"}, std::nullopt},
  };
  for (const Row& r : rows) EXPECT_EQ(plugin.lookup(graph, r.query), r.expected);
}

}  // namespace
