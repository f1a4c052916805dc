// The request operation (`Method`) and the road of a canonical request body.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codec/codec.hpp"

namespace ov::protocol {

inline constexpr std::size_t kMethodCount = 466;
inline constexpr std::string_view kMethodBodyCodec = "ov/method-body/v1";

// Adjacently tagged by "method" (the operation's name) and "params" (its record).
extern const codec::Enum kMethod;
extern const codec::Type t_method;

// Reads a request frame and writes its operation back in canonical form. On
// failure `out` is left empty and `error` holds the message for the caller.
bool canonical_request_body(std::string_view frame, std::string& out, std::string& error);

// Writes a typed operation; an empty result means the write failed.
std::string encode_method(const codec::Node& method, std::size_t expected_size = 0);

}  // namespace ov::protocol
