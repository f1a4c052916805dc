// Parameters of the storage operations. Each table lists a record's fields in
// declaration order. Namespaces, keys, prefixes, digests, ids, paths and table
// names are free text: any text, the empty one included, with no length,
// alphabet or format check. Stored values, chunk data, modules and function
// inputs are opaque bytes read from a bin, a str or an array of u8 and always
// written back as bin. Cursors, chunk positions and scan limits are carried as
// given: nothing here stores, fetches, opens or runs anything.
#include "protocol/storage/storage.hpp"

namespace ov::protocol::storage {

using namespace ov::codec;

namespace {

constexpr std::uint8_t kParams = kDenyUnknown;  // a map only, unknown keys refused

// An absent value (nil or no key) is not the empty byte string: nil against c4 00.
constexpr Type t_opt_bin{K::Opt, &t_bin};

// ---- key-value ----
// Shared by KvGet and KvDelete.
constexpr Field kKeyFields[] = {
    {"namespace", &t_str},
    {"key", &t_str},
};
constexpr Field kPutFields[] = {
    {"namespace", &t_str},
    {"key", &t_str},
    {"value", &t_bin},
};
constexpr Field kScanFields[] = {
    {"namespace", &t_str},
    {"prefix", &t_str},  // the empty prefix lists every key
    {"limit", &t_usize},
};
constexpr Field kCasFields[] = {
    {"namespace", &t_str},
    {"key", &t_str},
    {"expected", &t_opt_bin, Presence::Optional},
    {"new", &t_opt_bin, Presence::Optional},
};

// ---- blob transfer ----
constexpr Field kBeginFields[] = {
    {"chunk_size", &t_u32, Presence::Default},  // absent reads as 0; nil is refused
};
constexpr Field kChunkPutFields[] = {
    {"cursor", &t_u64},
    {"data", &t_bin},
};
// Shared by BlobCommit and BlobFetchEnd.
constexpr Field kCursorFields[] = {{"cursor", &t_u64}};
// Shared by BlobFetchBegin, BlobRef and BlobUnref: the digest is opaque text,
// never checked as hexadecimal nor for its length.
constexpr Field kDigestFields[] = {{"digest", &t_str}};
constexpr Field kChunkGetFields[] = {
    {"cursor", &t_u64},
    {"idx", &t_u32},
};

// ---- SQLite files ----
constexpr Field kImportFields[] = {{"path", &t_str}};
constexpr Field kExportFields[] = {
    {"path", &t_str},
    // In the order given, repeated and empty names kept; absent is the empty list, nil is refused.
    {"tables", &t_str_list, Presence::Default},
};

// ---- user-defined functions ----
constexpr Field kRegisterUdfFields[] = {
    {"id", &t_str},
    {"wasm", &t_bin},  // never inspected, compiled or size-checked here
};
constexpr Field kRunUdfFields[] = {
    {"id", &t_str},
    {"input", &t_bin},
};

}  // namespace

#define OV_PARAMS(Name, fields) constinit const Record k##Name{#Name, "Method", fields, kParams}

OV_PARAMS(KvGet, kKeyFields);
OV_PARAMS(KvPut, kPutFields);
OV_PARAMS(KvDelete, kKeyFields);
OV_PARAMS(KvScan, kScanFields);
OV_PARAMS(KvCas, kCasFields);

OV_PARAMS(BlobBegin, kBeginFields);
OV_PARAMS(BlobChunkPut, kChunkPutFields);
OV_PARAMS(BlobCommit, kCursorFields);
OV_PARAMS(BlobFetchBegin, kDigestFields);
OV_PARAMS(BlobChunkGet, kChunkGetFields);
OV_PARAMS(BlobFetchEnd, kCursorFields);
OV_PARAMS(BlobRef, kDigestFields);
OV_PARAMS(BlobUnref, kDigestFields);

OV_PARAMS(ImportSqliteFile, kImportFields);
OV_PARAMS(ExportSqliteFile, kExportFields);

OV_PARAMS(RegisterUdf, kRegisterUdfFields);
OV_PARAMS(RunUdf, kRunUdfFields);

#undef OV_PARAMS

}  // namespace ov::protocol::storage
