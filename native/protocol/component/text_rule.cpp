// The component text rule: a text that an agent-component record subjects to it
// holds 1 to 4096 bytes, has no white space at either end (Unicode White_Space)
// and no control character (U+0000 to U+001F, U+007F to U+009F). A refusal
// names the text by its label and never quotes it, nor says which test failed.
#include "protocol/component/component.hpp"

#include "codec/node.hpp"
#include "msgpack/text.hpp"

namespace ov::protocol::component {

bool agent_component_text_ok(std::string_view text) {
  if (text.empty() || text.size() > 4096) return false;
  if (ov::mp::trim_unicode_white_space(text).size() != text.size()) return false;
  for (std::size_t at = 0; at < text.size();) {
    const ov::mp::Utf8CodePoint d = ov::mp::decode_utf8_at(text, at);
    if (d.len == 0 || d.cp <= 0x1f || (d.cp >= 0x7f && d.cp <= 0x9f)) return false;
    at += d.len;
  }
  return true;
}

bool check_agent_component_text(std::string_view label, std::string_view text, ov::mp::Err& e) {
  if (agent_component_text_ok(text)) return true;
  return e.fail("agent component " + std::string(label) + " is invalid");
}

}  // namespace ov::protocol::component
