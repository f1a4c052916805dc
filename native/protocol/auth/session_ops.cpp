// Placeholder: the family's operations are declared in a later change.
#include "protocol/auth/auth.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

constinit const Enum kSessionOp{"SessionOp", Repr::Internal, "op", {}, {}};
constinit const Type t_session_op{.k = K::Enum, .enm = &kSessionOp};

}  // namespace ov::protocol::auth
