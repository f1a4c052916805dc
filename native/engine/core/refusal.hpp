// Engine refusals: one text made of an upper-case code, a colon and a blank,
// then the message. The code is checked against the closed set the engine knows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ov::engine {

struct Refusal {
  std::string code;                    // a known code, or INTERNAL for an unclassified refusal
  std::optional<std::string> message;  // absent when the text is a bare code
};

bool known_refusal_code(std::string_view code);

// Splits at the first ": " when the part before it is a known code; a text that
// is a bare known code has no message; anything else is INTERNAL with
// "unclassified engine refusal".
Refusal split_refusal(const std::string& text);

}  // namespace ov::engine
