/*
 * Finality enum with two unit variants, final_only and include_provisional, read and written by
 * those names.
 */
#include "protocol/common/finality.hpp"

namespace ov::protocol {

using namespace ov::codec;

namespace {
constexpr Variant kFinalities[] = {{"final_only", "FinalOnly"}, {"include_provisional", "IncludeProvisional"}};
}  // namespace

constinit const Enum kFinality{"Finality", Repr::External, {}, {}, kFinalities};

}  // namespace ov::protocol
