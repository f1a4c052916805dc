// Pure checks behind the canonical scalar readers: decimal i128 text and
// ASCII identifiers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ov::mp {

// Decimal spelling of `v`: "-" for negative values only, no leading zeros.
std::string format_i128(__int128 v);

// Returns the value when `text` is exactly the spelling format_i128 produces for
// it; nullopt for anything else ("+5", "05", "-0", "", " 5", out of range, ...).
std::optional<__int128> check_canonical_integer(std::string_view text) noexcept;

// nullopt when `text` holds 1..=limit bytes, all from the canonical identifier
// alphabet (A-Z a-z 0-9 # - . / : @ _); otherwise the message
// "{label} must contain 1..={limit} bytes" (checked first) or
// "{label} must use the canonical ASCII identifier alphabet".
std::optional<std::string> check_canonical_identifier(std::string_view text, std::size_t limit,
                                                      std::string_view label);

}  // namespace ov::mp
