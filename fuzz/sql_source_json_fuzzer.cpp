// JSON documents, as `_canonical_sql_source_json` takes them. The first input
// byte chooses the form (odd: JSON text, `raw_json=True`; even: one MessagePack
// value); the rest is the document.
//
// Properties, besides the sanitizers' own:
//  - a refusal is exactly one of the entry's fixed texts for that form;
//  - canonical text is a fixpoint: read again as JSON text it gives itself;
//  - one call's heap growth stays within kHeapPerInputByte (256) times the input
//    plus kHeapAllowance (1 MiB).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace sql = ov::protocol::sql_source;

namespace {

bool text_refusal(std::string_view e) {
  return e == sql::kJsonInvalid || e == sql::kJsonTooDeep || e == sql::kJsonTooLong || e == sql::kRecordTooLarge;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool raw_json = (data[0] & 1) != 0;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string out, error;
  bool ok = false;
  {
    ov::fuzz::AllocWatch watch;
    ok = sql::canonical_json(input, raw_json, out, error);
    watch.check(size, ov::fuzz::kHeapPerInputByte, ov::fuzz::kHeapAllowance, "SQL-source JSON: heap growth");
  }
  if (!ok) {
    // The MessagePack form refuses unreadable input with its own text, then
    // shares the text form's refusals for what it read.
    if (!text_refusal(error) && (raw_json || error != sql::kInvalidJsonInput))
      ov::fuzz::fail("refusal is not the entry's own text", error);
    return 0;
  }
  if (!ov::fuzz::valid_utf8(out)) ov::fuzz::fail("canonical JSON is not UTF-8", out);
  std::string again;
  if (!sql::canonical_json(out, true, again, error)) ov::fuzz::fail("canonical JSON refused as text", error);
  if (again != out) ov::fuzz::fail("canonical JSON is not a fixpoint", out + " -> " + again);
  return 0;
}
