// Batch validation: the checks across a batch's fields, in their fixed order
// (cheap checks first, the one full encoding last); the first failure decides.
#include <algorithm>
#include <vector>

#include "msgpack/writer.hpp"
#include "protocol/sql_source/sql_source.hpp"

namespace ov::protocol::sql_source {

using namespace ov::codec;

std::optional<std::string> check_batch(const Node& batch) {
  const auto& f = batch.kids;
  // 1-2: the positions are well formed and advance.
  if (auto message = check_position(f[kPosition])) return message;
  const Node& previous = f[kExpectedPrevious];
  if (previous.t != Node::Nil) {
    if (auto message = check_position(previous)) return message;
    if (!advances(f[kPosition], previous)) return std::string(kNoAdvance);
  }
  // 3: the partition fits the cursor token limit.
  if (f[kPartition].s.size() > kCursorTokenLimit) return std::string(kPartitionTooLong);
  // 4: object metadata and mapping content.
  if (!descriptors_usable(f[kSourceDescriptor], f[kMappingDescriptor])) return std::string(kDescriptorsEmpty);
  // 5: columns, distinct byte for byte, and rows.
  const std::vector<Node>& columns = f[kColumns].kids;
  if (columns.empty()) return std::string(kColumnsOrRows);
  std::vector<std::string_view> names;
  names.reserve(columns.size());
  for (const Node& c : columns) names.push_back(c.s);
  std::sort(names.begin(), names.end());
  if (std::adjacent_find(names.begin(), names.end()) != names.end()) return std::string(kColumnsOrRows);
  const std::vector<Node>& rows = f[kRows].kids;
  if (rows.empty()) return std::string(kColumnsOrRows);
  // 6: every row is as wide as the column list.
  for (const Node& row : rows)
    if (row.kids.size() != columns.size()) return std::string(kRowWidth);
  return std::nullopt;
}

bool encode_batch_bounded(const Node& batch, std::string& out) {
  ov::mp::Writer w(kBatchByteLimit);
  write(w, batch);
  if (w.failed) return false;
  out = std::move(w.out);
  return true;
}

bool finish_batch(Node& batch, Ctx& c) {
  if (auto message = check_batch(batch)) return c.err.fail(std::move(*message));
  std::string bytes;
  if (!encode_batch_bounded(batch, bytes)) return c.err.fail(std::string(kBatchTooLarge));
  batch.s = c.keep(std::move(bytes));
  batch.t = Node::Raw;
  return true;
}

}  // namespace ov::protocol::sql_source
