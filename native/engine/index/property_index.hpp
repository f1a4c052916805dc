// The property-value index: which nodes of a graph have a given value under a
// given top-level property key. One value map per indexed key, each built in
// full from the stored blobs when a lookup first needs the key. How many keys
// may be indexed, and which to index first, come from the environment:
//   ORVANE_MAX_INDEXED_PROPERTIES  the most keys held (default 32)
//   ORVANE_INDEXED_PROPERTIES      comma-separated keys to index first
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/sharded_map.hpp"
#include "engine/index/registry.hpp"

namespace ov::engine {

// Index text to node ids, each list in ascending byte order without repeats.
using ValueMap = TextMap<std::vector<std::string>>;

// The property-value members of a GraphRecord.
struct PropertyIndexState {
  mutable std::shared_mutex lock;
  std::optional<TextMap<ValueMap>> map;  // guarded by lock; a key present in it is indexed
  // The highest materialized_version seen by a cold lookup; read nowhere in the engine.
  std::atomic<std::uint64_t> property_map_version{0};
};

inline constexpr std::uint64_t kDefaultMaxIndexedProperties = 32;
inline constexpr const char* kMaxIndexedPropertiesVar = "ORVANE_MAX_INDEXED_PROPERTIES";
inline constexpr const char* kIndexedPropertiesVar = "ORVANE_INDEXED_PROPERTIES";

// The key maximum from the variable's value (absent: unset). Whitespace
// around it is dropped; then a decimal u64 with at most one leading '+'.
// Anything else, including 0, overflow and invalid UTF-8, gives 32.
std::uint64_t parse_max_indexed_properties(std::optional<std::string_view> value);
// The listed keys from the variable's value (absent: unset): split at ',',
// whitespace dropped around each item, empty items skipped, order kept.
// Invalid UTF-8 gives no keys.
std::vector<std::string> parse_indexed_properties(std::optional<std::string_view> value);
// The same, read from the environment now.
std::uint64_t max_indexed_properties();
std::vector<std::string> indexed_properties();

// The index text of a float: the shortest digits that read back to the same
// double, in plain notation for magnitudes in [1e-5, 1e16) (at least one digit
// after the point), otherwise as d[.ddd]e±x. Zero is "0.0", negative zero "-0.0".
std::string float_index_text(double value);

// The ids of the nodes whose index text under the top-level `key` equals
// `value`, in ascending byte order (empty when none). Absent when `key` is not
// indexed and cannot be admitted because the maximum is reached. A cold key is
// admitted under the exclusive lock: on the graph's first admission the listed
// keys are built first, then `key` itself; each build counts as one rebuild.
std::optional<NodeIds> property_value_lookup(GraphRecord& graph, std::string_view key, std::string_view value);

// The built-in plugin over property_value_lookup: answers PropertyEquals queries.
class PropertyValueIndexPlugin final : public IndexPlugin {
 public:
  std::uint8_t kind() const override { return index_kind::kPropertyValue; }
  IndexDescriptor describe() const override;
  bool can_answer(const IndexQuery& query) const override;
  std::optional<NodeIds> lookup(GraphRecord& graph, const IndexQuery& query) const override;
};

}  // namespace ov::engine
