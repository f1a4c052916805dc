// Canonical SQL-source JSON: the JSON documents inside SQL-source data (a
// descriptor's metadata, a json cell) are stored and digested in one canonical
// text, so that two spellings of one document give the same bytes.
#include "codec/json_text.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

constexpr json_text::Limits kLimits{json_text::kMaxOpen, kJsonDepthLimit, kRecordByteLimit};

bool finish(json_text::Canonical result, std::string& error) {
  switch (result) {
    case json_text::Canonical::Ok: return true;
    case json_text::Canonical::Invalid: error = kJsonInvalid; return false;
    case json_text::Canonical::TooDeep: error = kJsonTooDeep; return false;
    case json_text::Canonical::TooLong: error = kJsonTooLong; return false;
  }
  return false;
}

// The stored form of JSON record bytes: their canonical text.
bool canonical_bytes(Node& n, Ctx& c) {
  std::string text, error;
  if (!canonical_json_text(n.s, text, error)) return c.err.fail(std::move(error));
  n.s = c.keep(std::move(text));
  return true;
}

}  // namespace

bool canonical_json_text(std::string_view text, std::string& out, std::string& error) {
  return finish(json_text::canonicalize(text, out, kLimits), error);
}

// The value's text read back by the text entry is the same text (canonical text
// is a fixed point of the reader), so the value is written once.
bool canonical_json_value(const Node& value, std::string& out, std::string& error) {
  return finish(json_text::canonical_of(value, out, kLimits), error);
}

constinit const Type t_canonical_json_bytes{.k = K::RecordBytes, .check = &canonical_bytes};

}  // namespace ov::protocol::sql_source
