// Blob references: one blob attached to a change, carried in the `blobs` lists
// of change envelopes and their drafts.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::storage {

extern const codec::Record kBlobReference;
extern const codec::Type t_blob_reference;
extern const codec::Type t_blob_reference_list;  // no cap

}  // namespace ov::protocol::storage
