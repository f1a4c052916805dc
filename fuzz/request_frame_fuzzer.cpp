// Request frames, as `_canonical_request_body` takes them.
//
// Properties, besides the sanitizers' own:
//  - a refusal is "request frame does not decode as a typed Request: " plus a
//    decoder text (see check_refusal), and the same input refuses the same way
//    on a second call;
//  - the refusal never shows the `auth_token` (a text of 6 bytes or more that
//    occurs nowhere else in the frame, and that leaves the refusal when it is
//    replaced by other letters);
//  - an accepted frame gives a body that is a fixpoint: wrapped in a fresh
//    envelope and read again, it gives the same bytes;
//  - one call's heap growth stays within kHeapPerInputByte (256) times the input
//    plus kHeapAllowance (1 MiB).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "msgpack/reader.hpp"
#include "msgpack/value.hpp"
#include "protocol/method.hpp"

namespace {

constexpr std::string_view kPrefix = "request frame does not decode as a typed Request: ";

// Every decoder text is built from a few quoted fragments of the input (an
// input byte grows to at most 10 bytes, the \u{...} escape) and at most one
// list of expected names (the longest: every operation, about 10 KiB).
std::size_t max_text(std::size_t input) { return 16 * input + 65536; }

// The frame that carries an already canonical body: the body's map entries
// after the four envelope fields.
bool frame_of_body(std::string_view body, std::string& frame) {
  if (body.empty()) return false;
  const auto m = static_cast<std::uint8_t>(body[0]);
  if (m < 0x81 || m > 0x82) return false;  // {"method": ...} or {"method": ..., "params": ...}
  frame.clear();
  frame.push_back(static_cast<char>(0x80 + 4 + (m - 0x80)));
  frame += "\xa2id\x01\xa5graph\xa1g\xaa" "auth_token\xa1t\xa8" "agent_id\xc0";
  frame.append(body.substr(1));
  return true;
}

// The `auth_token` text of a frame that is one readable map, when it is long
// enough to be recognised and occurs only once in the frame.
std::string_view secret_of(std::string_view frame) {
  ov::mp::Reader r(frame);
  ov::mp::Value v;
  ov::mp::Err e;
  if (!ov::mp::decode_value(r, v, e) || v.kind != ov::mp::Value::Map) return {};
  for (std::size_t k = 0; k + 1 < v.items.size(); k += 2) {
    const ov::mp::Value& key = v.items[k];
    const ov::mp::Value& value = v.items[k + 1];
    if (!key.is_text() || key.s != "auth_token" || !value.is_text() || value.s.size() < 6) continue;
    const std::string_view token = value.s;
    if (frame.find(token) == frame.rfind(token)) return token;
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
  std::string out, error;
  bool ok = false;
  {
    ov::fuzz::AllocWatch watch;
    ok = ov::protocol::canonical_request_body(frame, out, error);
    watch.check(size, ov::fuzz::kHeapPerInputByte, ov::fuzz::kHeapAllowance, "request frame: heap growth");
  }
  if (!ok) {
    if (!out.empty()) ov::fuzz::fail("refusal with a body");
    ov::fuzz::check_refusal(error, kPrefix, max_text(size));
    // A token text in the refusal counts as shown when it is the token's own
    // bytes: with the token replaced by other letters of the same length the
    // text no longer holds it (a token may equal a name the message prints).
    const std::string_view secret = secret_of(frame);
    if (!secret.empty() && error.find(secret) != std::string::npos) {
      std::string other(frame);
      const std::size_t at = frame.find(secret);
      other.replace(at, secret.size(), std::string(secret.size(), secret[0] == 'Q' ? 'Z' : 'Q'));
      std::string out3, error3;
      ov::protocol::canonical_request_body(other, out3, error3);
      if (error3.find(secret) == std::string::npos) ov::fuzz::fail("refusal shows the auth token", error);
    }
    std::string out2, error2;
    if (ov::protocol::canonical_request_body(frame, out2, error2) || error2 != error)
      ov::fuzz::fail("second reading refuses differently", error2);
    return 0;
  }
  std::string again;
  if (!frame_of_body(out, again)) ov::fuzz::fail("body is not a map of method and params");
  std::string out2, error2;
  if (!ov::protocol::canonical_request_body(again, out2, error2)) ov::fuzz::fail("canonical body refused", error2);
  if (out2 != out) ov::fuzz::fail("canonical body is not a fixpoint");
  return 0;
}
