// Source ingestion: the batch that a connector delivers to `SourceIngest` (its
// records, relationships, withdrawals, checkpoints and authoritative live set),
// the JSON values it carries, and the `SourceIngestStatus` request.
//
// Every JSON value of a batch (a record's payload, a relationship's properties,
// a checkpoint's position) is held in canonical source-JSON form: object members
// in ascending byte order of their keys, at most 64 levels deep, and at most
// 1,048,576 bytes of canonical JSON text. It is written back as MessagePack in
// that member order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/node.hpp"
#include "codec/schema.hpp"
#include "msgpack/digest.hpp"

namespace ov::protocol::ingest {

// ---- canonical source JSON (source_json.cpp)

inline constexpr std::uint32_t kSourceJsonDepthLimit = 64;
inline constexpr std::size_t kSourceJsonByteLimit = 1u << 20;

// A JSON-compatible value (unique keys, finite numbers), refused when it nests
// deeper than 64 levels ("source JSON nesting limit exceeded") or when its
// canonical text exceeds 1,048,576 bytes ("source JSON exceeds the record byte
// limit"). Nil is the JSON value null.
extern const codec::Type t_source_json;
// The same, nil meaning absent.
extern const codec::Type t_opt_source_json;

// The canonical JSON text of a source-JSON value (appended to `out`): the bytes
// that the checkpoint digest takes for `position`.
void append_source_json_text(const codec::Node& value, std::string& out);

// ---- entity reference (entity.cpp)

// SourceEntityRef: stream (resource id), record_id (text, unbounded here).
extern const codec::Record kSourceEntityRef;
extern const codec::Type t_source_entity_ref;
inline constexpr std::size_t kEntityStream = 0, kEntityRecordId = 1;

// ---- checkpoint (checkpoint.cpp)

// SourceCheckpoint: stream (resource id), position (source JSON), content_hash
// (optional 32-byte digest), watermark and pending_watermark (optional texts).
// The optional fields are left out of the written map when absent.
extern const codec::Record kSourceCheckpoint;
extern const codec::Type t_source_checkpoint;
extern const codec::Type t_opt_source_checkpoint;  // nil is absent
inline constexpr std::size_t kCheckpointStream = 0, kCheckpointPosition = 1, kCheckpointContentHash = 2,
                             kCheckpointWatermark = 3, kCheckpointPendingWatermark = 4;

// ---- records, provenance, relationships, withdrawals (records.cpp)

inline constexpr std::uint32_t kSourceRecordLimit = 1024;
inline constexpr std::uint32_t kSourceRelationshipLimit = 4096;
inline constexpr std::uint32_t kSourceWithdrawalLimit = 1024;
inline constexpr std::uint32_t kSourceLiveIdLimit = 16384;

// SourceRecordProvenance: connector and adapter_kind (resource ids), server,
// tool (texts), tool_schema_sha256 (32-byte digest), source_uri (text).
extern const codec::Record kSourceRecordProvenance;
extern const codec::Type t_source_record_provenance;
inline constexpr std::size_t kProvenanceConnector = 0, kProvenanceAdapterKind = 1, kProvenanceServer = 2,
                             kProvenanceTool = 3, kProvenanceToolSchemaSha256 = 4, kProvenanceSourceUri = 5;

// SourceRecord: stream (resource id), record_id, mapping_reference (texts),
// payload (source JSON), updated_at (optional text, left out when absent),
// provenance.
extern const codec::Record kSourceRecord;
extern const codec::Type t_source_record;
extern const codec::Type t_source_records;  // at most 1024
inline constexpr std::size_t kRecordStream = 0, kRecordRecordId = 1, kRecordMappingReference = 2,
                             kRecordPayload = 3, kRecordUpdatedAt = 4, kRecordProvenance = 5;

// SourceRelationship: source and target (entity references), relation_reference
// (text), properties (optional source JSON, left out when absent), provenance.
extern const codec::Record kSourceRelationship;
extern const codec::Type t_source_relationship;
extern const codec::Type t_source_relationships;  // at most 4096
inline constexpr std::size_t kRelationshipSource = 0, kRelationshipTarget = 1, kRelationshipRelationReference = 2,
                             kRelationshipProperties = 3, kRelationshipProvenance = 4;

// SourceWithdrawal: entity (entity reference), reason (text, unbounded here).
extern const codec::Record kSourceWithdrawal;
extern const codec::Type t_source_withdrawal;
extern const codec::Type t_source_withdrawals;  // at most 1024
inline constexpr std::size_t kWithdrawalEntity = 0, kWithdrawalReason = 1;

// The authoritative live set: at most 16384 entity references; nil is absent.
extern const codec::Type t_source_live_ids;
extern const codec::Type t_opt_source_live_ids;

// ---- the batch and the SourceIngest params (batch.cpp)

// SourceIngestionMode: "full", "delta", "reconcile".
extern const codec::Enum kSourceIngestionMode;
extern const codec::Type t_source_ingestion_mode;
inline constexpr std::uint32_t kModeFull = 0, kModeDelta = 1, kModeReconcile = 2;

// SourceIngestionBatch: connector, mode, strict_schema, records, relationships
// (empty when left out), provider_checkpoint, expected_previous_checkpoint,
// authoritative_live_ids, empty_authoritative_approval (optional, written as nil
// when absent), withdrawals (empty when left out). Always written with all ten
// entries.
extern const codec::Record kSourceIngestionBatch;
extern const codec::Type t_source_ingestion_batch;
inline constexpr std::size_t kBatchConnector = 0, kBatchMode = 1, kBatchStrictSchema = 2, kBatchRecords = 3,
                             kBatchRelationships = 4, kBatchProviderCheckpoint = 5,
                             kBatchExpectedPreviousCheckpoint = 6, kBatchAuthoritativeLiveIds = 7,
                             kBatchEmptyAuthoritativeApproval = 8, kBatchWithdrawals = 9;

// The params of `SourceIngest`: the single field `request` holding the batch;
// a map only.
extern const codec::Record kSourceIngest;

// ---- ingestion rules and the checkpoint digest (validation.cpp, checkpoint_digest.cpp)
//
// A batch is accepted only after the ingestion rules: every record,
// relationship, live id and withdrawal belongs to the provider checkpoint's
// stream and to the batch's connector, free texts are bounded, nothing is
// duplicated, each mode declares exactly what it may, withdrawn entities stay
// apart from observed ones, and the canonical encoding of the whole batch fits
// 16 MiB. The first rule that fails decides the message; nothing is kept
// between calls and the batch is never changed.

inline constexpr std::size_t kSourceTextLimit = 8192;          // labelled texts
inline constexpr std::size_t kSourceReferenceLimit = 1024;     // mapping and relation references
inline constexpr std::size_t kEnvelopeByteLimit = 16'777'216;  // the canonical batch

inline constexpr std::string_view kCheckpointDigestDomain = "ov/source-checkpoint/v1";

// What the envelope measure reports when the batch cannot be written within
// kEnvelopeByteLimit bytes.
inline constexpr std::string_view kEnvelopeExceeded = "source ingestion batch exceeds the mutation envelope byte limit";

// The checkpoint digest: the framed SHA-256 under kCheckpointDigestDomain of
// stream, the canonical JSON text of position, the content hash's 32 bytes,
// watermark and pending watermark, an absent field counting as no bytes.
ov::mp::Digest32 source_checkpoint_digest(const codec::Node& checkpoint);

// An entity reference against the provider checkpoint's stream: the stream
// matches, and the record id is a non-empty text of at most kSourceTextLimit bytes.
std::optional<std::string> check_source_entity(const codec::Node& entity, std::string_view stream);

// The batch's canonical encoding, counted (never held) against kEnvelopeByteLimit.
std::optional<std::string> measure_source_ingestion_envelope(const codec::Node& batch);

// Every rule in its order, the envelope measure last: nullopt when the batch
// passes, else the first failing rule's message.
std::optional<std::string> check_source_ingestion_batch(const codec::Node& batch);

// The batch type's check: the rules above, run as soon as the batch is read; a
// refusal becomes the decode error with the rule's message unchanged.
bool validate_source_ingestion_batch(codec::Node& batch, codec::Ctx& c);

// ---- the SourceIngestStatus params (status.cpp)

// connector and stream (resource ids); a map only.
extern const codec::Record kSourceIngestStatus;

}  // namespace ov::protocol::ingest
