// Held blob references: the token-level data of a policy capture, a training
// run's log and an evaluation's report are held blobs that records refer to.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::storage {

// HeldBlobEncoding: u32_le | f32_le | u8_mask | bytes (unit variants).
extern const codec::Enum kHeldBlobEncoding;
extern const codec::Type t_held_blob_encoding;

// HeldBlobRef: digest (32-byte hex digest), length (u64), encoding, elements
// (u32, 0 when absent); all four written. `t_opt_held_blob_ref`: nil when absent.
extern const codec::Record kHeldBlobRef;
extern const codec::Type t_held_blob_ref, t_opt_held_blob_ref;

}  // namespace ov::protocol::storage
