// The SQL-source batch codec and the foreign-source records.
//
// A batch of rows pulled out of an SQL source reaches the system by two roads
// that share every record reader: raw MessagePack handed to
// `_prepare_sql_source_batch` (read with the codec's byte-stream switch,
// `codec::Ctx::stream`, every failure reported as one fixed text), and the
// `batch` parameter of the request operation `SqlSourceBatch` (read from the
// request's buffered values, each failure's own text shown). Reading a batch
// ends with its validation, which writes the batch canonically once; those
// bytes are the result, the input of the batch digest and the body of the
// request.
//
// Query texts, table and column names, connection strings and URLs are opaque
// data here: nothing is parsed, executed or connected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/codec.hpp"
#include "msgpack/digest.hpp"

namespace ov::protocol::sql_source {

// ---- limits

inline constexpr std::size_t kInputLimit = 16'777'216;      // bytes handed in by Python
inline constexpr std::size_t kBatchByteLimit = 16'777'216;  // the canonical batch
inline constexpr std::size_t kRecordByteLimit = 1'048'576;  // a text, a byte payload, a JSON text
inline constexpr std::uint64_t kPrescanItems = 1'000'000;
inline constexpr std::uint64_t kPrescanDepth = 64;
inline constexpr std::size_t kCursorTokenLimit = 1024;      // partition and opaque tokens
inline constexpr std::size_t kResourceIdLimit = 1024;
inline constexpr std::uint32_t kJsonDepthLimit = 64;
inline constexpr std::size_t kColumnLimit = 256, kRowLimit = 1024, kVectorLimit = 4096;

inline constexpr std::string_view kCodecTag = "ov/sql-source/v1";
inline constexpr std::string_view kDescriptorDomain = "ov/sql-source-descriptor/v1";
inline constexpr std::string_view kMappingDomain = "ov/sql-source-mapping/v1";
inline constexpr std::string_view kBatchDomain = "ov/sql-source-batch/v1";

// ---- messages

inline constexpr std::string_view kInputTooLarge = "SQL source input exceeds the byte limit";
inline constexpr std::string_view kInvalidInput = "SQL source MessagePack input is invalid";
inline constexpr std::string_view kBatchTooLarge = "SQL source batch byte limit exceeded";
inline constexpr std::string_view kMethodWriteFailed = "SQL source method serialization failed";
inline constexpr std::string_view kInvalidJsonInput = "SQL source JSON MessagePack input is invalid";
inline constexpr std::string_view kRecordTooLarge = "record exceeds the 1 MiB contract limit";
inline constexpr std::string_view kJsonInvalid = "SQL source JSON content is invalid or has duplicate keys";
inline constexpr std::string_view kJsonTooDeep = "SQL source JSON nesting limit exceeded";
inline constexpr std::string_view kJsonTooLong = "SQL source JSON byte limit exceeded";
inline constexpr std::string_view kTextTooLong = "SQL source text exceeds the record byte limit";
inline constexpr std::string_view kFloatNotFinite = "SQL source float must be finite";
inline constexpr std::string_view kVectorNotFinite = "SQL source vector must contain finite values";
inline constexpr std::string_view kTokenUnbounded = "SQL source opaque position requires a bounded nonempty token";
inline constexpr std::string_view kNoAdvance = "SQL source position must advance expected_previous";
inline constexpr std::string_view kPartitionTooLong = "SQL source partition exceeds the cursor token limit";
inline constexpr std::string_view kDescriptorsEmpty = "SQL source descriptors require object metadata and mapping content";
inline constexpr std::string_view kColumnsOrRows = "SQL source batch requires distinct columns and nonempty rows";
inline constexpr std::string_view kRowWidth = "SQL source row width must match columns";

// ---- canonical SQL-source JSON (json.cpp)

// JSON text (at most kRecordByteLimit bytes, bounded by the caller) to its
// canonical text; on failure `error` holds one of kJsonInvalid, kJsonTooDeep,
// kJsonTooLong (decided in that order).
bool canonical_json_text(std::string_view text, std::string& out, std::string& error);
// A JSON-compatible value (decoded from MessagePack) to its canonical text:
// kJsonTooDeep, then kJsonTooLong.
bool canonical_json_value(const codec::Node& value, std::string& out, std::string& error);

// Record bytes holding JSON text, stored as their canonical text (the `json`
// cell and a descriptor's `metadata`).
extern const codec::Type t_canonical_json_bytes;

// ---- cells and rows (cells.cpp)

extern const codec::Enum kSqlSourceCell;     // adjacently tagged by "kind" and "value"
extern const codec::Type t_sql_source_text;  // text of at most kRecordByteLimit bytes
extern const codec::Type t_sql_source_cell;
extern const codec::Type t_sql_source_row;   // at most 256 cells
extern const codec::Type t_sql_source_rows;  // at most 1024 rows

// ---- cursor positions (positions.cpp)

extern const codec::Enum kCursorPosition;    // sequence | timestamp_millis | opaque
extern const codec::Record kOpaquePosition;  // cursor_type, value
extern const codec::Type t_cursor_position;
extern const codec::Type t_opt_cursor_position;

// Rule 1: an opaque position's cursor type is a resource id and its token holds
// 1 to 1024 bytes. nullopt when it passes, else the message.
std::optional<std::string> check_position(const codec::Node& position);
// Rule 2: `position` advances `expected_previous`.
bool advances(const codec::Node& position, const codec::Node& expected_previous);

// ---- descriptors and column names (descriptors.cpp)

extern const codec::Type t_resource_id;  // 1 to 1024 bytes of the canonical identifier alphabet
extern const codec::Record kSqlSourceDescriptor, kSqlSourceMappingDescriptor;
extern const codec::Type t_sql_source_descriptor, t_sql_source_mapping_descriptor;
extern const codec::Type t_column_names;  // at most 256 resource ids

// Rule 1: object metadata and non-empty mapping content.
bool descriptors_usable(const codec::Node& descriptor, const codec::Node& mapping);

// ---- the batch (batch.cpp, validation.cpp)

// Field positions of a batch record.
enum BatchField : std::size_t {
  kSource, kPartition, kPosition, kExpectedPrevious, kSourceDescriptor, kMappingDescriptor, kTable,
  kColumns, kRows, kExpectedSchemaVersion, kExpectedSchemaDigest,
};

extern const codec::Record kSqlSourceBatch;
extern const codec::Type t_sql_source_batch;
extern const codec::Record kSqlSourceBatchParams;  // the parameters of the request operation: {batch}

// The checks across a batch's fields, steps 1 to 6 in their fixed order;
// nullopt when it passes, else the first failing step's message.
std::optional<std::string> check_batch(const codec::Node& batch);
// Step 7: the canonical writing of the batch within kBatchByteLimit bytes.
bool encode_batch_bounded(const codec::Node& batch, std::string& out);
// The record's check: steps 1 to 7. On success the batch node becomes the Raw
// node of its canonical bytes (kept in the context's arena) and keeps its fields
// in `kids`, so that the bytes are written once and reused.
bool finish_batch(codec::Node& batch, codec::Ctx& c);

// ---- digests (digests.cpp)

struct BatchDigests {
  ov::mp::Digest32 descriptor{}, mapping{}, batch{};
};
// The three framed digests of a validated batch whose canonical bytes are
// `batch_bytes`. Fails with kBatchTooLarge or the framing's message.
bool digest_batch(const codec::Node& batch, std::string_view batch_bytes, BatchDigests& out, std::string& error);

// ---- the two entries, without Python (prepare.cpp)

struct PreparedBatch {
  std::string batch;              // the canonical batch bytes
  std::string descriptor_digest;  // 64 lowercase hexadecimal characters
  std::string mapping_digest;
  std::string batch_digest;
  std::string request_body;       // {"method": "SqlSourceBatch", "params": {"batch": batch}}
};

// `_prepare_sql_source_batch` after its argument was bound (the input is read in place).
bool prepare_batch(std::string_view input, PreparedBatch& out, std::string& error);
// `_canonical_sql_source_json` after its arguments were bound.
bool canonical_json(std::string_view input, bool raw_json, std::string& out, std::string& error);

// ---- foreign sources (foreign_sources.cpp)

extern const codec::Enum kForeignSourceSpec;  // externally tagged, 12 struct variants
extern const codec::Type t_foreign_source_spec;
extern const codec::Record kHttpFieldMap, kForeignOperationCapabilities;
extern const codec::Enum kCypherBackend;
extern const codec::Record kRegisterForeignSource;  // the parameters of RegisterForeignSource

// ---- foreign-column queries (foreign_columns.cpp)

extern const codec::Enum kForeignColumnComparison;
extern const codec::Record kForeignColumnPredicate;
extern const codec::Record kQueryForeignColumns;  // the parameters of QueryForeignColumns

// ---- SQL dumps, derived columns, OBDA sources (dumps_derived_obda.cpp)

extern const codec::Record kSqlDump, kDeriveColumn, kObdaExternalSource;
extern const codec::Type t_sql_dump, t_derive_columns, t_obda_external_source, t_obda_external_sources;
// The parameter keys of SparqlVirtual: the field position of a text key, or the
// unknown-field refusal listing `query`, `mapping`, `tables`, `external_sources`.
bool sparql_virtual_key(std::string_view key, std::size_t& index, ov::mp::Err& e);

// The series expression that a derived column computes (series_expr.cpp).
extern const codec::Enum kSeriesExpr, kSeriesFunc;
extern const codec::Type t_series_expr;

// ---- relationship, provenance and OBDA-source writers (provenance.cpp)

extern const codec::Record kSourceEntityRef, kSourceRecordProvenance, kSourceRelationship;
extern const codec::Type t_source_entity_ref, t_source_record_provenance, t_source_relationship;

}  // namespace ov::protocol::sql_source
