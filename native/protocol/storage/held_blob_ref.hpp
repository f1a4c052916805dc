// Held blob references: a blob the storage layer keeps, named by its digest,
// with its length, the encoding of its elements and their count. Carried by the
// policy captures, training runs and policy evaluations.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::storage {

// HeldBlobEncoding: u32_le | f32_le | u8_mask | bytes (unit variants).
extern const codec::Enum kHeldBlobEncoding;
extern const codec::Type t_held_blob_encoding;

// HeldBlobRef: digest (32-byte digest), length (u64), encoding (HeldBlobEncoding),
// elements (u32, 0 when absent); all four written.
extern const codec::Record kHeldBlobRef;
extern const codec::Type t_held_blob_ref;
// An optional reference: nil reads as none and none is written as nil.
extern const codec::Type t_opt_held_blob_ref;

}  // namespace ov::protocol::storage
