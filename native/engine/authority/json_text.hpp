// A minimal compact JSON writer for the snapshot texts: no white space,
// members written in the caller's order, strings escaped byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov::engine::json {

// Appends `text` as a JSON string: `"` and `\` get a backslash; 0x08, 0x09,
// 0x0A, 0x0C, 0x0D become \b \t \n \f \r; every other byte below 0x20 becomes
// \u00XX (lowercase hex); all other bytes, 0x7F and UTF-8 sequences included,
// are copied unchanged.
void append_string(std::string& out, std::string_view text);

// Plain decimal.
void append_u64(std::string& out, std::uint64_t value);

// A member name followed by the colon: "name":
void append_key(std::string& out, std::string_view name);

}  // namespace ov::engine::json
