// The work of `_prepare_sql_source_batch` and `_canonical_sql_source_json`
// behind their Python binding: the steps after the arguments were bound and the
// interpreter lock released.
#include <span>

#include "msgpack/intake.hpp"
#include "msgpack/reader.hpp"
#include "msgpack/value.hpp"
#include "protocol/method.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

// One MessagePack value and nothing after it, at most 64 levels deep and
// 1,000,000 items: checked before anything is allocated for the input.
bool prescan(std::string_view input) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  std::uint64_t pos = 0;
  std::uint64_t budget = kPrescanItems;
  return ov::mp::msgpack_skip_value(bytes, pos, 0, budget, kPrescanDepth) && pos == bytes.size();
}

std::uint32_t batch_operation() {
  static const std::uint32_t index = [] {
    for (std::uint32_t k = 0; k < kMethod.variants.size(); ++k)
      if (kMethod.variants[k].wire == "SqlSourceBatch") return k;
    return UINT32_MAX;
  }();
  return index;
}

// The request operation SqlSourceBatch carrying `batch` (moved in).
std::string request_body(Node&& batch) {
  const std::uint32_t index = batch_operation();
  if (index == UINT32_MAX || kMethod.variants[index].rec != &kSqlSourceBatchParams) return {};
  Node params;
  params.t = Node::Rec;
  params.rec = &kSqlSourceBatchParams;
  params.kids.push_back(std::move(batch));
  Node method;
  method.t = Node::Var;
  method.enm = &kMethod;
  method.variant = index;
  method.kids.push_back(std::move(params));
  return encode_method(method);
}

std::string hex(const ov::mp::Digest32& d) { return ov::mp::hex_lower(d); }

}  // namespace

bool prepare_batch(std::string_view input, PreparedBatch& out, std::string& error) {
  if (input.size() > kInputLimit) {
    error = kInputTooLarge;
    return false;
  }
  // Empty input, the pre-scan, any decode or validation failure: one text.
  Ctx c;
  Node batch;
  {
    ov::mp::Value value;
    ov::mp::Reader reader(input);
    c.stream = true;
    if (input.empty() || !prescan(input) || !ov::mp::decode_value(reader, value, c.err) ||
        !read(t_sql_source_batch, value, batch, c)) {
      error = kInvalidInput;
      return false;
    }
  }
  // Reading validated the batch and wrote it once, within the batch byte limit.
  if (batch.t != Node::Raw) {
    error = kBatchTooLarge;
    return false;
  }
  BatchDigests digests;
  if (!digest_batch(batch, batch.s, digests, error)) return false;
  out.batch = std::string(batch.s);
  out.request_body = request_body(std::move(batch));
  if (out.request_body.empty()) {
    error = kMethodWriteFailed;
    return false;
  }
  out.descriptor_digest = hex(digests.descriptor);
  out.mapping_digest = hex(digests.mapping);
  out.batch_digest = hex(digests.batch);
  return true;
}

bool canonical_json(std::string_view input, bool raw_json, std::string& out, std::string& error) {
  if (input.size() > kInputLimit) {
    error = kInputTooLarge;
    return false;
  }
  if (raw_json) {
    // The text is read in place, so the 1 MiB gate comes before any copy.
    if (input.size() > kRecordByteLimit) {
      error = kRecordTooLarge;
      return false;
    }
    return canonical_json_text(input, out, error);
  }
  Ctx c;
  Node value;
  if (!decode_bounded_json(input, value, c)) {
    error = kInvalidJsonInput;
    return false;
  }
  return canonical_json_value(value, out, error);
}

}  // namespace ov::protocol::sql_source
