// A blob reference names one blob attached to a change: its identifier, whether
// it is upserted or deleted, its digest algorithm and digest, its media type and
// its length. Nothing is fetched, hashed or checked: the digest is free text and
// is written back unchanged.
//
// Read from a map (keys by name or position) or from the sequence of its six
// values; a key that names no field, and a position of 6 or more, is skipped
// with its value. Every field is required.
#include "protocol/storage/blob_reference.hpp"

#include "protocol/change/change.hpp"

namespace ov::protocol::storage {

using namespace ov::codec;

namespace {

constexpr Field kFields[] = {
    {"blob_id", &t_str},
    {"operation", &change::t_record_operation},
    {"digest_algorithm", &t_str},
    {"digest", &t_str},
    {"media_type", &t_str},
    {"length", &t_u64},
};

}  // namespace

constinit const Record kBlobReference{"BlobReference", {}, kFields, kSeqForm};
constinit const Type t_blob_reference{.k = K::Record, .rec = &kBlobReference};
constinit const Type t_blob_reference_list{.k = K::List, .sub = &t_blob_reference};

}  // namespace ov::protocol::storage
