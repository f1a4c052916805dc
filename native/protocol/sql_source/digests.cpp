// The three framed digests of a prepared batch: source descriptor, mapping
// descriptor and the whole batch, each over one canonical encoding.
#include <variant>

#include "msgpack/writer.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

namespace {

// Writes one node canonically into a writer capped at kBatchByteLimit bytes. A write over the cap
// sets the writer's failed flag, which is reported as kBatchTooLarge, and out is assigned only on
// success.
bool encode_bounded(const Node& value, std::string& out, std::string& error) {
  ov::mp::Writer w(kBatchByteLimit);
  write(w, value);
  if (w.failed) {
    error = kBatchTooLarge;
    return false;
  }
  out = std::move(w.out);
  return true;
}

// framed_sha256 returns either a digest or a message, and a message is moved into error.
bool framed(std::string_view domain, std::string_view field, ov::mp::Digest32& out, std::string& error) {
  const std::string_view fields[] = {field};
  auto result = ov::mp::framed_sha256(domain, fields);
  if (auto* message = std::get_if<std::string>(&result)) {
    error = std::move(*message);
    return false;
  }
  out = std::get<ov::mp::Digest32>(result);
  return true;
}

}  // namespace

// Each field is encoded and hashed under its own domain. The && chain stops at the first failure,
// so later digests in out stay unwritten.
bool digest_batch(const Node& batch, std::string_view batch_bytes, BatchDigests& out, std::string& error) {
  std::string descriptor, mapping;
  return encode_bounded(batch.kids[kSourceDescriptor], descriptor, error) &&
         encode_bounded(batch.kids[kMappingDescriptor], mapping, error) &&
         framed(kDescriptorDomain, descriptor, out.descriptor, error) &&
         framed(kMappingDomain, mapping, out.mapping, error) &&
         framed(kBatchDomain, batch_bytes, out.batch, error);
}

}  // namespace ov::protocol::sql_source
