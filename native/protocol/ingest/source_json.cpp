// Canonical source JSON: a JSON-compatible value read from a batch is held as a
// tree whose object members are in ascending key order (the JSON reader builds
// it so), which writes the same MessagePack as its canonical JSON text parsed
// again. The tree is bounded at reading: its depth, and the length of that text,
// counted without building it (a batch holds thousands of values; none needs
// its text except a checkpoint's position, for the digest).
#include "codec/json_text.hpp"
#include "protocol/ingest/source.hpp"

namespace ov::protocol::ingest {

using namespace ov::codec;

namespace {

// The escaped length of a text between its quotes, as json_text::append_string
// writes it: `"` and `\` and the five short escapes take two bytes, the other
// control bytes six (\u00xx), every other byte one.
std::size_t string_size(std::string_view s) {
  std::size_t n = 2 + s.size();
  for (const char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '"' || b == '\\' || b == 0x08 || b == 0x09 || b == 0x0a || b == 0x0c || b == 0x0d) n += 1;
    else if (b < 0x20) n += 5;
  }
  return n;
}

std::size_t decimal_size(std::uint64_t v) {
  std::size_t n = 1;
  while (v >= 10) { v /= 10; ++n; }
  return n;
}

// Adds the text length of `n` to `total`; stops once `total` passes `cap`.
void add_size(const Node& n, std::size_t cap, std::size_t& total, std::string& scratch) {
  if (total > cap) return;
  switch (n.t) {
    case Node::Nil: total += 4; return;
    case Node::Bool: total += n.b ? 4 : 5; return;
    case Node::UInt: total += decimal_size(n.u); return;
    case Node::SInt:  // always negative in a JSON tree
      total += 1 + decimal_size(0 - static_cast<std::uint64_t>(n.i));
      return;
    case Node::F32: case Node::F64:
      scratch.clear();
      json_text::append_float(scratch, n.f);
      total += scratch.size();
      return;
    case Node::Str: total += string_size(n.s); return;
    case Node::Arr:
      total += n.kids.empty() ? 2 : 1 + n.kids.size();  // brackets and commas
      for (const Node& k : n.kids) add_size(k, cap, total, scratch);
      return;
    case Node::Map:
      total += n.kids.empty() ? 2 : 1 + n.kids.size();  // braces, colons and commas
      for (std::size_t k = 0; k + 1 < n.kids.size(); k += 2) {
        total += string_size(n.kids[k].s);
        add_size(n.kids[k + 1], cap, total, scratch);
      }
      return;
    default: return;  // not a JSON value: never built by the JSON reader
  }
}

// The bounds of a source-JSON value: depth first (the whole value is looked at
// before any length is counted), then the length of its canonical text.
bool bounded_source_json(Node& value, Ctx& c) {
  if (!json_text::within_depth(value, kSourceJsonDepthLimit)) return c.err.fail("source JSON nesting limit exceeded");
  if (source_json_text_size(value, kSourceJsonByteLimit) > kSourceJsonByteLimit)
    return c.err.fail("source JSON exceeds the record byte limit");
  return true;
}

}  // namespace

std::size_t source_json_text_size(const Node& value, std::size_t cap) {
  std::size_t total = 0;
  std::string scratch;
  add_size(value, cap, total, scratch);
  return total;
}

void append_source_json_text(const Node& value, std::string& out) {
  std::string text;
  json_text::canonical_of(value, text);  // no limits: the value was bounded when read
  out += text;
}

constinit const Type t_source_json{.k = K::Json, .check = &bounded_source_json};
constinit const Type t_opt_source_json{K::Opt, &t_source_json};

}  // namespace ov::protocol::ingest
