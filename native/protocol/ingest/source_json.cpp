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

// The bounds of a source-JSON value: depth first (the whole value is looked at
// before any length is counted), then the length of its canonical text.
bool bounded_source_json(Node& value, Ctx& c) {
  if (!json_text::within_depth(value, kSourceJsonDepthLimit)) return c.err.fail("source JSON nesting limit exceeded");
  if (json_text::canonical_size(value, kSourceJsonByteLimit) > kSourceJsonByteLimit)
    return c.err.fail("source JSON exceeds the record byte limit");
  return true;
}

}  // namespace

void append_source_json_text(const Node& value, std::string& out) {
  std::string text;
  json_text::canonical_of(value, text);  // no limits: the value was bounded when read
  out += text;
}

constinit const Type t_source_json{.k = K::Json, .check = &bounded_source_json};
constinit const Type t_opt_source_json{K::Opt, &t_source_json};

}  // namespace ov::protocol::ingest
