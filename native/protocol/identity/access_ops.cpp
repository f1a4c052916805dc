// Placeholder: the family's operations are declared in a later change.
#include "protocol/identity/identity.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

constinit const Enum kAccessOp{"AccessOp", Repr::Internal, "op", {}, {}};
constinit const Type t_access_op{.k = K::Enum, .enm = &kAccessOp};

}  // namespace ov::protocol::identity
