/*
 * Access mode enum: read or write, each a unit variant read and written as its bare name.
 */
#include "protocol/common/access_mode.hpp"

namespace ov::protocol {

using namespace ov::codec;

namespace {
constexpr Variant kVariants[] = {{"read"}, {"write"}};
}  // namespace

constinit const Enum kAccessMode{"AccessMode", Repr::External, {}, {}, kVariants};
constinit const Type t_access_mode{K::Enum, nullptr, 0, {}, nullptr, &kAccessMode};

}  // namespace ov::protocol
