// Placeholder: the identity stamp's fields are declared in a later change.
#include "protocol/identity/identity.hpp"

namespace ov::protocol::identity {

using namespace ov::codec;

constinit const Record kIdentityStamp{"IdentityStamp", {}, {}};
constinit const Type t_identity_stamp{.k = K::Record, .rec = &kIdentityStamp};

}  // namespace ov::protocol::identity
