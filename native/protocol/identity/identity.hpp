// The identity directory: the `Identity` operation with its eight operation
// families and the identity stamp, and the agent identity operations
// `RegisterIdentity` and `GetIdentity`.
#pragma once

#include "codec/schema.hpp"

namespace ov::protocol::identity {

// The operation families of this folder, each internally tagged by "op".
extern const codec::Enum kConfigOp, kUserOp, kAccessOp, kIdpOp;
extern const codec::Type t_config_op, t_user_op, t_access_op, t_idp_op;

// IdentityOp: internally tagged by "family", each family's operation in the same map.
extern const codec::Enum kIdentityOp;
extern const codec::Type t_identity_op;
extern const codec::Record kIdentityStamp;
extern const codec::Type t_identity_stamp;
extern const codec::Record kIdentity;  // params of `Identity`: op, stamp (left out when absent)

}  // namespace ov::protocol::identity
