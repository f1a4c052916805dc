// The kind of a host target: the local machine or a host named by an inventory
// alias. Written as the variant name.
#include "protocol/dev_lane/dev_lane.hpp"

namespace ov::protocol::dev_lane {

using namespace ov::codec;

namespace {
// In index order.
constexpr Variant kKinds[] = {{"local"}, {"inventory_alias"}};
}  // namespace

constinit const Enum kHostTargetKind{"HostTargetKind", Repr::External, {}, {}, kKinds};
constinit const Type t_host_target_kind{.k = K::Enum, .enm = &kHostTargetKind};

}  // namespace ov::protocol::dev_lane
