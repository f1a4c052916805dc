// A held blob is named by its digest (32 bytes, carried as 64 lowercase hex
// characters), its length in bytes, the encoding of its elements and their
// count (0 when not stated). Nothing ties the count to the length or the
// encoding: the values are carried as the caller states them.
#include "protocol/storage/held_blob_ref.hpp"

namespace ov::protocol::storage {

using namespace ov::codec;

namespace {

constexpr Variant kEncodings[] = {{"u32_le"}, {"f32_le"}, {"u8_mask"}, {"bytes"}};

}  // namespace

constinit const Enum kHeldBlobEncoding{"HeldBlobEncoding", Repr::External, {}, {}, kEncodings};
constinit const Type t_held_blob_encoding{.k = K::Enum, .enm = &kHeldBlobEncoding};

namespace {

constexpr Field kFields[] = {
    {"digest", &t_hex32},
    {"length", &t_u64},
    {"encoding", &t_held_blob_encoding},
    {"elements", &t_u32, Presence::Default},
};

}  // namespace

constinit const Record kHeldBlobRef{"HeldBlobRef", {}, kFields};
constinit const Type t_held_blob_ref{.k = K::Record, .rec = &kHeldBlobRef};
constinit const Type t_opt_held_blob_ref{K::Opt, &t_held_blob_ref};

}  // namespace ov::protocol::storage
