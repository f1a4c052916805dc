// Placeholder: the family's operations are declared in a later change.
#include "protocol/auth/auth.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

constinit const Enum kTokenOp{"TokenOp", Repr::Internal, "op", {}, {}};
constinit const Type t_token_op{.k = K::Enum, .enm = &kTokenOp};

}  // namespace ov::protocol::auth
