// Placeholder: the family's operations are declared in a later change.
#include "protocol/identity/identity.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

constinit const Enum kIdpOp{"IdpOp", Repr::Internal, "op", {}, {}};
constinit const Type t_idp_op{.k = K::Enum, .enm = &kIdpOp};

}  // namespace ov::protocol::identity
