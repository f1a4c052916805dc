// Placeholder: the family's operations are declared in a later change.
#include "protocol/auth/auth.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

constinit const Enum kMfaOp{"MfaOp", Repr::Internal, "op", {}, {}};
constinit const Type t_mfa_op{.k = K::Enum, .enm = &kMfaOp};

}  // namespace ov::protocol::auth
