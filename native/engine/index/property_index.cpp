/*
 * Maintains per-key maps from a property's index text to the sorted ids of the nodes holding it,
 * stored in the graph's PropertyIndexState. property_value_lookup answers from an already indexed
 * key under a shared lock. Otherwise it takes the exclusive lock, builds the keys listed in the
 * environment on the first admission, then admits the requested key if the key maximum allows.
 * Each build scans every node map once. index_text and float_index_text produce both the stored
 * text and the text compared, so a query must use the same spelling.
 */
#include "engine/index/property_index.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "engine/core/graph.hpp"
#include "msgpack/text.hpp"
#include "engine/index/rebuild.hpp"
#include "msgpack/text.hpp"

namespace ov::engine {

namespace {

using ov::codec::Node;

constexpr std::string_view kRebuildMessage =
    "full property-value-map rebuild (cold key); warm ingest maintains it incrementally";

// ---- configuration ----

std::optional<std::string_view> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string_view(value);
}

// ---- index texts ----

std::optional<std::string> index_text(const Node& v) {
  // Only scalars have an index text. true becomes "true", 42 becomes "42" and -7 becomes "-7".
  // Floats go through float_index_text, so 1 and 1.0 index as "1" and "1.0" and never match each
  // other.
  switch (v.t) {
    case Node::Str: return std::string(v.s);
    case Node::Bool: return std::string(v.b ? "true" : "false");
    case Node::UInt: return std::to_string(v.u);
    case Node::SInt: return std::to_string(v.i);
    case Node::F64: return float_index_text(v.f);
    case Node::F32: return float_index_text(v.f);
    default: return std::nullopt;  // null, list, map
  }
}

// ---- value maps ----

void sort_unique(std::vector<std::string>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

ValueMap build_value_map(GraphRecord& graph, std::string_view key) {
  count_full_rebuild(graph, kRebuildMessage, "property", key);
  ValueMap values;
  scan_node_maps(graph, [&](std::string_view id, const Node& props) {
    const Node* v = top_level_value(props, key);
    // Nodes without the key, or holding a null, list or map there, are left out of every value
    // list.
    if (!v) return;
    std::optional<std::string> text = index_text(*v);
    if (!text) return;
    auto it = values.find(*text);
    if (it == values.end()) it = values.emplace(std::move(*text), std::vector<std::string>{}).first;
    it->second.emplace_back(id);
  });
  for (auto& [text, ids] : values) sort_unique(ids);
  return values;
}

NodeIds answer(const ValueMap& values, std::string_view value) {
  const auto it = values.find(value);
  // Returns a copy of the id list, so the caller keeps it after the shared lock is released.
  return it == values.end() ? NodeIds{} : it->second;
}

// Keeps a monotonic maximum: a failed compare_exchange reloads seen, and the loop ends once the
// stored value is at least value, so a lower version never overwrites a higher one.
void raise_to(std::atomic<std::uint64_t>& target, std::uint64_t value) {
  std::uint64_t seen = target.load(std::memory_order_relaxed);
  while (seen < value && !target.compare_exchange_weak(seen, value, std::memory_order_acq_rel)) {
  }
}

}  // namespace

std::uint64_t parse_max_indexed_properties(std::optional<std::string_view> value) {
  if (!value || !ov::mp::is_utf8(*value)) return kDefaultMaxIndexedProperties;
  std::string_view s = ov::mp::trim_unicode_white_space(*value);
  // Example: " +12 " trims to "+12", drops the sign and parses to 12. "-3" fails in from_chars and
  // "0" is rejected; both give the default.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return kDefaultMaxIndexedProperties;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n, 10);
  // from_chars takes no sign for an unsigned type, and fails on overflow.
  if (ec != std::errc() || end != s.data() + s.size() || n == 0)
    return kDefaultMaxIndexedProperties;
  return n;
}

std::vector<std::string> parse_indexed_properties(std::optional<std::string_view> value) {
  std::vector<std::string> keys;
  if (!value || !ov::mp::is_utf8(*value)) return keys;
  std::string_view rest = *value;
  // Example: "a, ,b," splits into "a", "", "b" and ""; the empty items are skipped, giving
  // {"a","b"}. A value with no comma is a single item.
  while (true) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = ov::mp::trim_unicode_white_space(rest.substr(0, comma));
    if (!item.empty()) keys.emplace_back(item);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return keys;
}

std::uint64_t max_indexed_properties() { return parse_max_indexed_properties(env(kMaxIndexedPropertiesVar)); }

std::vector<std::string> indexed_properties() { return parse_indexed_properties(env(kIndexedPropertiesVar)); }

std::string float_index_text(double value) {
  // Non-finite values and zeros are spelled directly, since they have no digit string and exponent
  // for the split below.
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-inf" : "inf");
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e(+|-)xx.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = sci.find('e');
  std::string_view mantissa = sci.substr(0, e);
  const bool negative = !mantissa.empty() && mantissa.front() == '-';
  if (negative) mantissa.remove_prefix(1);
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  std::string_view exp_text = sci.substr(e + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  // For a sci of "1.2345e+03", digits is now "12345" and the exponent is 3.
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  std::string out = negative ? "-" : "";
  const int n = static_cast<int>(digits.size());
  // Worked cases: 1234.5 has exponent 3, below n-1 = 4, so the point goes after four digits:
  // "1234.5". 100 gives digits "1" and exponent 2, padded to "100.0". 0.00012 gives exponent -4,
  // so "0." plus three zeros plus "12".
  if (exponent >= -5 && exponent < 16) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else if (exponent >= n - 1) {
      out += digits;
      out.append(static_cast<std::size_t>(exponent - (n - 1)), '0');
      out += ".0";
    } else {
      out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
      out += '.';
      out.append(digits, static_cast<std::size_t>(exponent + 1));
    }
    return out;
  }
  // Outside the plain range the mantissa keeps one leading digit, and the exponent is not
  // zero-padded: 1.5e-7 becomes "1.5e-7" and 1e20 becomes "1e+20".
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += exponent < 0 ? "e-" : "e+";
  out += std::to_string(exponent < 0 ? -exponent : exponent);
  return out;
}

std::optional<NodeIds> property_value_lookup(GraphRecord& graph, std::string_view key, std::string_view value) {
  PropertyIndexState& state = graph.property_index;
  {
    std::shared_lock lock(state.lock);
    // An empty map counts as cold, so the listed keys are built on the graph's first admission
    // even when the map was already emplaced.
    if (state.map && !state.map->empty()) {
      const auto it = state.map->find(key);
      if (it != state.map->end()) return answer(it->second, value);
    }
  }
  // Cold key: the whole admission runs under the exclusive lock.
  const std::uint64_t version = graph.materialized_version.load(std::memory_order_acquire);
  // Another thread may have admitted the key between releasing the shared lock and taking this
  // one. The find below then sees it and skips the rebuild.
  std::unique_lock lock(state.lock);
  if (!state.map) state.map.emplace();
  TextMap<ValueMap>& keys = *state.map;
  const std::uint64_t max = max_indexed_properties();
  if (keys.empty()) {
    for (const std::string& listed : indexed_properties()) {
      // Listed keys fill the maximum first, in listed order. With max 2 and "a,b,c", only a and b
      // are built, and a key listed twice is built once.
      if (keys.size() >= max || keys.find(listed) != keys.end()) continue;
      ValueMap built = build_value_map(graph, listed);
      keys.emplace(listed, std::move(built));
    }
  }
  auto it = keys.find(key);
  if (it == keys.end()) {
    // Once the maximum is reached, a key not already held yields absent, meaning this index cannot
    // answer. The version is still raised.
    if (keys.size() >= max) {
      raise_to(state.property_map_version, version);
      return std::nullopt;
    }
    ValueMap built = build_value_map(graph, key);
    it = keys.emplace(std::string(key), std::move(built)).first;
  }
  raise_to(state.property_map_version, version);
  return answer(it->second, value);
}

IndexDescriptor PropertyValueIndexPlugin::describe() const {
  return {{WatchedKeys::Tag::AllKeys, {}}, true, index_kind::kPropertyValue};
}

bool PropertyValueIndexPlugin::can_answer(const IndexQuery& query) const {
  return std::holds_alternative<PropertyEqualsQuery>(query);
}

std::optional<NodeIds> PropertyValueIndexPlugin::lookup(GraphRecord& graph, const IndexQuery& query) const {
  const auto* q = std::get_if<PropertyEqualsQuery>(&query);
  if (!q) return std::nullopt;
  return property_value_lookup(graph, q->key, q->value);
}

}  // namespace ov::engine
