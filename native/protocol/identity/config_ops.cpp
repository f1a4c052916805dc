// Placeholder: the family's operations are declared in a later change.
#include "protocol/identity/identity.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

constinit const Enum kConfigOp{"ConfigOp", Repr::Internal, "op", {}, {}};
constinit const Type t_config_op{.k = K::Enum, .enm = &kConfigOp};

}  // namespace ov::protocol::identity
