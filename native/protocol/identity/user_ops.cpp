// Placeholder: the family's operations are declared in a later change.
#include "protocol/identity/identity.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

constinit const Enum kUserOp{"UserOp", Repr::Internal, "op", {}, {}};
constinit const Type t_user_op{.k = K::Enum, .enm = &kUserOp};

}  // namespace ov::protocol::identity
