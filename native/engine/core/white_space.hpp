// Trimming of text by the Unicode White_Space property.
#pragma once

#include <string_view>

namespace ov::engine {

// True for the 25 code points of the Unicode White_Space property.
bool is_unicode_white_space(char32_t c) noexcept;

// `text` without White_Space code points at either end. Bytes that are not
// well-formed UTF-8 are never white space, so trimming stops at them.
std::string_view trim_unicode_white_space(std::string_view text) noexcept;

}  // namespace ov::engine
