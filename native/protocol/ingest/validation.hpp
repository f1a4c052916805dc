// The ingestion rules of a source ingestion batch and the checkpoint digest.
//
// A batch is accepted only after these rules: every record, relationship, live
// id and withdrawal belongs to the provider checkpoint's stream and to the
// batch's connector, free texts are bounded, nothing is duplicated, each mode
// declares exactly what it may, withdrawn entities stay apart from observed
// ones, and the canonical encoding of the whole batch fits 16 MiB. The first
// rule that fails decides the message. Nothing is kept between calls.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "codec/codec.hpp"
#include "msgpack/digest.hpp"

namespace ov::protocol::ingest {

inline constexpr std::size_t kSourceTextLimit = 8192;          // labelled texts
inline constexpr std::size_t kReferenceLimit = 1024;           // mapping and relation references
inline constexpr std::size_t kEnvelopeByteLimit = 16'777'216;  // the canonical batch

inline constexpr std::string_view kCheckpointDomain = "ov/source-checkpoint/v1";

// The refusal of the envelope measure's byte sink, and what the measure reports
// for any failed writing of the batch (that refusal included).
inline constexpr std::string_view kEnvelopeSinkRefusal = "source ingestion byte limit exceeded";
inline constexpr std::string_view kEnvelopeExceeded = "source ingestion batch exceeds the mutation envelope byte limit";

// The checkpoint digest: the framed SHA-256 under kCheckpointDomain of stream,
// the canonical JSON text of position, the content hash's 32 bytes, watermark
// and pending watermark, an absent field counting as no bytes.
ov::mp::Digest32 source_checkpoint_digest(const codec::Node& checkpoint);

// An entity reference against the provider checkpoint's stream: the stream
// matches, and the record id is a non-empty text of at most kSourceTextLimit bytes.
std::optional<std::string> check_source_entity(const codec::Node& entity, std::string_view stream);

// The batch's canonical encoding, counted (never held) against kEnvelopeByteLimit.
std::optional<std::string> measure_source_ingestion_envelope(const codec::Node& batch);

// Every rule in its order, the envelope measure last: nullopt when the batch
// passes, else the first failing rule's message.
std::optional<std::string> check_source_ingestion_batch(const codec::Node& batch);

// The batch type's check: the rules above, run as soon as the batch is read;
// a refusal becomes the decode error with the rule's message unchanged.
bool validate_source_ingestion_batch(codec::Node& batch, codec::Ctx& c);

}  // namespace ov::protocol::ingest
