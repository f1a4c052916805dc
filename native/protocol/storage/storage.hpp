// Parameters of the storage operations: key-value reads and writes, chunked
// blob transfer and blob references, SQLite file import and export, and
// user-defined functions given as WebAssembly modules.
//
// Every params record is read from a map only (never from the sequence of its
// values) and refuses keys that name no field. Records are written with all
// their fields in declaration order.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::storage {

// ---- key-value, blob transfer, SQLite files and user-defined functions ----
// Key-value: KvGet and KvDelete share one field table (namespace, key).
extern const codec::Record kKvGet, kKvPut, kKvDelete, kKvScan, kKvCas;
// Blob transfer: BlobCommit and BlobFetchEnd share a lone `cursor`;
// BlobFetchBegin, BlobRef and BlobUnref share a lone `digest` (free text).
extern const codec::Record kBlobBegin, kBlobChunkPut, kBlobCommit, kBlobFetchBegin, kBlobChunkGet,
    kBlobFetchEnd, kBlobRef, kBlobUnref;
// SQLite files: a path, and for export the tables (empty list when absent).
extern const codec::Record kImportSqliteFile, kExportSqliteFile;
// User-defined functions: an id with the module or the input as opaque bytes.
extern const codec::Record kRegisterUdf, kRunUdf;

// ---- time series, derived series and statecharts ----
// Time series, each addressed by its free-text `series_id`: appending points
// (field names default to the empty list, points are opaque bytes), range reads,
// as-of joins (tolerance defaults to 0, left side opaque bytes), windows,
// gap filling, eviction and deletion. TsListSeries has no params.
extern const codec::Record kTsAppend, kTsRange, kTsAsofJoin, kTsWindow, kTsGapFill, kTsEvict, kTsDeleteSeries;
// A derived series: id, source and its defining expression, all free text.
extern const codec::Record kTsDefineSeries;
// Statechart: one field `op`, a StatechartOp (externally tagged: Define |
// Instantiate | SendEvent | GetState | List, each a record that may arrive as a
// map or a sequence and skips keys that name no field).
extern const codec::Enum kStatechartOp;
extern const codec::Record kStatechart;

}  // namespace ov::protocol::storage
