#include "engine/authority/json_text.hpp"

#include "codec/json_text.hpp"

namespace ov::engine::json {

// The snapshot texts use the codec's one JSON string and number writers.
void append_string(std::string& out, std::string_view text) { ov::codec::json_text::append_string(out, text); }

void append_u64(std::string& out, std::uint64_t value) { ov::codec::json_text::append_uint(out, value); }

void append_key(std::string& out, std::string_view name) {
  append_string(out, name);
  out.push_back(':');
}

}  // namespace ov::engine::json
