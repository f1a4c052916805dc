// The checkpoint digest: how the ingestion rules tell two checkpoints apart.
// It covers all five fields of a checkpoint in declaration order; an absent
// optional field and a present empty one both count as zero bytes. The digest
// is compared within one validation and never written anywhere.
#include <variant>

#include "protocol/ingest/source.hpp"

namespace ov::protocol::ingest {

using codec::Node;

namespace {

std::string_view text_or_nothing(const Node& n) { return n.t == Node::Nil ? std::string_view{} : n.s; }

}  // namespace

ov::mp::Digest32 source_checkpoint_digest(const Node& checkpoint) {
  const auto& f = checkpoint.kids;
  // The position is held as its JSON value; its canonical text is what is hashed.
  std::string position;
  append_source_json_text(f[kCheckpointPosition], position);
  ov::mp::Digest32 hash{};
  const bool has_hash = f[kCheckpointContentHash].t != Node::Nil;
  if (has_hash) hash = *ov::mp::parse_hex32(f[kCheckpointContentHash].s);  // read as 64 lowercase hex characters
  const std::string_view fields[] = {
      f[kCheckpointStream].s,
      position,
      has_hash ? std::string_view(reinterpret_cast<const char*>(hash.data()), hash.size()) : std::string_view{},
      text_or_nothing(f[kCheckpointWatermark]),
      text_or_nothing(f[kCheckpointPendingWatermark]),
  };
  // The domain and the field count are fixed and within the framing's limits.
  return std::get<ov::mp::Digest32>(ov::mp::framed_sha256(kCheckpointDigestDomain, fields));
}

}  // namespace ov::protocol::ingest
