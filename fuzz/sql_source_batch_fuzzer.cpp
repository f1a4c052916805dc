// SQL-source batches, as `_prepare_sql_source_batch` takes them.
//
// Properties, besides the sanitizers' own:
//  - a refusal is exactly one of the entry's fixed texts (every decode and
//    validation failure reads kInvalidInput; kBatchTooLarge for an oversized
//    canonical batch);
//  - an accepted batch is a fixpoint: its canonical bytes prepared again give
//    the same bytes, digests and request body;
//  - the request body is a canonical request: wrapped in an envelope and read
//    by the request reader it comes back byte for byte;
//  - one call's heap growth stays within kHeapPerInputByte (256) times the input
//    plus kHeapAllowance (1 MiB).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "protocol/method.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace sql = ov::protocol::sql_source;

namespace {

bool same(const sql::PreparedBatch& a, const sql::PreparedBatch& b) {
  return a.batch == b.batch && a.descriptor_digest == b.descriptor_digest && a.mapping_digest == b.mapping_digest &&
         a.batch_digest == b.batch_digest && a.request_body == b.request_body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  sql::PreparedBatch prepared;
  std::string error;
  bool ok = false;
  {
    ov::fuzz::AllocWatch watch;
    ok = sql::prepare_batch(input, prepared, error);
    watch.check(size, ov::fuzz::kHeapPerInputByte, ov::fuzz::kHeapAllowance, "SQL-source batch: heap growth");
  }
  if (!ok) {
    if (error != sql::kInvalidInput && error != sql::kBatchTooLarge) ov::fuzz::fail("refusal is not the entry's own text", error);
    return 0;
  }
  for (const std::string* digest : {&prepared.descriptor_digest, &prepared.mapping_digest, &prepared.batch_digest})
    if (digest->size() != 64 || digest->find_first_not_of("0123456789abcdef") != std::string::npos)
      ov::fuzz::fail("digest is not 64 lowercase hexadecimal characters", *digest);

  sql::PreparedBatch again;
  if (!sql::prepare_batch(prepared.batch, again, error)) ov::fuzz::fail("canonical batch refused", error);
  if (!same(prepared, again)) ov::fuzz::fail("canonical batch is not a fixpoint");

  const std::string_view body = prepared.request_body;
  if (body.empty() || static_cast<std::uint8_t>(body[0]) != 0x82) ov::fuzz::fail("request body is not a map of method and params");
  std::string frame = "\x86\xa2id\x01\xa5graph\xa1g\xaa" "auth_token\xa1t\xa8" "agent_id\xc0";
  frame.append(body.substr(1));
  std::string canonical;
  if (!ov::protocol::canonical_request_body(frame, canonical, error)) ov::fuzz::fail("request body refused", error);
  if (canonical != body) ov::fuzz::fail("request body is not canonical");
  return 0;
}
