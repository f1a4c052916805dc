// A reference to a held blob: the digest of its bytes, their length, how they
// are laid out and how many elements they hold. The blob is neither fetched nor
// hashed, and the fields are not compared with one another.
//
// Read from a map (keys by name or position, undeclared keys refused) or from
// the sequence of three or four values; `elements` is 0 when left out.
#include "protocol/storage/held_blob_ref.hpp"

namespace ov::protocol::storage {

using namespace ov::codec;

namespace {

constexpr Variant kEncodings[] = {{"u32_le"}, {"f32_le"}, {"u8_mask"}, {"bytes"}};

constexpr Field kFields[] = {
    {"digest", &t_hex32},
    {"length", &t_u64},
    {"encoding", &t_held_blob_encoding},
    {"elements", &t_u32, Presence::Default},
};

}  // namespace

constinit const Enum kHeldBlobEncoding{"HeldBlobEncoding", Repr::External, {}, {}, kEncodings};
constinit const Type t_held_blob_encoding{.k = K::Enum, .enm = &kHeldBlobEncoding};
constinit const Record kHeldBlobRef{"HeldBlobRef", {}, kFields};
constinit const Type t_held_blob_ref{.k = K::Record, .rec = &kHeldBlobRef};
constinit const Type t_opt_held_blob_ref{.k = K::Opt, .sub = &t_held_blob_ref};

}  // namespace ov::protocol::storage
