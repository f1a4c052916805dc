// Placeholder: the family's operations are declared in a later change.
#include "protocol/auth/auth.hpp"

namespace ov::protocol::auth {

using namespace ov::codec;

constinit const Enum kCredentialOp{"CredentialOp", Repr::Internal, "op", {}, {}};
constinit const Type t_credential_op{.k = K::Enum, .enm = &kCredentialOp};

}  // namespace ov::protocol::auth
